// compara: the automata made ready, and the walk over pairs of states.

#include <algorithm>
#include <cassert>
#include <utility>

#include "compara.h"

namespace compara {

std::int32_t comparado::mueve(std::int32_t q, unsigned char c) const {
  if (q < 0) return -1;
  for (std::size_t i = primera[static_cast<std::size_t>(q)], fin = primera[static_cast<std::size_t>(q) + 1]; i < fin;
       ++i) {
    if (simb[i] == c) return destino[i];
    if (simb[i] > c) break;
  }
  return -1;
}

comparado de_automata(const minimo::automata& a) {
  comparado c;
  const std::size_t n = a.estados.size();
  c.inicial = a.inicial >= 0 && static_cast<std::size_t>(a.inicial) < n ? a.inicial : -1;
  c.primera.reserve(n + 1);
  c.final.reserve(n);
  c.simb.reserve(a.trans.size());
  c.destino.reserve(a.trans.size());
  std::vector<minimo::transicion> fila;
  for (std::size_t q = 0; q < n; ++q) {
    c.primera.push_back(static_cast<std::uint32_t>(c.simb.size()));
    c.final.push_back(a.estados[q].final != 0 ? 1 : 0);
    const auto trans = a.de(static_cast<std::int32_t>(q));
    fila.assign(trans.begin(), trans.end());
    auto menor = [](const minimo::transicion& x, const minimo::transicion& y) {
      return static_cast<unsigned char>(x.simb) < static_cast<unsigned char>(y.simb);
    };
    if (!std::is_sorted(fila.begin(), fila.end(), menor)) std::stable_sort(fila.begin(), fila.end(), menor);
    for (std::size_t i = 0; i < fila.size(); ++i) {
      if (i > 0 && fila[i].simb == fila[i - 1].simb) continue;  // the first on a symbol counts
      const std::int32_t t = fila[i].destino;
      if (t < 0 || static_cast<std::size_t>(t) >= n) continue;  // no state
      c.simb.push_back(static_cast<unsigned char>(fila[i].simb));
      c.destino.push_back(t);
    }
  }
  c.primera.push_back(static_cast<std::uint32_t>(c.simb.size()));
  return c;
}

comparado de_subconjuntos(const construye::afd& d) {
  comparado c;
  const std::size_t n = d.num_estados(), k = d.alfa.size();
  c.inicial = n > 0 ? 0 : -1;
  std::vector<std::size_t> columnas(k);
  for (std::size_t j = 0; j < k; ++j) columnas[j] = j;
  std::sort(columnas.begin(), columnas.end(), [&](std::size_t x, std::size_t y) {
    return static_cast<unsigned char>(d.alfa[x]) < static_cast<unsigned char>(d.alfa[y]);
  });
  c.primera.reserve(n + 1);
  for (std::size_t q = 0; q < n; ++q) {
    c.primera.push_back(static_cast<std::uint32_t>(c.simb.size()));
    c.final.push_back(d.final[q]);
    for (std::size_t j : columnas) {
      const std::int32_t t = d.destino(q, j);
      if (t < 0) continue;
      c.simb.push_back(static_cast<unsigned char>(d.alfa[j]));
      c.destino.push_back(t);
    }
  }
  c.primera.push_back(static_cast<std::uint32_t>(c.simb.size()));
  return c;
}

namespace {

// The pairs visited, in the order found, each with the pair it was reached
// from and the symbol; a hash table that holds each pair's key beside its
// place finds a pair with one read, which can be fetched ahead.
class pares_visitados {
 public:
  pares_visitados() : tabla_(1024) {}

  static std::uint64_t clave(std::int32_t p, std::int32_t q) {
    return (static_cast<std::uint64_t>(p + 1) << 32) | static_cast<std::uint32_t>(q + 1);
  }
  std::size_t size() const { return pares_.size(); }
  std::int32_t primero(std::size_t i) const { return static_cast<std::int32_t>(pares_[i] >> 32) - 1; }
  std::int32_t segundo(std::size_t i) const { return static_cast<std::int32_t>(pares_[i] & 0xFFFFFFFFU) - 1; }

  // Fetches ahead the slot where the pair of key k would be sought.
  void adelanta(std::uint64_t k) const { __builtin_prefetch(&tabla_[sitio(k) & (tabla_.size() - 1)]); }

  // Adds the pair of key k (never 0: no pair of no state on both sides),
  // reached from pair `desde` on c; false when it was visited already.
  bool anade(std::uint64_t k, std::uint32_t desde, unsigned char c) {
    const std::size_t mascara = tabla_.size() - 1;
    std::size_t i = sitio(k) & mascara;
    for (; tabla_[i].clave != 0; i = (i + 1) & mascara)
      if (tabla_[i].clave == k) return false;
    tabla_[i] = {k, static_cast<std::uint32_t>(pares_.size())};
    pares_.push_back(k);
    desde_.push_back(desde);
    simbolo_.push_back(c);
    if (2 * pares_.size() > tabla_.size()) agranda();
    return true;
  }

  // The word that reached pair i.
  std::string palabra(std::size_t i) const {
    std::string w;
    for (; i != 0; i = desde_[i]) w.push_back(static_cast<char>(simbolo_[i]));
    std::reverse(w.begin(), w.end());
    return w;
  }

