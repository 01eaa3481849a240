// construye on arbitrary bytes, in memory: the file's one expression
// analysed as tulvo does, Thompson's automaton, the subset automaton under
// a small bound on its states, both reports, and the automaton written as
// minimizar reads it. Every run must end normally or through an ending
// routine. Thompson's automaton must be well formed; a subset automaton
// built whole must be the subset construction (each state the ε-closure of
// the moves of the set it comes from, state 0 the closure of the initial
// state, accepting exactly when its set holds the accepting state), accept
// the words Thompson's automaton accepts, and read back from its file as
// the same language.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compara.h"
#include "construye.h"
#include "en_proceso.h"
#include "minimo.h"
#include "tulvo.h"

namespace {

using construye::afd;
using construye::afn;

// The ε-closure of `desde` in `a`, ascending.
std::vector<std::int32_t> cierre(const afn& a, std::vector<std::int32_t> desde) {
  std::vector<bool> visto(a.estados.size(), false);
  std::vector<std::int32_t> r;
  for (std::int32_t x : desde) visto[static_cast<std::size_t>(x)] = true;
  while (!desde.empty()) {
    const std::int32_t x = desde.back();
    desde.pop_back();
    r.push_back(x);
    const construye::estado_afn& e = a.estados[static_cast<std::size_t>(x)];
    if (e.simb != 0) continue;
    for (std::int32_t y : {e.uno, e.otro})
      if (y >= 0 && !visto[static_cast<std::size_t>(y)]) {
        visto[static_cast<std::size_t>(y)] = true;
        desde.push_back(y);
      }
  }
  std::sort(r.begin(), r.end());
  return r;
}

// The states reached from `conjunto` by `c`, closed.
std::vector<std::int32_t> mueve(const afn& a, const std::vector<std::int32_t>& conjunto, char c) {
  std::vector<std::int32_t> destino;
  for (std::int32_t x : conjunto) {
    const construye::estado_afn& e = a.estados[static_cast<std::size_t>(x)];
    if (e.simb == c && e.simb != 0) destino.push_back(e.uno);
  }
  std::sort(destino.begin(), destino.end());
  destino.erase(std::unique(destino.begin(), destino.end()), destino.end());
  return cierre(a, destino);
}

bool acepta_afn(const afn& a, std::string_view palabra) {
  std::vector<std::int32_t> conjunto = cierre(a, {a.inicial});
  for (char c : palabra) conjunto = mueve(a, conjunto, c);
  return std::binary_search(conjunto.begin(), conjunto.end(), a.final);
}

bool acepta_afd(const afd& d, std::string_view palabra) {
  std::int32_t q = 0;
  for (char c : palabra) {
    const std::size_t j = d.alfa.find(c);
    if (j == std::string::npos) return false;
    q = d.destino(static_cast<std::size_t>(q), j);
    if (q < 0) return false;
  }
  return d.final[static_cast<std::size_t>(q)] != 0;
}

void comprueba_thompson(const afn& a, const std::string& alfa) {
  const auto n = static_cast<std::int32_t>(a.estados.size());
  if (a.inicial < 0 || a.inicial >= n || a.final < 0 || a.final >= n) __builtin_trap();
  const construye::estado_afn& fin = a.estados[static_cast<std::size_t>(a.final)];
  if (fin.uno != -1 || fin.otro != -1) __builtin_trap();  // no moves from the accepting state
  for (const construye::estado_afn& e : a.estados) {
    if (e.uno < -1 || e.uno >= n || e.otro < -1 || e.otro >= n) __builtin_trap();
    if (e.simb != 0 && (e.uno < 0 || e.otro != -1 || alfa.find(e.simb) == std::string::npos)) __builtin_trap();
  }
}

void comprueba_subconjuntos(const afn& a, const afd& d, std::uint32_t limite) {
  const std::size_t n = d.num_estados(), k = d.alfa.size();
  if (n == 0 || n > limite || d.destinos.size() != n * k) __builtin_trap();
  std::vector<std::vector<std::int32_t>> conjuntos(n);
  std::set<std::vector<std::int32_t>> distintos;
  for (std::size_t q = 0; q < n; ++q) {
    d.miembros(q, conjuntos[q]);
    if (conjuntos[q].empty() || !distintos.insert(conjuntos[q]).second) __builtin_trap();
    const bool final = std::binary_search(conjuntos[q].begin(), conjuntos[q].end(), a.final);
    if (final != (d.final[q] != 0)) __builtin_trap();
  }
  if (conjuntos[0] != cierre(a, {a.inicial})) __builtin_trap();
  // The moves, while they stay cheap: each costs about a set's size.
  std::size_t trabajo = 0;
  for (std::size_t q = 0; q < n && trabajo < (std::size_t{1} << 20); ++q)
    for (std::size_t j = 0; j < k; ++j) {
      const std::vector<std::int32_t> esperado = mueve(a, conjuntos[q], d.alfa[j]);
      trabajo += conjuntos[q].size() + esperado.size();
      const std::int32_t destino = d.destino(q, j);
      if (esperado.empty() ? destino != -1
                           : destino < 0 || static_cast<std::size_t>(destino) >= n ||
                                 conjuntos[static_cast<std::size_t>(destino)] != esperado)
        __builtin_trap();
    }
}

// A few words over the expression's symbols and one symbol it lacks, from
// a generator seeded by the input.
std::vector<std::string> palabras(std::string_view texto, const std::string& alfa) {
  std::uint64_t x = 1469598103934665603u;
  for (char c : texto) x = (x ^ static_cast<unsigned char>(c)) * 1099511628211u;
  auto azar = [&] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  const std::string simbolos = alfa + '#';
  std::vector<std::string> r{""};
  for (int i = 0; i < 24; ++i) {
    std::string w;
    for (std::uint64_t largo = azar() % 10; largo > 0; --largo) w += simbolos[azar() % simbolos.size()];
    r.push_back(w);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 2048) return -1;  // the subset checks grow with the square of the expression
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  // The bound, from 8 to 512 states, changes with the input's size.
  const std::uint32_t limite = std::uint32_t{8} << (tamano % 7);
  tulvo::g = {};
  construye::g = {};
  construye::g.limite = limite;
  prueba::en_proceso([&] {
    std::string palabra;
    {
      scan::entrada fichero(texto);
      if (!construye::lee_expresion(fichero, palabra)) return;  // more than one expression
    }
    tulvo::crea_first_t();
    tulvo::analizar(palabra);
    construye::g.expresion = tulvo::g.frase;
    if (tulvo::g.flag_error != 0) {
      construye::informa_error(tulvo::g.flag_error);
      return;
    }
    const std::string alfa = construye::alfabeto(construye::g.expresion);
    construye::g.thompson = construye::thompson(tulvo::g.raiz);
    tulvo::g.nodos.clear();
    const afn& a = construye::g.thompson;
    comprueba_thompson(a, alfa);
    basic::salida consola;
    construye::escribe_afn(a, consola);
    afd& d = construye::g.subconjuntos;
    const construye::resultado r = construye::subconjuntos(a, alfa, limite, d);
    if (r != construye::resultado::HECHO) {
      if (r != construye::resultado::DEMASIADOS_ESTADOS || d.num_estados() > limite) __builtin_trap();
      construye::informa_limite(r, limite);
      return;
    }
    if (d.alfa != alfa) __builtin_trap();
    comprueba_subconjuntos(a, d, limite);
    construye::escribe_tabla(d, consola);
    for (const std::string& w : palabras(texto, alfa))
      if (acepta_afn(a, w) != acepta_afd(d, w)) __builtin_trap();

    // The file written reads back into the same language.
    basic::salida fichero;
    minimo::salvar_DFA(construye::a_automata(d), fichero);
    minimo::g = {};
    const std::string escrito = fichero.texto();
    if (prueba::en_proceso([&] {
          scan::entrada leido(escrito);
          minimo::leerDFA(leido);
        }).estado != 0)
      __builtin_trap();
    const compara::diferencia dif = compara::compara(compara::de_subconjuntos(d), compara::de_automata(minimo::g.DFA));
    minimo::g = {};
    if (!dif.equivalentes) __builtin_trap();
  });
  return 0;
}
