#include "arboles.h"

#include <algorithm>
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
// before right, and calls pon(n, padre, nivel) for each node n, padre being
// the position of its parent in that order (-1 for the root) and nivel its
// depth (0 for the root). The walk keeps an explicit stack, since the
// tree's depth is bounded only by the word's length.
template <class F>
void recorre(F&& pon) {
  struct pendiente {
    enlace p;            // a node still to be drawn
    std::int64_t padre;  // its parent's position, or -1 for the root
    std::int64_t nivel;  // its depth
  };
  std::vector<pendiente> pila;
  if (g.raiz != nullptr) pila.push_back({g.raiz, -1, 0});
  std::int64_t posicion = 0;
  while (!pila.empty()) {
    const pendiente arriba = pila.back();
    pila.pop_back();
    const nodo& n = *arriba.p;
    pon(n, arriba.padre, arriba.nivel);
    // The left child is drawn first, so its edge comes first and keeps it on the left.
    if (n.der != nullptr) pila.push_back({n.der, posicion, arriba.nivel + 1});
    if (n.izq != nullptr) pila.push_back({n.izq, posicion, arriba.nivel + 1});
    ++posicion;
  }
}

// The expressions are laid out left to right in rows about as wide as a
// slide, each row below the one before: the deepest node of a row points,
// by an invisible edge, at the root of every expression of the next. A
// width is counted in leaves (a leaf's box and the gap after it, about 60
// pixels at Graphviz's sizes), and an expression is as wide as its widest
// level of nodes, its frame's label or its error note, whichever is widest.
struct filas {
  static constexpr std::int64_t ancho_maximo = 20;  // about 1,200 pixels
  std::int64_t ancho = 0;                           // of the row so far
  std::int64_t fondo = -1;                          // the row's deepest node, -1 for none yet
  std::int64_t nivel_fondo = -1;                    // its depth
  std::int64_t encima = -1;                         // the deepest node of the row above, -1 in the first
  // Nodes at each depth of the tree being drawn, for its width. Only the
  // first levels are counted, so that a tree as deep as a long word costs
  // no more: one that deep is wider than a row anyway.
  static constexpr std::size_t niveles_contados = 4096;
  std::vector<std::int64_t> por_nivel;

  void cuenta(std::int64_t nivel) {
    const auto k = static_cast<std::size_t>(nivel);
    if (k >= niveles_contados) return;
    if (por_nivel.size() <= k) por_nivel.resize(k + 1, 0);
    ++por_nivel[k];
  }
  std::int64_t ancho_del_arbol() {  // and forgets the counts for the next tree
    const std::int64_t ancho_arbol = por_nivel.empty() ? 1 : *std::max_element(por_nivel.begin(), por_nivel.end());
    por_nivel.clear();
    return ancho_arbol;
  }

  // Places an expression `ancho` leaves wide whose root is `raiz` and
  // deepest node `profundo` at depth `nivel`, and appends the edge that
  // holds it below the row above.
  void pon(std::string& dot, std::int64_t ancho_expresion, std::int64_t raiz, std::int64_t profundo,
           std::int64_t nivel) {
    if (ancho > 0 && ancho + ancho_expresion > ancho_maximo) {
      encima = fondo;
      ancho = 0;
      fondo = nivel_fondo = -1;
    }
    ancho += ancho_expresion;
    if (nivel > nivel_fondo) {
      fondo = profundo;
      nivel_fondo = nivel;
    }
    if (encima < 0) return;
    // No blanks around the arrow: counts of a drawing's edges by its lines
    // (the page's) see only the branches.
    dot += "  ";
    pon_numero(dot, encima);
    dot += "->";
    pon_numero(dot, raiz);
    dot += " [style=invis];\n";
  }
};

// The character of byte c inside an HTML-like DOT label.
void pon_caracter_html(std::string& dot, unsigned char c) {
  switch (c) {
    case '&': dot += "&amp;"; break;
    case '<': dot += "&lt;"; break;
    case '>': dot += "&gt;"; break;
    case '"': dot += "&quot;"; break;
    case '\\': dot += "&#92;"; break;
    default: pon_caracter(dot, c);
  }
}

// Writes the cluster of the last analysis, number `numero`, in its row.
// Node names run on from `siguiente` across the whole graph.
void pon_expresion(trazo& t, std::int64_t numero, std::int64_t& siguiente, filas& f) {
  std::string& dot = t.texto();
  dot += "  subgraph cluster_";
  pon_numero(dot, numero);
  // The expression goes out a block at a time, as long as it is. In an
  // error's frame the character at fault is marked, as the page marks it
  // (a blank after the end when the expression ended too soon).
  if (g.flag_error == 0) {
    dot += " {\n    label=\"";
    for (char c : g.frase) {
      pon_caracter(dot, static_cast<unsigned char>(c));
      t.sigue();
    }
    dot += "\";\n";
  } else {
    const auto falta = static_cast<std::size_t>(g.flag_error) - 1;
    dot += " {\n    label=<";
    for (std::size_t i = 0; i < g.frase.size(); ++i) {
      if (i == falta) dot += "<font color=\"red\"><b><u>";
      pon_caracter_html(dot, static_cast<unsigned char>(g.frase[i]));
      if (i == falta) dot += "</u></b></font>";
      t.sigue();
    }
    if (falta >= g.frase.size()) dot += "<font color=\"red\"><u>&#160;</u></font>";
    dot += ">;\n";
  }
  const auto ancho_etiqueta = static_cast<std::int64_t>(g.frase.size() / 6 + 1);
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
    f.pon(dot, std::max<std::int64_t>(ancho_etiqueta, 5), siguiente - 1, siguiente - 1, 0);
    t.sigue();
    return;
  }
  const std::int64_t primero = siguiente;
  std::int64_t profundo = primero;
  std::int64_t nivel_profundo = 0;
  recorre([&](const nodo& n, std::int64_t padre, std::int64_t nivel) {
    const std::int64_t nombre = siguiente++;
    if (nivel > nivel_profundo) {
      profundo = nombre;
      nivel_profundo = nivel;
    }
    f.cuenta(nivel);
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
  f.pon(dot, std::max(f.ancho_del_arbol(), ancho_etiqueta), primero, profundo, nivel_profundo);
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
    if (g.flag_error == 0) recorre([](const nodo&, std::int64_t, std::int64_t) {});
  }
  fichero.deja_cursor(inicio);

  trazo t(salida);
  // Small nodes (operators round, leaves square), each expression in a
  // rounded frame; children in the order of their edges, left first.
  t.texto() = "digraph arboles {\n  ordering=out;\n  node [shape=circle, width=0.4, height=0.4];\n"
              "  graph [style=rounded, color=gray50];\n";
  std::int64_t numero = 0;
  std::int64_t siguiente = 0;
  filas f;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    analizar(palabra);
    pon_expresion(t, numero++, siguiente, f);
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
