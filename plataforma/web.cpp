// The web page's WebAssembly: one thread, and no pages to populate.
#include "plataforma.h"

namespace plataforma {

bool varios_procesadores() { return false; }
bool se_pueden_poblar_paginas() { return false; }
bool puebla_paginas(void*, std::size_t) { return false; }
void conserva_memoria() {}

}  // namespace plataforma
