// minimo: what the .DFA reader says on standard error when a file is badly
// formed, in the form compilers use ("fichero:linea:columna: what was found
// and what was expected"), just before "Error de formato." on standard
// output. Each routine notes its case at its place in the text and ends the
// run as error_formato does; the text is only looked at again here, on the
// way out.
//
// Glossary: aviso = note, falla = fail, cabecera = header, desbordado =
// overflowed, de mas / de menos = too many / too few, cuenta = count,
// fuera = out of range, repetido = repeated, encontrado = what was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basic.h"
#include "scan.h"

namespace minimo::avisos {

inline bool es_digito(int c) { return c >= '0' && c <= '9'; }

// " y se encontró X", X being what stands at byte `donde`.
inline std::string encontrado(const scan::entrada& f, std::size_t donde) {
  const std::string_view t = f.texto();
  return " y se encontr\xA2 " + scan::muestra(donde < t.size() ? static_cast<unsigned char>(t[donde]) : -1);
}

// The start of the number, sign included, that ends just before byte `fin`.
inline std::size_t inicio_del_numero(std::string_view t, std::size_t fin) {
  while (fin > 0 && es_digito(static_cast<unsigned char>(t[fin - 1]))) --fin;
  if (fin > 0 && (t[fin - 1] == '-' || t[fin - 1] == '+')) --fin;
  return fin;
}

// "1 transición", "2 transiciones".
inline std::string cuantas(std::int64_t n, std::string_view una, std::string_view varias) {
  return std::to_string(n) + ' ' + std::string(n == 1 ? una : varias);
}
inline std::string transiciones(std::int64_t n) { return cuantas(n, "transici\xA2n", "transiciones"); }

[[noreturn]] inline void falla(const scan::entrada& f, std::size_t donde, const std::string& que) {
  scan::avisa(f, donde, que);
  basic::error_formato();
}

// The header's two numbers are not there.
[[noreturn]] inline void falla_cabecera(const scan::entrada& f) {
  // clang-format off
  falla(f, f.posicion(), "se esperaban el n\xA3" "mero de estados y el estado inicial" + encontrado(f, f.posicion()));
  // clang-format on
}

// A number between byte `desde` and the reading position did not fit in
// 32 bits: the first of them that does not.
[[noreturn]] inline void falla_desbordado(const scan::entrada& f, std::size_t desde) {
  const std::string_view t = f.texto();
  std::size_t donde = desde;
  for (std::size_t i = desde; i < f.posicion() && i < t.size(); ++i) {
    if (!es_digito(static_cast<unsigned char>(t[i]))) continue;
    const std::size_t inicio = i;
    const bool negativo = inicio > 0 && t[inicio - 1] == '-';
    std::uint64_t valor = 0;
    while (i < t.size() && es_digito(static_cast<unsigned char>(t[i])) && valor <= (std::uint64_t{1} << 32))
      valor = valor * 10 + static_cast<unsigned>(t[i++] - '0');
    while (i < t.size() && es_digito(static_cast<unsigned char>(t[i]))) ++i;
    if (valor > (negativo ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) {
      donde = negativo ? inicio - 1 : inicio;
      break;
    }
  }
  falla(f, donde, "el n\xA3mero no cabe en 32 bits: se esperaba uno entre -2147483648 y 2147483647");
}

// The three numbers that begin a state line are not there.
[[noreturn]] inline void falla_linea(const scan::entrada& f) {
  // clang-format off
  falla(f, f.posicion(), "se esperaban el n\xA3" "mero del estado, si es final y su n\xA3" "mero de transiciones" +
                             encontrado(f, f.posicion()));
  // clang-format on
}

// A negative count of transitions, just read.
[[noreturn]] inline void falla_negativas(const scan::entrada& f, std::int32_t num_trans) {
  // clang-format off
  falla(f, inicio_del_numero(f.texto(), f.posicion()),
        "se esperaba un n\xA3" "mero de transiciones y se encontr\xA2 " + std::to_string(num_trans) +
            ", que es negativo");
  // clang-format on
}

// A transition beyond those the line announces, next to be read.
[[noreturn]] inline void falla_de_mas(const scan::entrada& f, std::int32_t num_trans) {
  // clang-format off
  falla(f, f.posicion(), "la l\xA1" "nea anuncia " + transiciones(num_trans) +
                             " y tiene m\xA0s: se esperaba el fin de la l\xA1" "nea" +
                             encontrado(f, f.posicion()));
  // clang-format on
}

// The target of the transition on `simb`, just read, is not there.
[[noreturn]] inline void falla_destino(const scan::entrada& f, char simb) {
  // clang-format off
  falla(f, f.posicion(), "se esperaba el estado destino de la transici\xA2" "n con " +
                             scan::muestra(static_cast<unsigned char>(simb)) + encontrado(f, f.posicion()));
  // clang-format on
}

// The line, just read with the line ends after it, has fewer transitions
// than it announces: noted at its end.
[[noreturn]] inline void falla_de_menos(const scan::entrada& f, std::uint32_t leidas, std::int32_t num_trans) {
  const std::string_view t = f.texto();
  std::size_t donde = f.posicion();
  while (donde > 0 && t[donde - 1] == '\n') --donde;
  // clang-format off
  falla(f, donde, "la l\xA1" "nea anuncia " + transiciones(num_trans) + " y tiene " + std::to_string(leidas));
  // clang-format on
}

// Where the state lines begin: after the header's two numbers and the
// blanks, tabs and line ends that follow them.
inline std::size_t tras_la_cabecera(std::string_view t) {
  std::size_t i = 0;
  for (int numero = 0; numero < 2; ++numero) {
    while (i < t.size() && scan::es_blanco(static_cast<unsigned char>(t[i]))) ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && es_digito(static_cast<unsigned char>(t[i]))) ++i;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n')) ++i;
  return i;
}

// The start of the `vez`-th state line (from 1) whose state number is
// `estado`, looking at the first number of every line after the header;
// the header itself when there is no such line.
inline std::size_t linea_del_estado(std::string_view t, std::int32_t estado, int vez) {
  const std::size_t cabecera = t.find_first_not_of(" \t\n\v\f\r");
  for (std::size_t i = tras_la_cabecera(t); i < t.size();) {
    std::size_t j = i;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
    const std::size_t inicio = j;
    const bool negativo = j < t.size() && t[j] == '-';
    if (negativo || (j < t.size() && t[j] == '+')) ++j;
    if (j < t.size() && es_digito(static_cast<unsigned char>(t[j]))) {
      std::int64_t valor = 0;
      while (j < t.size() && es_digito(static_cast<unsigned char>(t[j])) && valor < (std::int64_t{1} << 33))
        valor = valor * 10 + (t[j++] - '0');
      if ((negativo ? -valor : valor) == estado && --vez == 0) return inicio;
    }
    const std::size_t fin = t.find('\n', i);
    if (fin == std::string_view::npos) break;
    i = fin + 1;
  }
  return cabecera == std::string_view::npos ? t.size() : cabecera;
}

// The header announces `anunciados` states and the file holds `lineas`.
[[noreturn]] inline void falla_cuenta(const scan::entrada& f, std::int32_t anunciados, std::size_t lineas) {
  const std::size_t cabecera = f.texto().find_first_not_of(" \t\n\v\f\r");
  // clang-format off
  falla(f, cabecera == std::string_view::npos ? f.tamano() : cabecera,
        "la cabecera anuncia " + cuantas(anunciados, "estado", "estados") + " y el fichero tiene " +
            cuantas(static_cast<std::int64_t>(lineas), "l\xA1nea de estado", "l\xA1neas de estado"));
  // clang-format on
}

// A state number outside 0 to `estados` - 1.
[[noreturn]] inline void falla_fuera(const scan::entrada& f, std::int32_t estado, std::size_t estados) {
  // clang-format off
  falla(f, linea_del_estado(f.texto(), estado, 1),
        "se esperaba un n\xA3" "mero de estado entre 0 y " + std::to_string(estados - 1) + " y se encontr\xA2 " +
            std::to_string(estado));
  // clang-format on
}

// A second line for one state.
[[noreturn]] inline void falla_repetido(const scan::entrada& f, std::int32_t estado) {
  // clang-format off
  falla(f, linea_del_estado(f.texto(), estado, 2),
        "el estado " + std::to_string(estado) + " tiene una segunda l\xA1" "nea: se esperaba una por estado");
  // clang-format on
}

}  // namespace minimo::avisos
