// The drawings checked against what they draw, by reading the DOT back,
// on many random automata: the clusters of the classes against the
// partition of the literal refinement (state sets and numbers) and against
// the automaton minimizar writes; the edges against the transitions of the
// file (one line per pair of states, symbols in byte order, repeats red);
// the nodes against the accepting flags and the states reached. Then the
// labels against every byte, and trees deeper than any call stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "arboles.h"
#include "automatas.h"
#include "en_proceso.h"
#include "minimo_literal.h"
#include "scan.h"

namespace {

// One transition of a generated file.
struct arista {
  int origen = 0;          // state whose line lists it
  int destino = 0;         // target as written
  unsigned char simb = 0;  // symbol byte
  bool roja = false;       // its state already had this symbol earlier on its line

  auto operator<=>(const arista&) const = default;
};

struct automata_generado {
  std::string texto;            // the .DFA file
  int inicial = 0;              // initial state as written
  std::vector<bool> aceptador;  // of each state
  std::vector<arista> aristas;  // its transitions, targets of -1 included, each state's in line order
};

// Symbols and how a DOT label spells them (UTF-8, escaped inside quotes).
const std::map<unsigned char, std::string> simbolos = {
    {'a', "a"},    {'b', "b"},     {'0', "0"},         {',', ","},
    {'"', "\\\""}, {'\\', "\\\\"}, {0xA2, "\xC3\xB3"}, {0xEE, "\xCE\xB5"},
};

// A random automaton of 0 to 7 states: partial, repeated symbols, targets
// of -1 and outside the automaton, state lines in any order.
automata_generado genera(std::mt19937& azar) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  automata_generado r;
  const int n = entre(0, 7);
  const int aceptacion = entre(0, 100);
  std::vector<int> orden(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s) orden[static_cast<std::size_t>(s)] = s;
  std::shuffle(orden.begin(), orden.end(), azar);
  r.inicial = entre(0, 30) == 0 ? n + 1 : entre(0, std::max(n - 1, 0));
  r.aceptador.resize(static_cast<std::size_t>(n));
  r.texto = std::to_string(n) + " " + std::to_string(r.inicial) + "\n";
  for (int s : orden) {
    const int cuantas = entre(0, 4);
    const bool acepta = entre(1, 100) <= aceptacion;
    r.aceptador[static_cast<std::size_t>(s)] = acepta;
    r.texto += std::to_string(s) + (acepta ? " 1 " : " 0 ") + std::to_string(cuantas);
    std::set<unsigned char> vistos;
    for (int i = 0; i < cuantas; ++i) {
      auto simb = std::next(simbolos.begin(), entre(0, static_cast<int>(simbolos.size()) - 1))->first;
      const int sorpresa = entre(0, 20);
      const int destino = sorpresa == 0 ? -1 : sorpresa == 1 ? n + entre(0, 2) : entre(0, std::max(n - 1, 0));
      r.aristas.push_back({s, destino, simb, !vistos.insert(simb).second});
      r.texto += ' ';
      r.texto += static_cast<char>(simb);
      r.texto += ' ' + std::to_string(destino);
    }
    r.texto += '\n';
  }
  return r;
}

// What a drawing run left: the exit status, the console, the DOT.
struct dibujo {
  int estado = 0;
  std::string consola;
  std::string dot;
};

