#include "minimo_literal.h"

#include <new>
#include <utility>
#include <vector>

#include "en_proceso.h"
#include "sets.h"

namespace minimo::prueba {

namespace {

using sets::cnjcmpvac;
using sets::cnjcpy;
using sets::cnjigu;
using sets::cnjins;
using sets::cnjlib;
using sets::cnjper;
using sets::cnjvac;
using sets::set;
using sets::set_ptr;

// An ordered list of blocks. The capacity given at creation is only a
// first reservation: the list grows when a block splits into more pieces.
struct particion {
  std::uint32_t num_bloques = 0;  // blocks in use
  std::vector<set_ptr> bloques;   // block 0 first; the partition owns them
};

particion ini_part(std::uint32_t capacidad) {
  particion p;
  p.bloques.reserve(capacidad);
  return p;
}

void insrt_part(particion& p, set_ptr bloque) {
  p.bloques.push_back(std::move(bloque));
  ++p.num_bloques;
}

void libera_part(particion& p) {
  for (set_ptr& b : p.bloques) cnjlib(b);
  p.bloques.clear();
}

// 1 when both have as many blocks and every block of a equals one of b.
int cmp_part(const particion& a, const particion& b) {
  if (a.num_bloques != b.num_bloques) return 0;
  for (const set_ptr& x : a.bloques) {
    bool hallado = false;
    for (const set_ptr& y : b.bloques)
      if (cnjigu(*x, *y) == 1) {
        hallado = true;
        break;
      }
    if (!hallado) return 0;
  }
  return 1;
}

struct refinador {
  const automata& DFA;
  std::string_view alfa;
  std::uint32_t n;  // DFA.num_estados

  set_ptr vacio() const {
    set_ptr s = sets::cnjini(n);
    if (!s) throw std::bad_alloc();
    cnjvac(*s);
    return s;
  }

  // The first-match target of s on a, -1 for none.
  std::int32_t move(std::uint32_t s, char a) const {
    for (const transicion& t : DFA.de(static_cast<std::int32_t>(s)))
      if (t.simb == a) return t.destino;
    return -1;
  }

  bool en_bloque(std::int32_t t, const set& bloque) const {
    return t >= 0 && static_cast<std::uint32_t>(t) < n && cnjper(bloque, static_cast<std::uint32_t>(t)) == 1;
  }

  // The pieces of X by symbol a against P.
  particion part(const set& X, char a, const particion& P) const {
    particion resultado = ini_part(10);
    set_ptr G = vacio();
    for (std::uint32_t k = 0; k < P.num_bloques; ++k) {
      for (std::uint32_t s = 0; s < n; ++s) {
        if (cnjper(X, s) == 0) continue;
        std::int32_t t = move(s, a);
        if (t != -1 && en_bloque(t, *P.bloques[k])) cnjins(*G, s);
      }
      if (cnjcmpvac(*G) == 0) {
        insrt_part(resultado, std::move(G));
        G = vacio();
      }
    }
    for (std::uint32_t s = 0; s < n; ++s)
      if (cnjper(X, s) == 1 && move(s, a) == -1) cnjins(*G, s);
    if (cnjcmpvac(*G) == 0)
      insrt_part(resultado, std::move(G));
    else
      cnjlib(G);
    return resultado;
  }

  // The pieces of B by every symbol of alfa, in order, against P.
  particion descomp(const set& B, const particion& P) const {
    particion trabajo = ini_part(10);
    set_ptr copia = vacio();
    cnjcpy(B, *copia);
    insrt_part(trabajo, std::move(copia));
    for (char a : alfa) {
      particion nueva = ini_part(10);
      for (const set_ptr& X : trabajo.bloques) {
        particion piezas = part(*X, a, P);
        for (set_ptr& pieza : piezas.bloques) insrt_part(nueva, std::move(pieza));
      }
      libera_part(trabajo);
      trabajo = std::move(nueva);
    }
    return trabajo;
  }

  particion crear_nueva_particion(const particion& P) const {
    particion resultado = ini_part(n);
    for (const set_ptr& B : P.bloques) {
      particion piezas = descomp(*B, P);
      for (set_ptr& pieza : piezas.bloques) insrt_part(resultado, std::move(pieza));
    }
    return resultado;
  }
};

}  // namespace

particion_final refina_literal(const automata& DFA, std::string_view alfa) {
  const auto n = static_cast<std::uint32_t>(DFA.num_estados);
  const refinador r{DFA, alfa, n};

  // Accepting states in block 0, always; the others in block 1 if any.
  set_ptr aceptadores = r.vacio();
  set_ptr otros = r.vacio();
  for (std::uint32_t s = 0; s < n; ++s) cnjins(DFA.estados[s].final != 0 ? *aceptadores : *otros, s);
  particion actual = ini_part(n);
  insrt_part(actual, std::move(aceptadores));
  if (cnjcmpvac(*otros) == 0) insrt_part(actual, std::move(otros));

  particion previa = ini_part(n);
  do {
    libera_part(previa);
    previa = std::move(actual);
    actual = r.crear_nueva_particion(previa);
  } while (cmp_part(actual, previa) != 1);
  libera_part(previa);

  particion_final final;
  final.bloque.assign(n, -1);
  for (const set_ptr& b : actual.bloques) {
    if (cnjcmpvac(*b) == 1) continue;  // the empty block of accepting states
    for (std::uint32_t s = 0; s < n; ++s)
      if (cnjper(*b, s) == 1) final.bloque[s] = static_cast<std::int32_t>(final.num_bloques);
    ++final.num_bloques;
  }
  pon_representantes(final);
  return final;
}

corrida corre_tuberia(std::string_view texto, refinamiento refina_con) {
  corrida r;
  g = {};
  const ::prueba::ejecucion e = ::prueba::en_proceso([&] {
    {
      scan::entrada fichero(texto);
      leerDFA(fichero);
    }
    r.leido = true;
    r.particion = refina_con(g.DFA, g.alfa);
    construir_DFA(r.particion);
    basic::salida memoria;
    salvar_DFA(g.DFAmin, memoria);
    r.salida = memoria.texto();
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

}  // namespace minimo::prueba
