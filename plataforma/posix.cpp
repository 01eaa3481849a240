// Any other POSIX system: threads are taken as available, and nothing is
// asked of the pages or the heap.
#include "plataforma.h"

namespace plataforma {

bool varios_procesadores() { return true; }
bool se_pueden_poblar_paginas() { return false; }
bool puebla_paginas(void*, std::size_t) { return false; }
void conserva_memoria() {}

}  // namespace plataforma
