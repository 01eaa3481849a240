// What leerDFA made of a text by one of its ways, for comparing them: the
// exit status, the console text and every field it filled.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "en_proceso.h"
#include "minimo.h"

namespace minimo::prueba {

struct leido {
  int estado = 0;       // 0, or the status of the ending routine
  std::string consola;  // what was printed
  std::string volcado;  // num_estados, inicial, alfa, then each state's fields and transitions

  bool operator==(const leido&) const = default;
};

// Every field that the reader filled in g.
inline std::string vuelca() {
  const automata& a = g.DFA;
  std::string r = std::to_string(a.num_estados) + " " + std::to_string(a.inicial) + " [" + g.alfa + "]";
  for (const estado& e : a.estados) {
    for (std::size_t campo : {std::size_t{e.primera}, std::size_t{e.num_trans}, static_cast<std::size_t>(e.final)}) {
      r += ' ';
      r += std::to_string(campo);
    }
    r += ':';
    for (std::size_t i = e.primera; i < e.primera + e.num_trans; ++i) {
      r += ' ';
      r += a.trans[i].simb;
      r += std::to_string(a.trans[i].destino);
    }
  }
  r += " / transitions: ";
  r += std::to_string(a.trans.size());
  return r;
}

// Runs a read in process: what it left in g, its status and its console.
template <class F>
leido lee_con(F&& lectura) {
  g = {};
  leido r;
  const ::prueba::ejecucion e = ::prueba::en_proceso([&] {
    lectura();
    r.volcado = vuelca();
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

inline leido lee_por(std::string_view texto, camino via) {
  return lee_con([&] {
    scan::entrada f(texto);
    leerDFA(f, via);
  });
}

// leerDFA_por_piezas on the bytes of a file `texto`, into a buffer of
// `pieza` bytes, the bytes delivered in reads of 1 to `corte` bytes in
// turn. `tomado` is false when the reader declined the file.
struct por_piezas {
  bool tomado = true;
  leido r;
};

inline por_piezas lee_a_trozos(std::string_view texto, std::size_t pieza, std::size_t corte) {
  std::size_t hecho = 0;
  std::size_t lecturas = 0;
  const fuente bytes = [&](char* p, std::size_t n) -> std::ptrdiff_t {
    const std::size_t k = std::min({n, texto.size() - hecho, 1 + (lecturas++ * 7) % corte});
    if (k > 0) std::memcpy(p, texto.data() + hecho, k);
    hecho += k;
    return static_cast<std::ptrdiff_t>(k);
  };
  por_piezas r;
  r.r = lee_con([&] { r.tomado = leerDFA_por_piezas(bytes, texto.size(), pieza); });
  return r;
}

}  // namespace minimo::prueba