dibujo dibuja_texto(std::string_view texto, bool clases) {
  dibujo r;
  minimo::g = {};
  const prueba::ejecucion e = prueba::en_proceso([&] {
    scan::entrada fichero(texto);
    r.dot = dibuja::dibuja_fichero(fichero, clases);
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

std::vector<std::string_view> lineas(std::string_view dot) {
  std::vector<std::string_view> r;
  while (!dot.empty()) {
    std::size_t fin = dot.find('\n');
    r.push_back(dot.substr(0, fin));
    dot.remove_prefix(fin == std::string_view::npos ? dot.size() : fin + 1);
  }
  return r;
}

// The symbols of an edge label such as "a, \", b", back as bytes.
std::vector<unsigned char> simbolos_de(std::string_view etiqueta) {
  std::vector<unsigned char> r;
  while (!etiqueta.empty()) {
    bool hallado = false;
    for (const auto& [byte, texto] : simbolos) {
      if (!etiqueta.starts_with(texto)) continue;
      std::string_view resto = etiqueta.substr(texto.size());
      if (!resto.empty() && !resto.starts_with(", ")) continue;
      r.push_back(byte);
      etiqueta = resto.substr(resto.empty() ? 0 : 2);
      hallado = true;
      break;
    }
    if (!hallado) {
      ADD_FAILURE() << "unknown symbol in label at: " << etiqueta;
      return r;
    }
  }
  return r;
}

// Every edge drawn, one entry per symbol of its label; the initial arrow
// apart. Each line must be the only one for its (state, target, red or
// not), its symbols in byte order.
std::vector<arista> aristas_de(std::string_view dot) {
  std::vector<arista> r;
  std::set<std::tuple<int, int, bool>> lineas_vistas;
  for (std::string_view l : lineas(dot)) {
    const std::size_t flecha = l.find(" -> ");
    if (flecha == std::string_view::npos || l.find("inicio") != std::string_view::npos) continue;
    const std::size_t etiqueta = l.find("[label=\"") + 8;
    std::size_t cierre = etiqueta;
    while (l[cierre] != '"') cierre += l[cierre] == '\\' ? 2 : 1;
    const bool roja = l.find("color=red") != std::string_view::npos;
    const int origen = std::stoi(std::string(l.substr(0, flecha)));
    const int destino = std::stoi(std::string(l.substr(flecha + 4)));
    EXPECT_TRUE(lineas_vistas.emplace(origen, destino, roja).second) << "a second edge line: " << l;
    const std::vector<unsigned char> suyos = simbolos_de(l.substr(etiqueta, cierre - etiqueta));
    // A symbol comes twice only in red, once per further repeat on its line.
    EXPECT_TRUE(std::is_sorted(suyos.begin(), suyos.end()) &&
                (roja || std::adjacent_find(suyos.begin(), suyos.end()) == suyos.end()))
        << "symbols out of byte order: " << l;
    for (unsigned char s : suyos) r.push_back({origen, destino, s, roja});
  }
  std::sort(r.begin(), r.end());
  return r;
}

// The node lines: for each name (a state, or a box for a missing state),
// what stands between its brackets, "" without them, once per line.
std::multimap<int, std::string> nodos_de(std::string_view dot) {
  std::multimap<int, std::string> r;
  for (std::string_view l : lineas(dot)) {
    const std::size_t inicio = l.find_first_not_of(' ');
    if (inicio == std::string_view::npos || l.find(" -> ") != std::string_view::npos || !l.ends_with(";")) continue;
    if (l[inicio] != '-' && (l[inicio] < '0' || l[inicio] > '9')) continue;
    const std::size_t corchete = l.find(" [");
    const std::string atributos =
        corchete == std::string_view::npos ? "" : std::string(l.substr(corchete + 2, l.size() - corchete - 4));
    r.emplace(std::stoi(std::string(l.substr(inicio))), atributos);
  }
  return r;
}

// Checks the node lines against the file: each state drawn once, a double
// circle when accepting, dashed and grey when the initial state cannot
// reach it by the transitions minimizar follows (the first on each symbol);
// every missing target but -1, and a missing initial state, a box once.
void comprueba_nodos(const automata_generado& a, std::string_view dot) {
  const int n = static_cast<int>(a.aceptador.size());
  std::vector<bool> alcanzado(a.aceptador.size(), false);
  std::vector<int> cola;
  if (a.inicial >= 0 && a.inicial < n) {
    alcanzado[static_cast<std::size_t>(a.inicial)] = true;
    cola.push_back(a.inicial);
  }
  for (std::size_t q = 0; q < cola.size(); ++q)
    for (const arista& t : a.aristas)
      if (t.origen == cola[q] && !t.roja && t.destino >= 0 && t.destino < n &&
          !alcanzado[static_cast<std::size_t>(t.destino)]) {
        alcanzado[static_cast<std::size_t>(t.destino)] = true;
        cola.push_back(t.destino);
      }
  std::set<int> inexistentes;
  if (a.inicial < 0 || a.inicial >= n) inexistentes.insert(a.inicial);
  for (const arista& t : a.aristas)
    if (t.destino != -1 && (t.destino < 0 || t.destino >= n)) inexistentes.insert(t.destino);

  const std::multimap<int, std::string> nodos = nodos_de(dot);
  EXPECT_EQ(nodos.size(), a.aceptador.size() + inexistentes.size());
  for (const auto& [s, atributos] : nodos) {
    SCOPED_TRACE(s);
    EXPECT_EQ(nodos.count(s), 1u);
    if (s < 0 || s >= n) {
      EXPECT_TRUE(inexistentes.contains(s));
      EXPECT_EQ(atributos, "shape=box, style=dotted, label=\"" + std::to_string(s) + " (no existe)\"");
      continue;
    }
    EXPECT_EQ(atributos.find("doublecircle") != std::string::npos, a.aceptador[static_cast<std::size_t>(s)]);
    EXPECT_EQ(atributos.find("dashed") != std::string::npos, !alcanzado[static_cast<std::size_t>(s)]);
  }
}

// The automaton minimizar wrote, read back from its CR LF text: the
// initial state, and each state's accepting flag and transitions in order.
struct salida_leida {
  int inicial = 0;
  std::vector<int> final;
  std::vector<std::vector<std::pair<unsigned char, int>>> trans;
};

salida_leida lee_salida(const std::string& texto) {
  std::vector<std::string> palabras;
  std::string palabra;
  for (char c : texto + ' ') {
    if (c != ' ' && c != '\r' && c != '\n') {
      palabra += c;
    } else if (!palabra.empty()) {
      palabras.push_back(palabra);
      palabra.clear();
    }
  }
  salida_leida r;
  std::size_t i = 0;
  auto siguiente = [&] { return i < palabras.size() ? palabras[i++] : std::string("?"); };
  const int n = std::stoi(siguiente());
  r.inicial = std::stoi(siguiente());
  r.final.resize(static_cast<std::size_t>(n));
  r.trans.resize(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s) {
    EXPECT_EQ(std::stoi(siguiente()), s);
    r.final[static_cast<std::size_t>(s)] = std::stoi(siguiente());
    const int cuantas = std::stoi(siguiente());
    for (int t = 0; t < cuantas; ++t) {
      const std::string simbolo = siguiente();
      EXPECT_EQ(simbolo.size(), 1u);
      r.trans[static_cast<std::size_t>(s)].emplace_back(static_cast<unsigned char>(simbolo[0]), std::stoi(siguiente()));
    }
  }
  EXPECT_EQ(i, palabras.size());
  return r;
}

// The clusters: for each cluster name ("q0", "sin_clase"), the states its
// label lists and the states declared inside it.
struct cluster {
  std::vector<int> etiqueta;
  std::vector<int> nodos;
};

std::map<std::string, cluster> clusters_de(std::string_view dot) {
  std::map<std::string, cluster> r;
  cluster* actual = nullptr;
  for (std::string_view l : lineas(dot)) {
    if (l.starts_with("  subgraph cluster_")) {
      actual = &r[std::string(l.substr(19, l.find(' ', 19) - 19))];
    } else if (l == "  }") {
      actual = nullptr;
    } else if (actual != nullptr && l.starts_with("    label=\"")) {
      std::string lista(l.substr(l.find('{') + 1));
      lista.resize(lista.find('}'));
      for (std::size_t i = 0; i < lista.size();
           i = lista.find(", ", i) == std::string::npos ? lista.size() : lista.find(", ", i) + 2)
        actual->etiqueta.push_back(std::stoi(lista.substr(i)));
    } else if (actual != nullptr && l.size() > 4 && l[4] >= '0' && l[4] <= '9') {
      actual->nodos.push_back(std::stoi(std::string(l.substr(4))));
    }
  }
  return r;
}

TEST(Clases, ClustersAreTheBlocksOfMinimizarAndEdgesTheTransitions) {
  std::mt19937 azar(20261224);
  int dibujados = 0;
  for (int caso = 0; caso < 20000 && !HasFailure(); ++caso) {
    const automata_generado a = genera(azar);
    SCOPED_TRACE(a.texto);
    std::vector<arista> esperadas;
    for (const arista& t : a.aristas)
      if (t.destino != -1) esperadas.push_back(t);
    std::sort(esperadas.begin(), esperadas.end());

    const dibujo plano = dibuja_texto(a.texto, false);
    ASSERT_EQ(plano.estado, 0) << plano.consola;
    EXPECT_EQ(aristas_de(plano.dot), esperadas);
    comprueba_nodos(a, plano.dot);

    // The classes run fails exactly where minimizar fails, with its message.
    const minimo::prueba::corrida referencia = minimo::prueba::corre_tuberia(a.texto, minimo::prueba::refina_literal);
    const minimo::prueba::corrida minimizar = minimo::prueba::corre_tuberia(a.texto, minimo::refina);
    ASSERT_EQ(minimizar.estado, referencia.estado);
    const dibujo clases = dibuja_texto(a.texto, true);
    ASSERT_EQ(clases.estado, referencia.estado);
    ASSERT_EQ(clases.consola, referencia.consola);
    if (clases.estado != 0) {
      EXPECT_EQ(clases.dot, "");
      continue;
    }
    ++dibujados;
    EXPECT_EQ(aristas_de(clases.dot), esperadas);
    comprueba_nodos(a, clases.dot);

    // Block b of the partition is cluster qb, listing and holding exactly
    // its states; the states in no block are the cluster sin_clase.
    const minimo::particion_final& p = referencia.particion;
    std::map<std::string, std::vector<int>> bloques;
    for (std::size_t s = 0; s < p.bloque.size(); ++s) {
      std::string nombre = p.bloque[s] < 0 ? "sin_clase" : std::to_string(p.bloque[s]).insert(0, 1, 'q');
      bloques[nombre].push_back(static_cast<int>(s));
    }
    const std::map<std::string, cluster> dibujados_en = clusters_de(clases.dot);
    ASSERT_EQ(dibujados_en.size(), bloques.size());
    for (const auto& [nombre, estados] : bloques) {
      SCOPED_TRACE(nombre);
      ASSERT_TRUE(dibujados_en.contains(nombre));
      EXPECT_EQ(dibujados_en.at(nombre).etiqueta, estados);
      EXPECT_EQ(dibujados_en.at(nombre).nodos, estados);
    }

    // And cluster qb is state b of the file minimizar writes: the initial
    // state's cluster is its initial state, and state b is modelled on the
    // lowest state of qb, its targets mapped to their clusters.
    std::map<int, int> cluster_de;
    for (const auto& [nombre, c] : dibujados_en)
      if (nombre != "sin_clase")
        for (int s : c.nodos) cluster_de[s] = std::stoi(nombre.substr(1));
    const salida_leida escrita = lee_salida(minimizar.salida);
    ASSERT_EQ(escrita.final.size(), dibujados_en.size() - dibujados_en.count("sin_clase"));
    EXPECT_EQ(escrita.inicial, cluster_de.at(a.inicial));
    for (std::size_t b = 0; b < escrita.final.size(); ++b) {
      SCOPED_TRACE(b);
      std::string nombre = "q";
      nombre += std::to_string(b);
      const int modelo = dibujados_en.at(nombre).nodos.at(0);
      EXPECT_EQ(escrita.final[b] != 0, a.aceptador[static_cast<std::size_t>(modelo)]);
      std::vector<std::pair<unsigned char, int>> suyas;
      for (const arista& t : a.aristas)
        if (t.origen == modelo) suyas.emplace_back(t.simb, cluster_de.at(t.destino));
      EXPECT_EQ(escrita.trans[b], suyas);
    }
  }
  EXPECT_GT(dibujados, 5000);  // most cases must get as far as the clusters
}

// Checks that text is UTF-8 holding no control character but the line end.
void es_utf8_visible(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    ASSERT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int{c} << " at " << i;
    ASSERT_NE(c, 0x7F) << "at " << i;
    const std::size_t largo = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    ASSERT_NE(largo, 0u) << "stray continuation byte at " << i;
    ASSERT_LE(i + largo, texto.size());
    for (std::size_t j = 1; j < largo; ++j)
      ASSERT_EQ(static_cast<unsigned char>(texto[i + j]) & 0xC0, 0x80) << "at " << i;
    if (largo == 2) {
      ASSERT_GE(c, 0xC2) << "overlong form at " << i;
    }
    i += largo;
  }
}

TEST(Etiquetas, EveryByteIsOneVisibleCharacterOfItsOwn) {
  // One state with a transition on every byte the format allows as a symbol.
  std::string texto = "1 0\n0 0 ";
  std::string linea;
  int cuantas = 0;
  for (int b = 0; b < 256; ++b) {
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == 0x1A) continue;
    linea += ' ';
    linea += static_cast<char>(b);
    linea += " 0";
    ++cuantas;
  }
  texto += std::to_string(cuantas) + linea + "\n";
  const dibujo d = dibuja_texto(texto, false);
  ASSERT_EQ(d.estado, 0) << d.consola;
  es_utf8_visible(d.dot);

  // The label lists each symbol once, and no two symbols alike.
  const std::size_t inicio = d.dot.find("0 -> 0 [label=\"") + 15;
  std::string_view etiqueta(d.dot);
  etiqueta = etiqueta.substr(inicio, d.dot.find("\"];\n", inicio) - inicio);
  std::set<std::string> vistos;
  int partes = 0;
  for (std::size_t i = 0; i <= etiqueta.size(); ++partes) {
    std::size_t fin = etiqueta.find(", ", i + 1);  // a symbol is never empty: "," stands alone
    if (fin == std::string_view::npos) fin = etiqueta.size();
    EXPECT_TRUE(vistos.insert(std::string(etiqueta.substr(i, fin - i))).second) << etiqueta.substr(i, fin - i);
    i = fin + 2;
  }
  EXPECT_EQ(partes, cuantas);
}

std::string arboles_de(std::string_view texto) {
  tulvo::g = {};
  scan::entrada fichero(texto);
  return dibuja::dibuja_arboles(fichero);
}

TEST(Arboles, ExpressionLabelsAreVisibleUtf8) {
  std::string palabra;
  for (int b = 1; b < 256; ++b)
    if (b != ' ' && (b < '\t' || b > '\r') && b != 0x1A) palabra += static_cast<char>(b);
  es_utf8_visible(arboles_de(palabra + " a\n"));
}

TEST(Arboles, DeepTreesAreDrawnWithoutRecursion) {
  constexpr int profundidad = 200000;
  struct caso {
    std::string palabra;
    std::size_t nodos;  // nodes drawn
  };
  const caso casos[] = {
      {std::string(profundidad, '(') + "a" + std::string(profundidad, ')'), 1},
      {"a" + std::string(profundidad, '*'), profundidad + 1},
      {std::string(profundidad, 'a'), 2 * profundidad - 1},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.palabra.substr(0, 3));
    const std::string dot = arboles_de(c.palabra);
    std::size_t nodos = 0;
    for (std::size_t i = dot.find(" [label="); i != std::string::npos; i = dot.find(" [label=", i + 1)) ++nodos;
    for (std::size_t i = dot.find(" [shape=box, label="); i != std::string::npos;
         i = dot.find(" [shape=box, label=", i + 1))
      ++nodos;
    EXPECT_EQ(nodos, c.nodos);
  }
}

}  // namespace
