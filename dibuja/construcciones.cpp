#include "construcciones.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "construye.h"
#include "dot.h"
#include "tulvo.h"

namespace dibuja {

namespace {

using dot::pon_cadena;
using dot::pon_caracter;
using dot::pon_numero;

// A cluster's note in place of its automaton.
void pon_nota(std::string& dot, std::int64_t nombre, std::string_view texto) {
  dot += "    ";
  pon_numero(dot, nombre);
  dot += " [shape=note, label=";
  pon_cadena(dot, texto);
  dot += "];\n";
}

// The start of cluster `numero`, labelled with its expression.
void abre_cluster(std::string& dot, std::int64_t numero) {
  dot += "  subgraph cluster_";
  pon_numero(dot, numero);
  dot += " {\n    label=";
  pon_cadena(dot, tulvo::g.frase);
  dot += ";\n";
}

// The arrow of cluster `numero` at its initial state, node `inicial`.
void pon_inicio(std::string& dot, std::int64_t numero, std::int64_t inicial) {
  dot += "    inicio_";
  pon_numero(dot, numero);
  dot += " [shape=point, style=invis];\n    inicio_";
  pon_numero(dot, numero);
  dot += " -> ";
  pon_numero(dot, inicial);
  dot += ";\n";
}

// A state's node line: node `nombre`, labelled `estado`.
void pon_estado(std::string& dot, std::int64_t nombre, std::int64_t estado, bool aceptador) {
  dot += "    ";
  pon_numero(dot, nombre);
  dot += " [label=\"";
  pon_numero(dot, estado);
  dot += '"';
  if (aceptador) dot += ", shape=doublecircle";
}

void pon_arista(std::string& dot, std::int64_t desde, std::int64_t hacia) {
  dot += "    ";
  pon_numero(dot, desde);
  dot += " -> ";
  pon_numero(dot, hacia);
  dot += " [label=\"";
}

void pon_error(std::string& dot, std::int64_t& siguiente) {
  // clang-format off
  std::string mensaje = "Error en la posici\xA2" "n ";
  // clang-format on
  pon_numero(mensaje, tulvo::g.flag_error);
  pon_nota(dot, siguiente++, mensaje);
}

// A cluster's body: the Thompson automaton of the expression just read.
void pon_thompson(std::string& dot, std::int64_t numero, std::int64_t& siguiente) {
  const construye::afn a = construye::thompson(tulvo::g.raiz);
  const std::int64_t base = siguiente;
  siguiente += static_cast<std::int64_t>(a.estados.size());
  for (std::size_t x = 0; x < a.estados.size(); ++x) {
    pon_estado(dot, base + static_cast<std::int64_t>(x), static_cast<std::int64_t>(x),
               static_cast<std::int32_t>(x) == a.final);
    dot += "];\n";
  }
  pon_inicio(dot, numero, base + a.inicial);
  for (std::size_t x = 0; x < a.estados.size(); ++x) {
    const construye::estado_afn& e = a.estados[x];
    for (std::int32_t t : {e.uno, e.otro}) {
      if (t < 0) continue;
      pon_arista(dot, base + static_cast<std::int64_t>(x), base + t);
      if (e.simb != 0)
        pon_caracter(dot, static_cast<unsigned char>(e.simb));
      else
        pon_caracter(dot, 0xEE);  // ε
      dot += "\"];\n";
    }
  }
}

// A cluster's body: the subset automaton of the expression just read, or
// the note of why there is none.
void pon_subconjuntos(std::string& dot, std::int64_t numero, std::int64_t& siguiente) {
  const std::string alfa = construye::alfabeto(tulvo::g.frase);
  construye::afd d;
  const construye::resultado r =
      construye::subconjuntos(construye::thompson(tulvo::g.raiz), alfa, construye::maximo_de_estados, d);
  if (r != construye::resultado::HECHO) {
    // clang-format off
    pon_nota(dot, siguiente++, r == construye::resultado::DEMASIADOS_ESTADOS
                                   ? "El aut\xA2" "mata de subconjuntos pasa de 4194304 estados."
                                   : "Las tablas del aut\xA2" "mata de subconjuntos pasan de 1 GiB.");
    // clang-format on
    return;
  }
  const std::int64_t base = siguiente;
  siguiente += static_cast<std::int64_t>(d.num_estados());
  std::vector<std::int32_t> miembros;
  // Each state an ellipse (two for an accepting one): its number, and its
  // set in smaller type below it.
  for (std::size_t q = 0; q < d.num_estados(); ++q) {
    dot += "    ";
    pon_numero(dot, base + static_cast<std::int64_t>(q));
    dot += " [label=<";
    pon_numero(dot, static_cast<std::int64_t>(q));
    dot += "<br/><font point-size=\"10\">{";
    d.miembros(q, miembros);
    for (std::size_t i = 0; i < miembros.size(); ++i) {
      if (i > 0) dot += ',';
      pon_numero(dot, miembros[i]);
    }
    dot += "}</font>>";
    if (d.final[q] != 0) dot += ", peripheries=2";
    dot += "];\n";
  }
  pon_inicio(dot, numero, base);
  // The columns in byte order of their symbols; the edges to one target merged.
  std::vector<std::size_t> columnas(alfa.size());
  for (std::size_t j = 0; j < columnas.size(); ++j) columnas[j] = j;
  std::sort(columnas.begin(), columnas.end(), [&](std::size_t x, std::size_t y) {
    return static_cast<unsigned char>(alfa[x]) < static_cast<unsigned char>(alfa[y]);
  });
  std::vector<std::pair<std::int32_t, unsigned char>> aristas;
  for (std::size_t q = 0; q < d.num_estados(); ++q) {
    aristas.clear();
    for (std::size_t j : columnas)
      if (d.destino(q, j) >= 0) aristas.emplace_back(d.destino(q, j), static_cast<unsigned char>(alfa[j]));
    std::stable_sort(aristas.begin(), aristas.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < aristas.size();) {
      const std::int32_t destino = aristas[i].first;
      pon_arista(dot, base + static_cast<std::int64_t>(q), base + destino);
      pon_caracter(dot, aristas[i].second);
      for (++i; i < aristas.size() && aristas[i].first == destino; ++i) {
        dot += ", ";
        pon_caracter(dot, aristas[i].second);
      }
      dot += "\"];\n";
    }
  }
}

// The drawing of every expression of `fichero`, each in a cluster of its
// own: its automaton by `pon`, or the note of its error.
template <class Pon>
std::string dibuja_todas(scan::entrada& fichero, std::string_view nombre, Pon&& pon) {
  tulvo::crea_first_t();
  std::string dot = "digraph ";
  dot += nombre;
  dot += " {\n  rankdir=LR;\n  node [shape=";
  dot += nombre == "thompson" ? "circle" : "ellipse";
  dot += "];\n  graph [style=rounded, color=gray50];\n";
  std::string palabra;
  std::int64_t numero = 0, siguiente = 0;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    tulvo::analizar(palabra);
    abre_cluster(dot, numero);
    if (tulvo::g.flag_error != 0)
      pon_error(dot, siguiente);
    else
      pon(dot, numero, siguiente);
    dot += "  }\n";
    ++numero;
  }
  sets::cnjlib(tulvo::g.first_t);
  tulvo::g.nodos.clear();
  dot += "}\n";
  return dot;
}

}  // namespace

std::string dibuja_thompson(scan::entrada& fichero) { return dibuja_todas(fichero, "thompson", pon_thompson); }

std::string dibuja_subconjuntos(scan::entrada& fichero) {
  return dibuja_todas(fichero, "subconjuntos", pon_subconjuntos);
}

}  // namespace dibuja
