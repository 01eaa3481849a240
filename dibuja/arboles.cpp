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

using dot::pon_caracter;
using dot::pon_numero;

// The drawing's text on its way out: appended to, and handed to the writer
// each time it holds a block, so that only about a block is ever held,
// however large the drawing.
class trazo {
 public:
  explicit trazo(basic::salida& salida) : salida_(salida) {}
  std::string& texto() { return texto_; }
  void sigue() {  // after each line
    if (texto_.size() >= bloque) vacia();
  }
  void vacia() {
    salida_.escribe_crudo(texto_);
    texto_.clear();
  }

 private:
  static constexpr std::size_t bloque = std::size_t{1} << 16;
  basic::salida& salida_;
  std::string texto_;
};

// Walks the tree of the last analysis as it is drawn, root first, left
// before right, and calls pon(n, padre) for each node n, padre being the
// position of its parent in that order (-1 for the root). The walk keeps
// an explicit stack, since the tree's depth is bounded only by the word's
// length.
template <class F>
void recorre(F&& pon) {
  struct pendiente {
    enlace p;            // a node still to be drawn
    std::int64_t padre;  // its parent's position, or -1 for the root
  };
  std::vector<pendiente> pila;
  if (g.raiz != nullptr) pila.push_back({g.raiz, -1});
  std::int64_t posicion = 0;
  while (!pila.empty()) {
    const pendiente arriba = pila.back();
    pila.pop_back();
    const nodo& n = *arriba.p;
    pon(n, arriba.padre);
    // The left child is drawn first, so its edge comes first and keeps it on the left.
    if (n.der != nullptr) pila.push_back({n.der, posicion});
    if (n.izq != nullptr) pila.push_back({n.izq, posicion});
    ++posicion;
  }
}

// Writes the cluster of the last analysis, number `numero`. Node names run
// on from `siguiente` across the whole graph.
void pon_expresion(trazo& t, std::int64_t numero, std::int64_t& siguiente) {
  std::string& dot = t.texto();
  dot += "  subgraph cluster_";
  pon_numero(dot, numero);
  dot += " {\n    label=\"";
  // The expression goes out a block at a time, as long as it is.
  for (char c : g.frase) {
    pon_caracter(dot, static_cast<unsigned char>(c));
    t.sigue();
  }
  dot += "\";\n";
  if (g.flag_error != 0) {
    dot += "    ";
    pon_numero(dot, siguiente++);
    dot += " [shape=note, label=\"";
    // clang-format off
    std::string mensaje = "Error en la posici\xA2" "n ";
    // clang-format on
    pon_numero(mensaje, g.flag_error);
    for (char c : mensaje) pon_caracter(dot, static_cast<unsigned char>(c));
    dot += "\"];\n  }\n";
    t.sigue();
    return;
  }
  const std::int64_t primero = siguiente;
  recorre([&](const nodo& n, std::int64_t padre) {
    const std::int64_t nombre = siguiente++;
    dot += "    ";
    pon_numero(dot, nombre);
    const bool hoja = n.izq == nullptr && n.der == nullptr;
    dot += hoja ? " [shape=box, label=\"" : " [label=\"";
    if (n.info == '&') {
      pon_caracter(dot, 0xEE);  // ε
    } else {
      pon_caracter(dot, static_cast<unsigned char>(n.info));
    }
    dot += "\"];\n";
    if (padre >= 0) {
      dot += "    ";
      pon_numero(dot, primero + padre);
      dot += " -> ";
      pon_numero(dot, nombre);
      dot += ";\n";
    }
    t.sigue();
  });
  dot += "  }\n";
  t.sigue();
}

}  // namespace

void dibuja_arboles(scan::entrada& fichero, basic::salida& salida) {
  crea_first_t();
  // First every expression is analysed and its tree walked, with nothing
  // written: the analyses and the walks' stacks are all that a drawing
  // allocates beyond a block of its text, so once they have all been had,
  // the drawing can only fail in writing, and a run that runs out of memory
  // writes only its message. Then each is analysed again and written as it
  // is drawn: only one expression's tree is held at a time, never the
  // drawing.
  const scan::entrada::cursor inicio = fichero.toma_cursor();
  std::string palabra;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    analizar(palabra);
    if (g.flag_error == 0) recorre([](const nodo&, std::int64_t) {});
  }
  fichero.deja_cursor(inicio);

  trazo t(salida);
  // Small nodes (operators round, leaves square), each expression in a
  // rounded frame; children in the order of their edges, left first.
  t.texto() = "digraph arboles {\n  ordering=out;\n  node [shape=circle, width=0.4, height=0.4];\n"
              "  graph [style=rounded, color=gray50];\n";
  std::int64_t numero = 0;
  std::int64_t siguiente = 0;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    analizar(palabra);
    pon_expresion(t, numero++, siguiente);
  }
  sets::cnjlib(g.first_t);
  t.texto() += "}\n";
  t.vacia();
}

std::string dibuja_arboles(scan::entrada& fichero) {
  basic::salida memoria;
  dibuja_arboles(fichero, memoria);
  return memoria.texto();
}

}  // namespace dibuja
