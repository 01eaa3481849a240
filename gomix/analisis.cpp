// gomix LL(1): the table-driven parse of a word, its trace and its
// derivation tree, and the LL(1) options of the command line.
#include <algorithm>
#include <functional>
#include <limits>

#include "ll1.h"
#include "texto.h"

namespace gomix {

namespace {

// What the word skips, as the reader skips it in an alternative (ε) or
// between symbols.
bool se_salta(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == epsilon; }

// "Error en la posición N: ".
std::string en_la_posicion(std::size_t posicion) {
  return "Error en la posici\xA2n " + std::to_string(posicion) + ": ";
}

// The character of a stack entry. The stack holds terminal positions
// (below num_t), the bottom (num_t, written $) and nonterminal positions
// (num_t + 1 + position).
char letra_pila(std::uint32_t x, std::uint32_t num_t) {
  return x <= num_t ? letra_columna(x) : letra_fila(x - num_t - 1);
}

// The word's terminals, and where each one stands in it; false, with the
// verdict in r, at the first character that is no terminal.
bool terminales_de(std::string_view palabra, std::vector<std::uint32_t>& simbolos, std::vector<std::size_t>& lugar,
                   analisis& r) {
  for (std::size_t i = 0; i < palabra.size(); ++i) {
    const auto c = static_cast<unsigned char>(palabra[i]);
    if (se_salta(c)) continue;
    if (g.primer_simbolo[c] < 0 || !g.terminal[c]) {
      r.veredicto = resultado::NO_TERMINAL;
      r.posicion = i + 1;
      r.mensaje = en_la_posicion(r.posicion) + static_cast<char>(c) + " no es un terminal de la gram\xA0tica.";
      return false;
    }
    simbolos.push_back(g.posicion[c]);
    lugar.push_back(i);
  }
  return true;
}

// A step of the trace: the stack top first, the input from its i-th symbol
// with its $, and the action.
paso paso_de(const std::vector<std::uint32_t>& pila, std::uint32_t num_t, std::string_view palabra,
             const std::vector<std::size_t>& lugar, std::size_t i, std::string accion) {
  paso p;
  p.pila.reserve(pila.size());
  for (std::size_t k = pila.size(); k-- > 0;) p.pila += letra_pila(pila[k], num_t);
  p.entrada.reserve(lugar.size() - i + 1);
  for (std::size_t k = i; k < lugar.size(); ++k) p.entrada += palabra[lugar[k]];
  p.entrada += '$';
  p.accion = std::move(accion);
  return p;
}

// The rejection at the word's i-th symbol (or its end), with what was
// expected instead; a rejected word has no tree.
void rechaza(analisis& r, std::string_view palabra, const std::vector<std::size_t>& lugar, std::size_t i,
             std::string_view esperado) {
  r.veredicto = resultado::RECHAZADA;
  r.posicion = i < lugar.size() ? lugar[i] + 1 : palabra.size() + 1;
  r.mensaje = en_la_posicion(r.posicion) + "se encontr\xA2 ";
  if (i < lugar.size())
    r.mensaje += palabra[lugar[i]];
  else
    r.mensaje += "el fin de la palabra";
  (r.mensaje += " donde ") += esperado;
  r.mensaje += '.';
  r.arbol.clear();
}

// What row f, which has no alternative for the symbol met, expected: the
// columns where it has one, or that it is empty.
std::string esperado_en_fila(const tabla_ll1& t, std::uint32_t f) {
  std::string esperado = "se esperaba uno de { ";
  bool alguno = false;
  for (std::uint32_t c = 0; c < t.num_columnas; ++c)
    if (t.cuantas(t.celda(f, c)) > 0) {
      (esperado += letra_columna(c)) += ' ';
      alguno = true;
    }
  esperado += '}';
  if (!alguno)
    esperado = std::string("la fila de ") + letra_fila(f) +
               " de la tabla est\xA0 vac\xA1"
               "a";
  return esperado;
}

// The top nonterminal of the stack replaced by the symbols of its
// alternative `alt`, the first on top; with the tree, their nodes beside
// them in `nodos`.
void expande(alternativa alt, std::uint32_t num_t, std::vector<std::uint32_t>& pila, bool con_arbol,
             std::vector<std::uint32_t>& nodos, std::vector<nodo_derivacion>& arbol) {
  pila.pop_back();
  std::uint32_t padre = 0;
  if (con_arbol) {
    padre = nodos.back();
    nodos.pop_back();
    // Its children in the tree: a node per symbol of the alternative, or
    // one ε leaf for the empty one.
    if (arbol.size() + alt.size() >= std::numeric_limits<std::uint32_t>::max()) basic::memory_error();
    const auto primero = static_cast<std::uint32_t>(arbol.size());
    for (std::size_t k = 0; k + 1 < alt.size(); ++k) {
      const auto c = static_cast<unsigned char>(alt[k]);
      arbol.push_back({alt[k], g.terminal[c], 0, 0});
    }
    if (alt.size() == 1) arbol.push_back({static_cast<char>(epsilon), true, 0, 0});
    arbol[padre].primer_hijo = primero;
    arbol[padre].num_hijos = static_cast<std::uint32_t>(arbol.size()) - primero;
  }
  for (std::size_t k = alt.size() - 1; k-- > 0;) {
    const auto c = static_cast<unsigned char>(alt[k]);
    pila.push_back(g.terminal[c] ? g.posicion[c] : num_t + 1 + g.posicion[c]);
    if (con_arbol) nodos.push_back(arbol[padre].primer_hijo + static_cast<std::uint32_t>(k));
  }
}

}  // namespace

std::string palabra_visible(std::string_view palabra) {
  std::string v;
  for (char c : palabra)
    if (!se_salta(static_cast<unsigned char>(c))) v += c;
  return v.empty() ? std::string("\xEE") : v;
}

// The stack holds the word's expected symbols, the top last; beside it,
// when con_arbol, the tree node of each entry. Each step matches the top
// terminal, expands the top nonterminal by its cell, or ends.
analisis analiza_paso_a_paso(const tabla_ll1& t, std::string_view palabra, bool con_arbol,
                             const std::function<void(paso&&)>& al_paso) {
  analisis r;
  if (!t.es_ll1()) {
    r.veredicto = resultado::NO_LL1;
    r.mensaje = "La gram\xA0tica no es LL(1): no se analiza la palabra.";
    return r;
  }
  std::vector<std::uint32_t> simbolos;
  std::vector<std::size_t> lugar;
  if (!terminales_de(palabra, simbolos, lugar, r)) return r;

  const std::uint32_t num_t = num_terminales();
  const std::uint32_t fondo = num_t;
  std::vector<std::uint32_t> pila{fondo, num_t + 1};  // $ and the start symbol
  std::vector<std::uint32_t> nodos;                   // beside pila when con_arbol: the node of each entry
  if (con_arbol) {
    nodos = {0, 0};
    r.arbol.push_back({letra_fila(0), false, 0, 0});
  }
  std::size_t i = 0;        // the next symbol of the word
  std::uint32_t racha = 0;  // expansions in a row that put a nonterminal on top
  const std::size_t n = simbolos.size();

  // Hands the step about to be made, with its action, to al_paso.
  auto anota = [&](std::string accion) {
    if (al_paso) al_paso(paso_de(pila, num_t, palabra, lugar, i, std::move(accion)));
  };
  // The error at the current symbol, with what was expected instead.
  auto error = [&](std::string_view esperado) {
    anota("error");
    rechaza(r, palabra, lugar, i, esperado);
  };

  while (true) {
    ++r.num_pasos;
    r.pila_maxima = std::max(r.pila_maxima, pila.size());
    const std::uint32_t x = pila.back();
    const std::uint32_t a = i < n ? simbolos[i] : num_t;
    if (x == fondo) {
      if (a == num_t) {
        anota("aceptar");
        r.veredicto = resultado::ACEPTADA;
        return r;
      }
      error("se esperaba el fin de la palabra");
      return r;
    }
    if (x < num_t) {
      if (x != a) {
        error(std::string("se esperaba ") + letra_columna(x));
        return r;
      }
      if (al_paso) anota(std::string("emparejar ") + letra_columna(x));
      pila.pop_back();
      if (con_arbol) nodos.pop_back();
      ++i;
      racha = 0;
      continue;
    }
    const std::uint32_t f = x - num_t - 1;
    const std::size_t cel = t.celda(f, a);
    if (t.cuantas(cel) == 0) {
      error(esperado_en_fila(t, f));
      return r;
    }
    const std::uint32_t elegida = t.entradas[t.inicio[cel]];
    const alternativa alt = alternativa_de(t, elegida);
    if (al_paso) anota("expandir " + texto_alternativa(t, elegida));
    expande(alt, num_t, pila, con_arbol, nodos, r.arbol);
    // A run of expansions that always leaves a nonterminal on top repeats
    // a nonterminal after at most as many steps as there are rows, and then
    // never ends. A table without conflicts never does this; the check
    // keeps a broken table from looping.
    racha = alt.size() > 1 && !g.terminal[static_cast<unsigned char>(alt[0])] ? racha + 1 : 0;
    if (racha > t.num_filas) {
      error("la tabla no deja de expandir");
      return r;
    }
  }
}

analisis analiza(const tabla_ll1& t, std::string_view palabra, bool con_pasos, bool con_arbol) {
  std::vector<paso> pasos;
  std::function<void(paso &&)> guarda;
  if (con_pasos) guarda = [&](paso&& p) { pasos.push_back(std::move(p)); };
  analisis a = analiza_paso_a_paso(t, palabra, con_arbol, guarda);
  a.pasos = std::move(pasos);
  return a;
}

namespace {

// The columns of the trace: the stack, the input right-aligned, the action.
void pon_linea(std::string& r, std::string_view pila, std::string_view entrada, std::string_view accion,
               std::size_t ancho_pila, std::size_t ancho_entrada) {
  r += pila;
  r.append(ancho_pila - pila.size() + 2 + ancho_entrada - entrada.size(), ' ');
  ((r += entrada) += "  ") += accion;
  r += '\n';
}

constexpr std::string_view cabecera_traza = "Traza (la cima de la pila a la izquierda):\n";

}  // namespace

std::string texto_traza(const analisis& a) {
  std::size_t ancho_pila = 4, ancho_entrada = 7;  // "Pila", "Entrada"
  for (const paso& p : a.pasos) {
    ancho_pila = std::max(ancho_pila, p.pila.size());
    ancho_entrada = std::max(ancho_entrada, p.entrada.size());
  }
  std::string r(cabecera_traza);
  pon_linea(r, "Pila", "Entrada", "Acci\xA2n", ancho_pila, ancho_entrada);
  for (const paso& p : a.pasos) pon_linea(r, p.pila, p.entrada, p.accion, ancho_pila, ancho_entrada);
  return r;
}

std::string texto_resultado(const tabla_ll1& t, const analisis& a) {
  switch (a.veredicto) {
    case resultado::ACEPTADA: return "Palabra aceptada.\n";
    case resultado::RECHAZADA: return a.mensaje + "\nPalabra rechazada.\n";
    case resultado::NO_TERMINAL: return a.mensaje + '\n';
    case resultado::NO_LL1: return texto_conflictos(t) + '\n' + texto_veredicto(t) + "No se analiza la palabra.\n";
  }
  return {};
}

int estado_de(resultado r) {
  switch (r) {
    case resultado::ACEPTADA: return 0;
    case resultado::RECHAZADA: return 1;
    case resultado::NO_LL1: return 2;
    case resultado::NO_TERMINAL: return 3;
  }
  return 1;
}

// clang-format off
const std::string_view uso_ll1 =
    "Modo de uso: gomix [--tabla] [--analiza <palabra> | --analiza-fichero <fichero>]\n"
    "                   [--sin-traza] <fichero.GRA>\n";
// clang-format on

bool quita_opciones_ll1(int& argc, char** argv, peticion_ll1& p) {
  int quedan = 1;
  bool sin_traza = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view opcion = argv[i];
    if (opcion == "--tabla") {
      p.tabla = true;
    } else if (opcion == "--sin-traza") {
      sin_traza = true;
    } else if (opcion == "--analiza" || opcion == "--analiza-fichero") {
      if (p.analiza || i + 1 >= argc) return false;
      p.analiza = true;
      if (opcion == "--analiza")
        p.palabra = argv[++i];
      else
        p.fichero_palabra = argv[++i];
    } else {
      argv[quedan++] = argv[i];
    }
  }
  if (sin_traza && !p.analiza) return false;
  p.traza = !sin_traza;
  argc = quedan;
  return true;
}

