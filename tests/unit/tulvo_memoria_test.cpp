// Exhausted memory, simulated by a global operator new that fails on
// request: a failed allocation must end the program with the memory
// message, never become a set or a node.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "en_proceso.h"
#include "tulvo.h"
#include "tulvo_referencia.h"

namespace {

long allocations_before_failure = -1;  // allocations that succeed before one fails; -1 for none

void* allocate(std::size_t n) {
  if (allocations_before_failure == 0) {
    allocations_before_failure = -1;  // only that one fails: the message can still be written
    throw std::bad_alloc();
  }
  if (allocations_before_failure > 0) --allocations_before_failure;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

// Makes the allocation after the next n fail, unless the scope ends first.
struct fallo_tras {
  explicit fallo_tras(long n) { allocations_before_failure = n; }
  ~fallo_tras() { allocations_before_failure = -1; }
};

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using tulvo::g;

TEST(TulvoMemoria, FirstTThatCannotBeMadeEndsTheProgram) {
  for (long n : {0L, 1L}) {  // the record, then its words
    SCOPED_TRACE(n);
    g = {};
    const prueba::ejecucion r = prueba::en_proceso([n] {
      fallo_tras fallo(n);
      tulvo::crea_first_t();
    });
    EXPECT_EQ(r.estado, 255);
    EXPECT_EQ(r.consola, "Imposible alojar memoria.");
    EXPECT_EQ(g.first_t, nullptr);
  }
}

TEST(TulvoMemoria, AllocationFailingAnywhereInTheAnalysisEndsTheProgram) {
  // Through the runner, as in the program: bad_alloc becomes the message.
  // Each allocation of the analysis (frames, nodes) fails in turn, until
  // the analysis makes fewer than the ones allowed before the failure.
  static std::string frase;
  static long permitidas;
  auto programa = [](int, char**) {
    g = {};
    tulvo::crea_first_t();
    fallo_tras fallo(permitidas);
    tulvo::analizar(frase);
    return 0;
  };
  // The last word needs several blocks of nodes and of frames.
  for (const char* f : {"a", "((a))", "(a|b)*c*d|e|&", "abcdefghijklmnopqrstuvwxyz|(a|b)*ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    SCOPED_TRACE(f);
    frase = f;
    int estado = 255;
    for (permitidas = 0; permitidas < 1000 && estado != 0; ++permitidas) {
      basic::captura c;
      estado = basic::ejecuta(programa, 0, nullptr);
      if (estado != 0) {
        ASSERT_EQ(estado, 255);
        ASSERT_EQ(c.texto(), "Imposible alojar memoria.");
      }
    }
    ASSERT_EQ(estado, 0);
    EXPECT_GT(permitidas, 1);  // some allocation did fail on the way
    EXPECT_EQ(g.flag_error, 0);
    referencia::analizador ref;
    ref.analizar(frase);
    EXPECT_EQ(referencia::vuelca(g.raiz), referencia::vuelca(ref.raiz));
  }
  g = {};
}

}  // namespace
