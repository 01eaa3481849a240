// The literal passes, over bit sets. The partition operations keep their
// names and their contracts; the capacity given at creation is only a
// first reservation, since a block may split into more pieces than the
// fixed tables of the statement held.
#include "literal.h"

#include <new>
#include <utility>
#include <vector>

#include "sets.h"

namespace minimo {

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

// An ordered list of blocks.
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
  std::uint32_t n;                 // DFA.num_estados
  observador_literal* observador;  // told every step, when not null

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

  // The states of a set, ascending, for the observer.
  estados_de_bloque estados(const set& x) const {
    estados_de_bloque e;
    for (std::uint32_t s = 0; s < n; ++s)
      if (cnjper(x, s) == 1) e.push_back(static_cast<std::int32_t>(s));
    return e;
  }

  std::vector<estados_de_bloque> bloques(const particion& p) const {
    std::vector<estados_de_bloque> b;
    for (const set_ptr& x : p.bloques) b.push_back(estados(*x));
    return b;
  }

  // The pieces of X by symbol a against P.
  particion part(const set& X, char a, const particion& P) const {
    particion resultado = ini_part(10);
    std::vector<std::int32_t> destinos;  // for the observer: the block of each piece's targets
    set_ptr G = vacio();
    for (std::uint32_t k = 0; k < P.num_bloques; ++k) {
      for (std::uint32_t s = 0; s < n; ++s) {
        if (cnjper(X, s) == 0) continue;
        std::int32_t t = move(s, a);
        if (t != -1 && en_bloque(t, *P.bloques[k])) cnjins(*G, s);
      }
      if (cnjcmpvac(*G) == 0) {
        insrt_part(resultado, std::move(G));
        destinos.push_back(static_cast<std::int32_t>(k));
        G = vacio();
      }
    }
    for (std::uint32_t s = 0; s < n; ++s)
      if (cnjper(X, s) == 1 && move(s, a) == -1) cnjins(*G, s);
    if (cnjcmpvac(*G) == 0) {
      insrt_part(resultado, std::move(G));
      destinos.push_back(-1);
    } else {
      cnjlib(G);
    }
    if (observador != nullptr) cuenta_parte(X, a, resultado, destinos);
    return resultado;
  }

  // Tells the observer of one call of part: the pieces, and the states of
  // X that none of them holds.
  void cuenta_parte(const set& X, char a, const particion& resultado, const std::vector<std::int32_t>& destinos) const {
    std::vector<pieza_literal> piezas;
    for (std::size_t i = 0; i < resultado.bloques.size(); ++i)
      piezas.push_back({estados(*resultado.bloques[i]), destinos[i]});
    estados_de_bloque salen;
    for (std::uint32_t s = 0; s < n; ++s) {
      if (cnjper(X, s) == 0) continue;
      bool en_pieza = false;
      for (const set_ptr& pieza : resultado.bloques) en_pieza = en_pieza || cnjper(*pieza, s) == 1;
      if (!en_pieza) salen.push_back(static_cast<std::int32_t>(s));
    }
    observador->parte(estados(X), a, piezas, salen);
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
    for (std::size_t b = 0; b < P.bloques.size(); ++b) {
      particion piezas = descomp(*P.bloques[b], P);
      if (observador != nullptr) observador->descompuesto(b, bloques(piezas));
      for (set_ptr& pieza : piezas.bloques) insrt_part(resultado, std::move(pieza));
    }
    return resultado;
  }
};

particion_final refina_con(const automata& DFA, std::string_view alfa, observador_literal* observador) {
  const auto n = static_cast<std::uint32_t>(DFA.num_estados);
  const refinador r{DFA, alfa, n, observador};

  // Accepting states in block 0, always; the others in block 1 if any.
  set_ptr aceptadores = r.vacio();
  set_ptr otros = r.vacio();
  for (std::uint32_t s = 0; s < n; ++s) cnjins(DFA.estados[s].final != 0 ? *aceptadores : *otros, s);
  particion actual = ini_part(n);
  insrt_part(actual, std::move(aceptadores));
  if (cnjcmpvac(*otros) == 0) insrt_part(actual, std::move(otros));
  if (observador != nullptr) observador->inicial(r.bloques(actual));

  particion previa = ini_part(n);
  int igual = 0;
  do {
    libera_part(previa);
    previa = std::move(actual);
    actual = r.crear_nueva_particion(previa);
    igual = cmp_part(actual, previa);
    if (observador != nullptr) observador->pasada(r.bloques(actual), igual == 1);
  } while (igual != 1);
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

}  // namespace

particion_final refina_literal(const automata& DFA, std::string_view alfa) { return refina_con(DFA, alfa, nullptr); }

particion_final refina_literal(const automata& DFA, std::string_view alfa, observador_literal& observador) {
  return refina_con(DFA, alfa, &observador);
}

}  // namespace minimo
