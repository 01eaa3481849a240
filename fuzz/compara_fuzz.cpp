// compara on arbitrary bytes, in memory: the input is two sides split at
// its first NUL byte (without one, a side against itself), each read as
// compara reads a file, a .DFA automaton or one expression whose subset
// automaton is built under a small bound. Every run must end normally or
// through an ending routine. The verdict must not depend on the order of
// the sides, and the word that tells them apart must be accepted by exactly
// the side named, with no shorter word (nor an earlier one of its length)
// telling them apart among the few that can be tried; a side is always
// equivalent to itself; a word's path is well formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compara.h"
#include "construye.h"
#include "en_proceso.h"
#include "minimo.h"
#include "tulvo.h"

namespace {

constexpr std::uint32_t limite = 256;  // the bound on an expression's subset states

// Reads one side as lee_operando does, from memory; false when the program
// would have ended.
bool lee_lado(std::string_view texto, compara::comparado& c) {
  return prueba::en_proceso([&] {
           if (compara::es_automata(texto)) {
             minimo::g = {};
             scan::entrada fichero(texto);
             minimo::leerDFA(fichero);
             c = compara::de_automata(minimo::g.DFA);
             minimo::g = {};
             return;
           }
           std::string palabra;
           {
             scan::entrada fichero(texto);
             if (!construye::lee_expresion(fichero, palabra)) basic::termina(3);
           }
           if (tulvo::g.first_t == nullptr) tulvo::crea_first_t();
           tulvo::analizar(palabra);
           if (tulvo::g.flag_error != 0) basic::termina(3);
           const std::string expresion = tulvo::g.frase;
           construye::afd d;
           const construye::resultado r =
               construye::subconjuntos(construye::thompson(tulvo::g.raiz), construye::alfabeto(expresion), limite, d);
           tulvo::g.nodos.clear();
           if (r != construye::resultado::HECHO) basic::termina(4);
           c = compara::de_subconjuntos(d);
         }).estado == 0;
}

void comprueba_recorrido(const compara::comparado& a, std::string_view palabra) {
  const compara::recorrido r = compara::recorre(a, palabra);
  if (r.estados.empty() || r.estados.size() > palabra.size() + 1) __builtin_trap();
  for (std::size_t i = 0; i + 1 < r.estados.size(); ++i)
    if (r.estados[i] < 0) __builtin_trap();  // only the last one may be no state
  const std::int32_t ultimo = r.estados.back();
  if (ultimo < -1 || ultimo >= static_cast<std::int32_t>(a.num_estados())) __builtin_trap();
  const bool esperado =
      r.estados.size() == palabra.size() + 1 && ultimo >= 0 && a.final[static_cast<std::size_t>(ultimo)] != 0;
  if (r.acepta != esperado) __builtin_trap();
  basic::salida s;
  compara::escribe_recorrido(r, palabra, s);
  if (s.texto().empty()) __builtin_trap();
}

// The symbols of both sides, in increasing byte order.
std::string simbolos(const compara::comparado& a, const compara::comparado& b) {
  bool hay[256] = {};
  for (unsigned char c : a.simb) hay[c] = true;
  for (unsigned char c : b.simb) hay[c] = true;
  std::string r;
  for (int c = 0; c < 256; ++c)
    if (hay[c]) r += static_cast<char>(c);
  return r;
}

// Tries every word of up to `hasta` symbols, shortest first and in byte
// order within a length, stopping before `palabra` (when given): the two
// sides must agree on each.
void sin_diferencia_antes(const compara::comparado& a, const compara::comparado& b, const std::string& sigma,
                          std::size_t hasta, const std::string* palabra) {
  std::string w;
  for (std::size_t largo = 0; largo <= hasta; ++largo) {
    // The words of this length as numbers in base |sigma|, in order.
    std::size_t cuantas = 1;
    for (std::size_t i = 0; i < largo; ++i) cuantas *= sigma.size();
    for (std::size_t n = 0; n < cuantas; ++n) {
      w.assign(largo, ' ');
      for (std::size_t i = largo, x = n; i-- > 0; x /= sigma.size()) w[i] = sigma[x % sigma.size()];
      if (palabra != nullptr && w == *palabra) return;
      if (compara::recorre(a, w).acepta != compara::recorre(b, w).acepta) __builtin_trap();
    }
  }
}

void comprueba(const compara::comparado& a, const compara::comparado& b) {
  // The pairs visited are at most the product of the sides (and no state).
  if ((a.num_estados() + 1) * (b.num_estados() + 1) > (std::size_t{1} << 18)) return;
  const compara::diferencia ab = compara::compara(a, b), ba = compara::compara(b, a);
  if (ab.equivalentes != ba.equivalentes || ab.pares != ba.pares) __builtin_trap();
  const std::string sigma = simbolos(a, b);
  // How long the words tried may be, for at most about 4096 words.
  std::size_t hasta = 0;
  if (!sigma.empty())
    for (std::size_t palabras = 1, potencia = 1; hasta < 12;) {
      potencia *= sigma.size();
      if (palabras + potencia > 4096) break;
      palabras += potencia;
      ++hasta;
    }
  else
    hasta = 0;
  if (ab.equivalentes) {
    if (!ab.palabra.empty() || !ba.palabra.empty()) __builtin_trap();
    sin_diferencia_antes(a, b, sigma, hasta, nullptr);
    return;
  }
  if (ab.palabra != ba.palabra || ab.acepta == ba.acepta || ab.acepta < 0 || ab.acepta > 1) __builtin_trap();
  const bool en_a = compara::recorre(a, ab.palabra).acepta, en_b = compara::recorre(b, ab.palabra).acepta;
  if (en_a == en_b || en_a != (ab.acepta == 0)) __builtin_trap();
  for (char c : ab.palabra)
    if (sigma.find(c) == std::string::npos) __builtin_trap();
  comprueba_recorrido(a, ab.palabra);
  comprueba_recorrido(b, ab.palabra);
  sin_diferencia_antes(a, b, sigma, std::min(hasta, ab.palabra.size()), &ab.palabra);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 16 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  const std::size_t corte = texto.find('\0');
  const std::string_view uno = texto.substr(0, corte);
  const std::string_view otro = corte == std::string_view::npos ? uno : texto.substr(corte + 1);
  tulvo::g = {};
  compara::comparado a, b;
  if (!lee_lado(uno, a)) return 0;
  // Any word on the first side: --palabra.
  comprueba_recorrido(a, otro.substr(0, 16));
  comprueba(a, a);
  if (!lee_lado(otro, b)) return 0;
  comprueba(a, b);
  return 0;
}
