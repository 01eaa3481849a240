// gomix --tabla, --analiza and --pasos on arbitrary bytes, in memory: the
// grammar is the input up to its first NUL byte, the word what follows it.
// Every input must end normally or through one of the reader's ending
// routines. The steps must read the same with and without their tables;
// on small grammars whose symbols are all live the cells must be those of
// the textbook table; a parse must tell its steps as it makes them the
// same way it keeps them, and an accepted word's tree must be made of the
// grammar's alternatives with the word as its leaves. On an LL(1) grammar,
// a word derived from the start symbol (by alternatives the input picks)
// must be accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_leida.h"
#include "gomix_ll1_referencia.h"
#include "ll1.h"
#include "pasos.h"

namespace {

using gomix::g;

bool se_salta(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == gomix::epsilon; }

// The symbols of alternative a without its terminator.
std::string simbolos_de(const gomix::tabla_ll1& t, std::uint32_t a) {
  std::string r;
  for (char c : gomix::alternativa_de(t, a))
    if (c != gomix::fin_alternativa) r += c;
  return r;
}

// By byte of a nonterminal: its alternatives' symbols, from the table's rows.
using por_letra = std::vector<std::vector<std::string>>;

por_letra alternativas_por_letra(const gomix::tabla_ll1& t) {
  por_letra r(256);
  for (std::uint32_t a = 0; a < t.num_alternativas(); ++a) {
    const std::uint32_t nt = g.no_terminales_vivos[gomix::fila_de(t, a)];
    const char letra = g.alfabeto[g.num_term + nt];
    // A character stands for its first declaration only.
    if (gomix::sim_to_num(letra) == static_cast<gomix::simbolo>(g.num_term + nt))
      r[static_cast<unsigned char>(letra)].push_back(simbolos_de(t, a));
  }
  return r;
}

// The leaves of an accepted parse's tree, ε left out, checking that every
// inner node stands for one alternative of its nonterminal.
std::string hojas(const std::vector<gomix::nodo_derivacion>& arbol, const por_letra& alternativas) {
  std::string w;
  std::vector<std::uint32_t> pila{0};
  while (!pila.empty()) {
    const gomix::nodo_derivacion& n = arbol.at(pila.back());
    pila.pop_back();
    if (n.hoja) {
      if (n.num_hijos != 0) __builtin_trap();
      if (n.letra != static_cast<char>(gomix::epsilon)) w += n.letra;
      continue;
    }
    std::string hijos;
    for (std::uint32_t k = 0; k < n.num_hijos; ++k) hijos += arbol.at(n.primer_hijo + k).letra;
    bool es_alternativa = false;
    for (const std::string& alt : alternativas[static_cast<unsigned char>(n.letra)])
      es_alternativa = es_alternativa || alt == hijos || (alt.empty() && hijos == "\xEE");
    if (!es_alternativa) __builtin_trap();
    for (std::uint32_t k = n.num_hijos; k-- > 0;) pila.push_back(n.primer_hijo + k);
  }
  return w;
}

// A parse, checked against the same parse told step by step.
void analiza_y_comprueba(const gomix::tabla_ll1& t, std::string_view palabra, const por_letra& alternativas) {
  const gomix::analisis a = gomix::analiza(t, palabra, true, true);
  std::uint64_t contados = 0;
  std::vector<gomix::paso> dichos;
  const gomix::analisis b = gomix::analiza_paso_a_paso(t, palabra, false, [&](gomix::paso&& p) {
    ++contados;
    dichos.push_back(std::move(p));
  });
  if (a.veredicto != b.veredicto || a.posicion != b.posicion || a.mensaje != b.mensaje || a.num_pasos != b.num_pasos ||
      a.pila_maxima != b.pila_maxima || contados != a.num_pasos || a.pasos.size() != a.num_pasos)
    __builtin_trap();
  for (std::size_t i = 0; i < dichos.size(); ++i)
    if (dichos[i].pila != a.pasos[i].pila || dichos[i].entrada != a.pasos[i].entrada ||
        dichos[i].accion != a.pasos[i].accion)
      __builtin_trap();
  if ((a.veredicto == gomix::resultado::NO_LL1) != !t.es_ll1()) __builtin_trap();
  if (a.veredicto == gomix::resultado::ACEPTADA) {
    if (!a.mensaje.empty() || a.arbol.empty() || a.pasos.back().accion != "aceptar") __builtin_trap();
    std::string visible;
    for (char c : palabra)
      if (!se_salta(static_cast<unsigned char>(c))) visible += c;
    if (hojas(a.arbol, alternativas) != visible) __builtin_trap();
  } else if (!a.arbol.empty() || (a.veredicto != gomix::resultado::NO_LL1 && a.mensaje.empty())) {
    __builtin_trap();
  }
  (void)gomix::texto_traza(a);
  (void)gomix::texto_resultado(t, a);
}

// A word of the start symbol's language, by a leftmost derivation whose
// alternatives a generator seeded by the input picks; false when it does
// not end within a few hundred expansions, or when the start symbol's
// character stands for an earlier declaration (then it is no symbol of
// the rules).
bool deriva(const por_letra& alternativas, std::uint64_t semilla, std::string& palabra) {
  std::uint64_t x = semilla | 1;
  auto azar = [&] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  palabra.clear();
  if (gomix::sim_to_num(g.alfabeto[g.num_term]) != static_cast<gomix::simbolo>(g.num_term)) return false;
  std::vector<char> pila{g.alfabeto[g.num_term]};
  for (int expansiones = 0; !pila.empty();) {
    const char c = pila.back();
    pila.pop_back();
    if (g.terminal[static_cast<unsigned char>(c)]) {
      palabra += c;
      continue;
    }
    const std::vector<std::string>& alts = alternativas[static_cast<unsigned char>(c)];
    if (alts.empty() || ++expansiones > 300 || pila.size() > 300) return false;
    const std::string& alt = alts[azar() % alts.size()];
    for (std::size_t i = alt.size(); i-- > 0;) pila.push_back(alt[i]);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 16 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  const std::size_t corte = texto.find('\0');
  const std::string_view gramatica = texto.substr(0, corte);
  const std::string_view palabra = corte == std::string_view::npos ? "" : texto.substr(corte + 1, 512);
  std::uint64_t semilla = 1469598103934665603u;
  for (char c : texto) semilla = (semilla ^ static_cast<unsigned char>(c)) * 1099511628211u;

  g = {};
  bool leido = false;
  std::vector<gomix::paso_de_conjuntos> con_tablas, sin_tablas;
  const prueba::ejecucion r = prueba::en_proceso([&] {
    scan::entrada f(gramatica);
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    leido = true;
    con_tablas = gomix::pasos_de_conjuntos(true);
    sin_tablas = gomix::pasos_de_conjuntos(false);
    gomix::imprime_pasos();
  });
  if (r.estado != 0) {
    if (leido) std::abort();  // only the reader may end the program
    return 0;
  }
  if (con_tablas.size() != sin_tablas.size() || con_tablas.empty()) __builtin_trap();
  for (std::size_t k = 0; k < con_tablas.size(); ++k)
    if (con_tablas[k].texto != sin_tablas[k].texto || !sin_tablas[k].tabla.empty() ||
        con_tablas[k].tabla.size() != con_tablas[0].tabla.size() || con_tablas[k].texto.empty() ||
        con_tablas[k].texto.back() != '\n')
      __builtin_trap();

  // --tabla: the sets with their report, then the table.
  gomix::tabla_ll1 t;
  if (prueba::en_proceso([&] {
        gomix::calcula_e_imprime();
        t = gomix::construye_tabla();
        (void)gomix::informe_ll1(t);
      }).estado != 0)
    std::abort();
  if (t.inicio.size() != std::size_t{t.num_filas} * t.num_columnas + 1 || t.entradas.size() != t.inicio.back())
    __builtin_trap();
  const bool todos_vivos = g.terminales_vivos.size() == g.num_term && g.no_terminales_vivos.size() == g.num_no_term;
  if (todos_vivos && tamano <= 4096) {
    const referencia::gramatica gr = prueba::gramatica_leida();
    referencia::celdas c;
    for (std::uint32_t f = 0; f < t.num_filas; ++f)
      for (std::uint32_t k = 0; k < t.num_columnas; ++k) {
        const std::size_t cel = t.celda(f, k);
        for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i) c[{f, k}].push_back(t.entradas[i]);
      }
    if (c != referencia::tabla(gr, referencia::calcula(gr))) __builtin_trap();
  }

  // --analiza: the word given, and one derived from the grammar.
  if (t.num_filas == 0) return 0;
  const por_letra alternativas = alternativas_por_letra(t);
  analiza_y_comprueba(t, palabra, alternativas);
  std::string derivada;
  if (t.es_ll1() && deriva(alternativas, semilla, derivada)) {
    bool visible = true;
    for (char c : derivada) visible = visible && !se_salta(static_cast<unsigned char>(c));
    if (visible) {
      if (gomix::analiza(t, derivada, false, false).veredicto != gomix::resultado::ACEPTADA) __builtin_trap();
      analiza_y_comprueba(t, derivada, alternativas);
    }
  }
  return 0;
}
