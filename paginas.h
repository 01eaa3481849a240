#pragma once

// Faulting in a fresh table's pages beside the code that fills it.

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "plataforma.h"

namespace plataforma {

// Faults in the pages of a table that is about to be filled, on a second
// thread, from the front, ahead of the caller, which fills it from the
// front too. The first touch of each fresh 4 KiB page is a fault that costs the
// kernel a few microseconds; on random 10^7 x 2 such faults were over a
// third of minimizar's whole job. Taken on another core they overlap with
// the filling. Only the page tables change: the bytes are not touched, so
// the thread does not race with the caller's writes. Where the system
// cannot do this, for a table too small to pay for a thread (under
// `desde` bytes: 4 MiB unless told), or where the process may run on one
// processor only, it does nothing. The object
// stops and waits for its thread when it is destroyed: keep it no longer
// than the table. Whole job with none of them, with all (10^6 states, 2
// cores, same run): random26 0.533 s, 0.480 s; chain26 0.474 s, 0.416 s.
class adelanta_paginas {
 public:
  adelanta_paginas() = default;
  static constexpr std::size_t menor = std::size_t{4} << 20;  // below it the faults cost about what a thread does
  adelanta_paginas(const void* inicio, std::size_t bytes, std::size_t desde = menor);
  // The first `elementos` entries of v's room (its capacity).
  template <class T>
  adelanta_paginas(const std::vector<T>& v, std::size_t elementos)
      : adelanta_paginas(v.data(), (elementos < v.capacity() ? elementos : v.capacity()) * sizeof(T)) {}
  adelanta_paginas(const adelanta_paginas&) = delete;
  adelanta_paginas& operator=(const adelanta_paginas&) = delete;
  ~adelanta_paginas();

 private:
  std::atomic<bool> basta_{false};
  std::thread hilo_;
};

}  // namespace plataforma
