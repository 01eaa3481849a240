// plataforma: what the programs ask of the system they run on, one file
// per kind of system under plataforma/, chosen by the build: Linux, the
// web page's WebAssembly (one thread, no pages to populate) and any other
// POSIX system (nothing but the standard library).
#pragma once

#include <cstddef>

namespace plataforma {

// Whether a second thread can run beside the caller: false where the
// process may run on one processor only, where a thread could only take
// turns with it, and where there are no threads (the web page's build).
// Where the system does not say, it is taken as yes.
bool varios_procesadores();

// Whether puebla_paginas can do anything here.
bool se_pueden_poblar_paginas();

// Faults in the whole pages of [inicio, inicio + bytes) without writing
// them; false when the system cannot (the pages then fault in as they are
// written, as usual).
bool puebla_paginas(void* inicio, std::size_t bytes);

// Makes the heap keep large freed tables for the next phase instead of
// giving them back to the system, where the C library allows it.
void conserva_memoria();

}  // namespace plataforma