int ejecuta_ll1(const peticion_ll1& p) {
  basic::salida& s = basic::consola();
  if (p.tabla)
    calcula_e_imprime();
  else
    calcula();
  const tabla_ll1 t = construye_tabla();
  if (p.tabla) {
    s.escribe("\n\n");
    s.escribe(informe_ll1(t));
  }
  if (!p.analiza) return 0;
  if (p.tabla) s.escribe("\n");

  // The word: the argument (UTF-8 when it is, as for files) or the file's text.
  std::string palabra;
  if (p.fichero_palabra != nullptr) {
    scan::entrada f;
    if (!scan::entrada::abre(p.fichero_palabra, f)) basic::error_fichero(p.fichero_palabra);
    palabra = f.texto();
  } else {
    palabra = texto::desde_utf8(p.palabra).value_or(p.palabra);
  }

  analisis a = analiza(t, palabra, false, false);
  if (p.traza && a.num_pasos > 0) {
    // The trace is written as it is made, its widths known from a first
    // parse: its text grows with the square of the word, its steps need
    // not be kept.
    const std::string visible = palabra_visible(palabra);
    s.escribe("Palabra: " + visible + "\n\n");
    const std::size_t ancho_pila = std::max<std::size_t>(4, a.pila_maxima);
    const std::size_t ancho_entrada = std::max<std::size_t>(7, visible.size() + 1);
    std::string lineas(cabecera_traza);
    pon_linea(lineas, "Pila", "Entrada", "Acci\xA2n", ancho_pila, ancho_entrada);
    a = analiza_paso_a_paso(t, palabra, false, [&](paso&& q) {
      pon_linea(lineas, q.pila, q.entrada, q.accion, ancho_pila, ancho_entrada);
      if (lineas.size() >= (1 << 16)) {
        s.escribe(lineas);
        lineas.clear();
      }
    });
    s.escribe(lineas);
    s.escribe("\n");
  }
  s.escribe(texto_resultado(t, a));
  return estado_de(a.veredicto);
}

}  // namespace gomix
