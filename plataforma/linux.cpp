// Linux with the GNU C library: the processors the process may run on,
// pages populated with madvise, and the heap's thresholds.
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>

#include "plataforma.h"

namespace plataforma {

bool varios_procesadores() {
  static const bool varios = [] {
    cpu_set_t permitidos;
    CPU_ZERO(&permitidos);
    return sched_getaffinity(0, sizeof permitidos, &permitidos) != 0 || CPU_COUNT(&permitidos) > 1;
  }();
  return varios;
}

#if defined(MADV_POPULATE_WRITE)
bool se_pueden_poblar_paginas() { return true; }

// Fails on a kernel without it, or where the pages cannot be had.
bool puebla_paginas(void* inicio, std::size_t bytes) { return madvise(inicio, bytes, MADV_POPULATE_WRITE) == 0; }
#else
bool se_pueden_poblar_paginas() { return false; }  // headers older than Linux 5.14
bool puebla_paginas(void*, std::size_t) { return false; }
#endif

// The C library maps each table of a few MB on its own and unmaps it when
// it is freed, so every phase faulted in fresh pages: the merged automaton
// could not reuse the refinement's, which it follows. Kept, they are
// reused, the job faults in about a quarter fewer pages on a 2-symbol
// automaton of 10^6 states, and the peak grows by a few percent at most.
void conserva_memoria() {
  constexpr int limite = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, limite);
  mallopt(M_TRIM_THRESHOLD, limite);
}

}  // namespace plataforma
