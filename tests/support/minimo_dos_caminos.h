// What leerDFA made of a text by one of its two ways, for comparing them:
// the exit status, the console text and every field it filled.
#pragma once

#include <cstdint>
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

inline leido lee_por(std::string_view texto, camino via) {
  g = {};
  leido r;
  const ::prueba::ejecucion e = ::prueba::en_proceso([&] {
    scan::entrada f(texto);
    leerDFA(f, via);
    const automata& a = g.DFA;
    r.volcado = std::to_string(a.num_estados) + " " + std::to_string(a.inicial) + " [" + g.alfa + "]";
    for (const estado& e : a.estados) {
      for (std::size_t campo : {e.primera, std::size_t{e.num_trans}, static_cast<std::size_t>(e.final)}) {
        r.volcado += ' ';
        r.volcado += std::to_string(campo);
      }
      r.volcado += ':';
      for (std::size_t i = e.primera; i < e.primera + e.num_trans; ++i) {
        r.volcado += ' ';
        r.volcado += a.trans[i].simb;
        r.volcado += std::to_string(a.trans[i].destino);
      }
    }
    r.volcado += " / transitions: ";
    r.volcado += std::to_string(a.trans.size());
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

}  // namespace minimo::prueba
