// The writer's text by plain formatted printing, for comparing with what
// salvar_DFA writes: the same lines with '\n' for each line end, handed in
// one piece to a writer of the form asked for, so that the form's line
// ends and encoding come from the writer's ordinary `escribe`.
#pragma once

#include <cstdio>
#include <string>

#include "basic.h"
#include "minimo.h"

namespace minimo::prueba {

inline std::string con_printf(const automata& a, texto::forma forma) {
  std::string lineas;
  char campo[64];
  auto pon = [&](const char* formato, auto... v) {
    const int n = std::snprintf(campo, sizeof campo, formato, v...);
    lineas.append(campo, static_cast<std::size_t>(n));  // a symbol may be a zero byte
  };
  pon("%d\n%d\n", a.num_estados, a.inicial);
  for (std::size_t i = 0; i < a.estados.size(); ++i) {
    pon("%zu %d %u", i, a.estados[i].final, a.estados[i].num_trans);
    for (const transicion& t : a.de(static_cast<std::int32_t>(i))) pon(" %c %d", t.simb, t.destino);
    lineas += '\n';
  }
  basic::salida memoria;
  memoria.cambia_forma(forma);
  memoria.escribe(lineas);
  return memoria.texto();
}

inline std::string con_salvar(const automata& a, texto::forma forma) {
  basic::salida memoria;
  memoria.cambia_forma(forma);
  salvar_DFA(a, memoria);
  return memoria.texto();
}

}  // namespace minimo::prueba
