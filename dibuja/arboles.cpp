#include "arboles.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "dot.h"

namespace dibuja {

using tulvo::analizar;
using tulvo::crea_first_t;
using tulvo::enlace;
using tulvo::g;
using tulvo::nodo;

namespace {

using dot::pon_cadena;
using dot::pon_numero;

// Appends the cluster of the last analysis, number `numero`. Node names
// run on from `siguiente` across the whole graph. The tree is walked with
// an explicit stack, since its depth is bounded only by the word's length.
void pon_expresion(std::string& dot, std::int64_t numero, std::int64_t& siguiente) {
  dot += "  subgraph cluster_";
  pon_numero(dot, numero);
  dot += " {\n    label=";
  pon_cadena(dot, g.frase);
  dot += ";\n";
  if (g.flag_error != 0) {
    dot += "    ";
    pon_numero(dot, siguiente++);
    dot += " [shape=note, label=";
    // clang-format off
    std::string mensaje = "Error en la posici\xA2" "n ";
    // clang-format on
    pon_numero(mensaje, g.flag_error);
    pon_cadena(dot, mensaje);
    dot += "];\n  }\n";
    return;
  }
  struct pendiente {
    enlace p;            // a node still to be drawn
    std::int64_t padre;  // its parent's name, or -1 for the root
  };
  std::vector<pendiente> pila;
  if (g.raiz != nullptr) pila.push_back({g.raiz, -1});
  while (!pila.empty()) {
    const pendiente arriba = pila.back();
    pila.pop_back();
    const std::int64_t nombre = siguiente++;
    const nodo& n = *arriba.p;
    dot += "    ";
    pon_numero(dot, nombre);
    const bool hoja = n.izq == nullptr && n.der == nullptr;
    dot += hoja ? " [shape=box, label=" : " [label=";
    pon_cadena(dot, n.info == '&' ? std::string_view("\xEE") : std::string_view(&n.info, 1));
    dot += "];\n";
    if (arriba.padre >= 0) {
      dot += "    ";
      pon_numero(dot, arriba.padre);
      dot += " -> ";
      pon_numero(dot, nombre);
      dot += ";\n";
    }
    // The left child is drawn first, so its edge comes first and keeps it on the left.
    if (n.der != nullptr) pila.push_back({n.der, nombre});
    if (n.izq != nullptr) pila.push_back({n.izq, nombre});
  }
  dot += "  }\n";
}

}  // namespace

std::string dibuja_arboles(scan::entrada& fichero) {
  crea_first_t();
  // Small nodes (operators round, leaves square), each expression in a
  // rounded frame; children in the order of their edges, left first.
  std::string dot = "digraph arboles {\n  ordering=out;\n  node [shape=circle, width=0.4, height=0.4];\n"
                    "  graph [style=rounded, color=gray50];\n";
  std::string palabra;
  std::int64_t numero = 0;
  std::int64_t siguiente = 0;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    analizar(palabra);
    pon_expresion(dot, numero++, siguiente);
  }
  sets::cnjlib(g.first_t);
  dot += "}\n";
  return dot;
}

}  // namespace dibuja
