#pragma once

// Faulting in a fresh table's pages beside the code that fills it, and
// splitting a loop over two processors.

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace basic {

// Faults in the pages of a table that is about to be filled, on a second
// thread, from the table's end backwards, while the caller fills it from the
// front. The first touch of each fresh 4 KiB page is a fault that costs the
// kernel a few microseconds; on random 10^7 x 2 such faults were over a
// third of minimizar's whole job. Taken on another core they overlap with
// the filling; on one core the work is the same as before, done in bulk.
// Only the page tables change: the bytes are not touched, so the thread
// does not race with the caller's writes. Where the system cannot do this,
// or for a table too small to pay for a thread, it does nothing. The object
// stops and waits for its thread when it is destroyed: keep it no longer
// than the table.
class adelanta_paginas {
 public:
  adelanta_paginas() = default;
  adelanta_paginas(const void* inicio, std::size_t bytes);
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

// Whether this process may run on two processors or more (its affinity,
// where the system tells it) and can start threads: whether a loop split
// in two can take two processors.
bool dos_procesadores();

// Runs f(desde, hasta) over [0, n) in two halves at once, the second on a
// thread of its own, when n is at least `minimo` and dos_procesadores();
// otherwise, or when no thread can be started, f(0, n) here. The halves
// meet at a multiple of 64, so that tables of small entries indexed in
// them share no cache line. f must touch nothing the other half writes,
// and must not throw.
template <class F>
void en_dos_mitades(std::size_t n, std::size_t minimo, const F& f) {
  if (n < minimo || n < 128 || !dos_procesadores()) {
    f(std::size_t{0}, n);
    return;
  }
  const std::size_t mitad = n / 2 / 64 * 64;
  std::thread otra;
  try {
    otra = std::thread([&f, mitad, n] { f(mitad, n); });
  } catch (const std::system_error&) {
    f(std::size_t{0}, n);
    return;
  }
  f(std::size_t{0}, mitad);
  otra.join();
}

}  // namespace basic
