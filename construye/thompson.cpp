// construye: Thompson's automaton of a syntax tree, by an iterative walk.

#include <cassert>
#include <utility>
#include <vector>

#include "construye.h"

namespace construye {

namespace {

// A part of the tree being built: its node, where it is in its own
// construction, and the states it has made so far.
struct marco {
  tulvo::enlace p;             // the node
  std::uint8_t paso = 0;       // 0 before its first part, 1 after it, 2 after its second
  std::int32_t inicio = -1;    // its start: given by the caller, or made here
  std::int32_t guardado = -1;  // an alternation's first end, a concatenation's start
};

struct constructor {
  afn a;

  std::int32_t nuevo() {
    a.estados.emplace_back();
    return static_cast<std::int32_t>(a.estados.size() - 1);
  }
  void mueve(std::int32_t desde, char simb, std::int32_t hacia) {
    estado_afn& e = a.estados[static_cast<std::size_t>(desde)];
    e.simb = simb;
    e.uno = hacia;
  }
  void epsilon(std::int32_t desde, std::int32_t hacia) {
    estado_afn& e = a.estados[static_cast<std::size_t>(desde)];
    assert(e.simb == 0 && e.otro < 0 && "at most two ε-moves");
    (e.uno < 0 ? e.uno : e.otro) = hacia;
  }
};

}  // namespace

afn thompson(tulvo::enlace raiz) {
  assert(raiz != nullptr);
  constructor c;
  std::vector<marco> pila;
  pila.push_back({raiz, 0, -1, -1});
  // What the part that finished last made: its start and its end.
  std::int32_t hecho_inicio = -1, hecho_fin = -1;
  while (!pila.empty()) {
    marco& m = pila.back();
    const char info = m.p->info;
    if (info != '|' && info != '.' && info != '*') {  // a symbol or "&": a leaf
      const std::int32_t inicio = m.inicio >= 0 ? m.inicio : c.nuevo();
      const std::int32_t fin = c.nuevo();
      if (info == '&')
        c.epsilon(inicio, fin);
      else
        c.mueve(inicio, info, fin);
      hecho_inicio = inicio;
      hecho_fin = fin;
      pila.pop_back();
      continue;
    }
    if (info == '.') {
      // The left part from the given start; the right part from its end.
      if (m.paso == 0) {
        m.paso = 1;
        const marco izq{m.p->izq, 0, m.inicio, -1};
        pila.push_back(izq);
      } else if (m.paso == 1) {
        m.paso = 2;
        m.guardado = hecho_inicio;
        const marco der{m.p->der, 0, hecho_fin, -1};
        pila.push_back(der);
      } else {
        hecho_inicio = m.guardado;
        pila.pop_back();  // hecho_fin is the right part's end
      }
      continue;
    }
    if (info == '|') {
      if (m.paso == 0) {
        m.paso = 1;
        if (m.inicio < 0) m.inicio = c.nuevo();
        const marco izq{m.p->izq, 0, -1, -1};
        pila.push_back(izq);
      } else if (m.paso == 1) {
        m.paso = 2;
        c.epsilon(m.inicio, hecho_inicio);
        m.guardado = hecho_fin;
        const marco der{m.p->der, 0, -1, -1};
        pila.push_back(der);
      } else {
        c.epsilon(m.inicio, hecho_inicio);
        const std::int32_t fin = c.nuevo();
        c.epsilon(m.guardado, fin);
        c.epsilon(hecho_fin, fin);
        hecho_inicio = m.inicio;
        hecho_fin = fin;
        pila.pop_back();
      }
      continue;
    }
    // info == '*'
    if (m.paso == 0) {
      m.paso = 1;
      if (m.inicio < 0) m.inicio = c.nuevo();
      const marco dentro{m.p->izq, 0, -1, -1};
      pila.push_back(dentro);
    } else {
      const std::int32_t fin = c.nuevo();
      c.epsilon(m.inicio, hecho_inicio);
      c.epsilon(m.inicio, fin);
      c.epsilon(hecho_fin, hecho_inicio);
      c.epsilon(hecho_fin, fin);
      hecho_inicio = m.inicio;
      hecho_fin = fin;
      pila.pop_back();
    }
  }
  c.a.inicial = hecho_inicio;
  c.a.final = hecho_fin;
  return std::move(c.a);
}

std::string alfabeto(std::string_view expresion) {
  std::string alfa;
  bool visto[256] = {};
  for (char ch : expresion) {
    const auto u = static_cast<unsigned char>(ch);
    if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) || visto[u]) continue;
    visto[u] = true;
    alfa.push_back(ch);
  }
  return alfa;
}

}  // namespace construye
