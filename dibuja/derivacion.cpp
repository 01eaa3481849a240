#include "derivacion.h"

#include <cstdint>
#include <vector>

#include "dot.h"
#include "texto.h"

namespace dibuja {

namespace {

using dot::pon_cadena;
using dot::pon_numero;

// Why there is no tree: the parse's message, or the verdict on the grammar.
std::string por_que(const gomix::tabla_ll1& t, const gomix::analisis& a) {
  if (a.veredicto != gomix::resultado::NO_LL1) return a.mensaje;
  std::string v = gomix::texto_veredicto(t);
  v.pop_back();  // its line end
  return v;
}

}  // namespace

std::string dibuja_arbol_derivacion(const gomix::tabla_ll1& t, const gomix::analisis& a, std::string_view palabra) {
  // Small nodes (nonterminals round, leaves square) in a rounded frame;
  // children in the order of their edges, left first.
  std::string dot = "digraph derivacion {\n  ordering=out;\n  node [shape=circle, width=0.4, height=0.4];\n"
                    "  graph [style=rounded, color=gray50];\n  subgraph cluster_0 {\n    label=";
  pon_cadena(dot, gomix::palabra_visible(palabra));
  dot += ";\n";
  if (a.veredicto != gomix::resultado::ACEPTADA || a.arbol.empty()) {
    dot += "    0 [shape=note, label=";
    pon_cadena(dot, por_que(t, a));
    dot += "];\n  }\n}\n";
    return dot;
  }
  // Node i is named i. The tree is walked with an explicit stack, since its
  // depth is bounded only by the word's length.
  struct pendiente {
    std::uint32_t nodo;  // a node still to be drawn
    std::int64_t padre;  // its parent, or -1 for the root
  };
  std::vector<pendiente> pila{{0, -1}};
  while (!pila.empty()) {
    const pendiente arriba = pila.back();
    pila.pop_back();
    const gomix::nodo_derivacion& n = a.arbol[arriba.nodo];
    dot += "    ";
    pon_numero(dot, arriba.nodo);
    dot += n.hoja ? " [shape=box, label=" : " [label=";
    pon_cadena(dot, std::string_view(&n.letra, 1));
    dot += "];\n";
    if (arriba.padre >= 0) {
      dot += "    ";
      pon_numero(dot, arriba.padre);
      dot += " -> ";
      pon_numero(dot, arriba.nodo);
      dot += ";\n";
    }
    // The first child is drawn first, so its edge comes first and keeps it on the left.
    for (std::uint32_t k = n.num_hijos; k-- > 0;) pila.push_back({n.primer_hijo + k, arriba.nodo});
  }
  dot += "  }\n}\n";
  return dot;
}

std::string dibuja_derivacion(scan::entrada& fichero, std::string_view argumento) {
  using gomix::g;
  g = {};
  g.gram = gomix::LeeGram(fichero, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
  gomix::calcula();
  const gomix::tabla_ll1 t = gomix::construye_tabla();
  const std::string palabra = texto::desde_utf8(argumento).value_or(std::string(argumento));
  const gomix::analisis a = gomix::analiza(t, palabra, false, true);
  return dibuja_arbol_derivacion(t, a, palabra);
}

}  // namespace dibuja