 private:
  struct hueco {
    std::uint64_t clave = 0;  // the pair's key; 0 for a free slot
    std::uint32_t lugar = 0;  // its place in pares_
  };
  static std::size_t sitio(std::uint64_t k) {
    k *= 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(k ^ (k >> 31));
  }
  void agranda() {
    std::vector<hueco> nueva(2 * tabla_.size());
    const std::size_t mascara = nueva.size() - 1;
    for (const hueco& h : tabla_) {
      if (h.clave == 0) continue;
      std::size_t i = sitio(h.clave) & mascara;
      while (nueva[i].clave != 0) i = (i + 1) & mascara;
      nueva[i] = h;
    }
    tabla_.swap(nueva);
  }

  std::vector<std::uint64_t> pares_;    // (first + 1) << 32 | (second + 1), in the order found
  std::vector<std::uint32_t> desde_;    // the pair each was reached from
  std::vector<unsigned char> simbolo_;  // on which symbol
  std::vector<hueco> tabla_;            // the hash table, at most half full
};

bool acepta(const comparado& a, std::int32_t q) { return q >= 0 && a.final[static_cast<std::size_t>(q)] != 0; }

}  // namespace

diferencia compara(const comparado& a, const comparado& b) {
  diferencia d;
  if (a.inicial < 0 && b.inicial < 0) return d;  // both languages are empty
  pares_visitados vistos;
  auto encontrada = [&](std::size_t i) {
    const std::int32_t p = vistos.primero(i), q = vistos.segundo(i);
    if (acepta(a, p) == acepta(b, q)) return false;
    d.equivalentes = false;
    d.palabra = vistos.palabra(i);
    d.acepta = acepta(a, p) ? 0 : 1;
    d.pares = vistos.size();
    return true;
  };
  vistos.anade(pares_visitados::clave(a.inicial, b.inicial), 0, 0);
  if (encontrada(0)) return d;
  std::vector<std::pair<std::uint64_t, unsigned char>> sucesores;
  // The states of the pairs still queued lie all over both automata: the
  // records of the pair 2 * adelanto on are fetched ahead, and the
  // transitions of the one adelanto on, whose records have arrived by then.
  constexpr std::size_t adelanto = 8;
  auto adelanta_fila = [](const comparado& m, std::int32_t r) {
    if (r < 0) return;
    const std::uint32_t desde = m.primera[static_cast<std::size_t>(r)];
    __builtin_prefetch(m.simb.data() + desde);
    __builtin_prefetch(m.destino.data() + desde);
  };
  for (std::size_t i = 0; i < vistos.size(); ++i) {
    if (i + 2 * adelanto < vistos.size()) {
      const std::int32_t lp = vistos.primero(i + 2 * adelanto), lq = vistos.segundo(i + 2 * adelanto);
      if (lp >= 0) __builtin_prefetch(a.primera.data() + lp);
      if (lq >= 0) __builtin_prefetch(b.primera.data() + lq);
    }
    if (i + adelanto < vistos.size()) {
      adelanta_fila(a, vistos.primero(i + adelanto));
      adelanta_fila(b, vistos.segundo(i + adelanto));
    }
    const std::int32_t p = vistos.primero(i), q = vistos.segundo(i);
    // The transitions of both states, merged by symbol.
    std::size_t x = 0, fx = 0, y = 0, fy = 0;
    if (p >= 0) {
      x = a.primera[static_cast<std::size_t>(p)];
      fx = a.primera[static_cast<std::size_t>(p) + 1];
    }
    if (q >= 0) {
      y = b.primera[static_cast<std::size_t>(q)];
      fy = b.primera[static_cast<std::size_t>(q) + 1];
    }
    // The pairs it leads to, their slots fetched ahead, then added in
    // order of their symbols.
    sucesores.clear();
    while (x < fx || y < fy) {
      unsigned char c = 0;
      std::int32_t tp = -1, tq = -1;
      if (y >= fy || (x < fx && a.simb[x] < b.simb[y])) {
        c = a.simb[x];
        tp = a.destino[x++];
      } else if (x >= fx || b.simb[y] < a.simb[x]) {
        c = b.simb[y];
        tq = b.destino[y++];
      } else {
        c = a.simb[x];
        tp = a.destino[x++];
        tq = b.destino[y++];
      }
      const std::uint64_t k = pares_visitados::clave(tp, tq);
      vistos.adelanta(k);
      sucesores.push_back({k, c});
    }
    for (const auto& [k, c] : sucesores)
      if (vistos.anade(k, static_cast<std::uint32_t>(i), c) && encontrada(vistos.size() - 1)) return d;
  }
  d.pares = vistos.size();
  return d;
}

recorrido recorre(const comparado& a, std::string_view palabra) {
  recorrido r;
  std::int32_t q = a.inicial;
  r.estados.push_back(q);
  for (char c : palabra) {
    if (q < 0) break;
    q = a.mueve(q, static_cast<unsigned char>(c));
    r.estados.push_back(q);
  }
  r.acepta = q >= 0 && a.final[static_cast<std::size_t>(q)] != 0;
  return r;
}

void escribe_recorrido(const recorrido& r, std::string_view palabra, basic::salida& s) {
  std::string t;
  for (std::size_t i = 0; i < r.estados.size(); ++i) {
    if (i > 0) {
      t += " -";
      t += palabra[i - 1];
      t += "-> ";
    }
    if (r.estados[i] < 0)
      t += "(ninguno)";
    else
      t += std::to_string(r.estados[i]);
  }
  s.escribe(t);
}

}  // namespace compara
