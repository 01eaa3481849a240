// The writer's text by plain formatted printing, for comparing with what
// salvar_DFA writes, to memory or to a file: the same lines with '\n' for
// each line end, handed in one piece to a writer of the form asked for, so
// that the form's line ends and encoding come from the writer's ordinary
// `escribe`.
#pragma once

#include <cstdio>
#include <memory>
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

// What salvar_DFA writes to the file `nombre`, through a writer of the
// form asked for as a program opens it, read back; "(failed)" when the
// writer failed.
inline std::string con_salvar_en(const automata& a, texto::forma forma, const std::string& nombre) {
  std::unique_ptr<basic::salida> fichero = basic::salida::abre(nombre.c_str());
  if (fichero == nullptr) return "(failed)";
  fichero->cambia_forma(forma);
  salvar_DFA(a, *fichero);
  if (!fichero->cierra()) return "(failed)";
  std::string leido;
  std::FILE* f = std::fopen(nombre.c_str(), "rb");
  if (f == nullptr) return "(failed)";
  char trozo[1 << 16];
  for (std::size_t n; (n = std::fread(trozo, 1, sizeof trozo, f)) > 0;) leido.append(trozo, n);
  std::fclose(f);
  return leido;
}

}  // namespace minimo::prueba
