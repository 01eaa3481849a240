#include "tulvo.h"

#include <array>
#include <cassert>
#include <limits>

#include "scan.h"

namespace tulvo {

using basic::consola;
using sets::cnjini;
using sets::cnjins;
using sets::cnjlib;
using sets::cnjper;

namespace {

// The parser's procedures, run as frames of one machine (see `ejecuta`).
enum class procedimiento : std::uint8_t {
  EXPRESION,
  RESTO_EXPRESION,
  TERMINO,
  RESTO_TERMINO,
  COTERMINO,
  RESTO_COTERMINO,
  FACTOR,
};

// Where a procedure resumes: at its start, or after the first or the
// second call it makes has returned.
enum class paso : std::uint8_t {
  INICIO,
  TRAS_PRIMERA_LLAMADA,
  TRAS_SEGUNDA_LLAMADA,
};

// The stack of active calls. Each call takes one byte (its procedure, its
// step, whether it keeps a value); the one local a procedure keeps across a
// call (expresion/termino the first subtree, resto_cotermino pun_fac) goes
// on a second stack, so that deep nesting costs a few bytes per level.
class pila_de_llamadas {
 public:
  bool vacia() const { return marcos_.empty(); }
  procedimiento proc() const { return static_cast<procedimiento>(marcos_.back() & PROCEDIMIENTO); }
  paso donde() const { return static_cast<paso>((marcos_.back() & PASO) >> 3); }
  enlace valor() const { return valores_.back(); }

  void pon_paso(paso p) {
    marcos_.back() = static_cast<std::uint8_t>((marcos_.back() & ~PASO) | static_cast<std::uint8_t>(p) << 3);
  }
  // The call becomes a call of `p` from its start (a tail call).
  void empieza(procedimiento p) { marcos_.back() = static_cast<std::uint8_t>(p); }
  void guarda(enlace v) {
    marcos_.back() |= CON_VALOR;
    valores_.push_back(v);
  }
  void empuja(procedimiento p) { marcos_.push_back(static_cast<std::uint8_t>(p)); }
  void saca() {
    if ((marcos_.back() & CON_VALOR) != 0) valores_.pop_back();
    marcos_.pop_back();
  }

 private:
  static constexpr std::uint8_t PROCEDIMIENTO = 0x07, PASO = 0x18, CON_VALOR = 0x20;
  std::deque<std::uint8_t> marcos_;  // per call: procedure | step << 3 | CON_VALOR
  std::deque<enlace> valores_;       // the kept values, one per call marked CON_VALOR
};

bool hay_error() { return g.flag_error != 0; }

bool es_letra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Leaves read as nodes without children; nothing writes them.
std::array<nodo, 256> hojas = [] {
  std::array<nodo, 256> h;
  for (std::size_t c = 0; c < h.size(); ++c) h[c].info = static_cast<char>(c);
  return h;
}();

// The frames of the parser's procedures and what the last one gave back.
// Each procedure is one step function, run whenever its frame is on top:
// it either calls another procedure (setting the step it resumes at and
// pushing the callee, whose result it then finds in `resultado_`) or
// returns (popping its own frame). The steps of each procedure, their tests
// of the error flag and their calls of match and gestor_error happen in the
// order of the recursive procedures they stand for; the stack of frames
// only replaces the machine stack, so the nesting depth of an expression is
// limited by memory alone.
class maquina {
 public:
  // Runs procedure `inicial` (with `pun_fac` for resto_cotermino) and every
  // call it makes to completion, and returns its result.
  enlace ejecuta(procedimiento inicial, enlace pun_fac);

 private:
  void devuelve(enlace p) {
    resultado_ = p;
    pila_.saca();
  }
  void llama(paso vuelta, procedimiento p, enlace valor = nullptr) {
    pila_.pon_paso(vuelta);
    pila_.empuja(p);
    if (p == procedimiento::RESTO_COTERMINO) pila_.guarda(valor);
  }
  bool llama_los_dos(procedimiento primero, procedimiento segundo);
  void expresion();
  void resto_expresion();
  void termino();
  void resto_termino();
  void cotermino();
  void resto_cotermino();
  void factor();

  pila_de_llamadas pila_;  // the active calls
  enlace resultado_;       // what the procedure that returned last gave
};

enlace maquina::ejecuta(procedimiento inicial, enlace pun_fac) {
  using enum procedimiento;
  pila_.empuja(inicial);
  if (inicial == RESTO_COTERMINO) pila_.guarda(pun_fac);
  while (!pila_.vacia()) {
    // Every procedure first gives null when an error is recorded.
    if (pila_.donde() == paso::INICIO && hay_error()) {
      devuelve(nullptr);
      continue;
    }
    switch (pila_.proc()) {
      case EXPRESION: expresion(); break;
      case RESTO_EXPRESION: resto_expresion(); break;
      case TERMINO: termino(); break;
      case RESTO_TERMINO: resto_termino(); break;
      case COTERMINO: cotermino(); break;
      case RESTO_COTERMINO: resto_cotermino(); break;
      case FACTOR: factor(); break;
    }
  }
  return resultado_;
}

// The first two steps of a rule "x -> primero segundo": calls primero,
// keeps its tree (then pila_.valor()), calls segundo. True once segundo
// has returned, its tree in resultado_.
bool maquina::llama_los_dos(procedimiento primero, procedimiento segundo) {
  if (pila_.donde() == paso::INICIO) {
    llama(paso::TRAS_PRIMERA_LLAMADA, primero);
    return false;
  }
  if (pila_.donde() == paso::TRAS_PRIMERA_LLAMADA) {
    pila_.guarda(resultado_);
    llama(paso::TRAS_SEGUNDA_LLAMADA, segundo);
    return false;
  }
  return true;
}

// expresion -> termino resto_expresion
void maquina::expresion() {
  if (!llama_los_dos(procedimiento::TERMINO, procedimiento::RESTO_EXPRESION)) return;
  enlace resto = resultado_;
  if (hay_error()) {
    devuelve(nullptr);
  } else if (resto == nullptr) {
    devuelve(pila_.valor());
  } else {
    resto->izq = pila_.valor();  // the alternation node waits for its left side
    devuelve(resto);
  }
}

// resto_expresion -> "|" expresion | nothing
void maquina::resto_expresion() {
  if (pila_.donde() != paso::INICIO) {
    devuelve(hay_error() ? nullptr : nuevo_nodo('|', nullptr, resultado_));
    return;
  }
  if (g.lookahead != OR) {
    devuelve(nullptr);
    return;
  }
  match(OR);
  llama(paso::TRAS_PRIMERA_LLAMADA, procedimiento::EXPRESION);
}

// termino -> cotermino resto_termino
void maquina::termino() {
  if (!llama_los_dos(procedimiento::COTERMINO, procedimiento::RESTO_TERMINO)) return;
  if (hay_error())
    devuelve(nullptr);
  else
    devuelve(resultado_ == nullptr ? pila_.valor() : nuevo_nodo('.', pila_.valor(), resultado_));
}

// resto_termino -> termino | nothing
void maquina::resto_termino() {
  if (cnjper(*g.first_t, g.lookahead) == 0) {
    devuelve(nullptr);
    return;
  }
  pila_.empieza(procedimiento::TERMINO);  // its result is termino's: the frame becomes termino's
}

// cotermino -> factor resto_cotermino
void maquina::cotermino() {
  using enum procedimiento;
  using enum paso;
  if (pila_.donde() == INICIO)
    llama(TRAS_PRIMERA_LLAMADA, FACTOR);
  else if (pila_.donde() == TRAS_PRIMERA_LLAMADA)
    llama(TRAS_SEGUNDA_LLAMADA, RESTO_COTERMINO, resultado_);
  else
    devuelve(hay_error() ? nullptr : resultado_);
}

// resto_cotermino -> "*" resto_cotermino | nothing
void maquina::resto_cotermino() {
  if (pila_.donde() != paso::INICIO) {
    devuelve(nuevo_nodo('*', resultado_, nullptr));
    return;
  }
  if (g.lookahead != ASTERISCO) {
    devuelve(pila_.valor());
    return;
  }
  match(ASTERISCO);
  if (hay_error()) {  // the character after the star is unrecognised
    devuelve(nullptr);
    return;
  }
  llama(paso::TRAS_PRIMERA_LLAMADA, procedimiento::RESTO_COTERMINO, pila_.valor());
}

// factor -> "(" expresion ")" | letter | "&"
void maquina::factor() {
  if (pila_.donde() == paso::TRAS_PRIMERA_LLAMADA) {
    enlace dentro = resultado_;
    match(PAREN_CERRAR);
    devuelve(dentro);  // no node stands for the parentheses
    return;
  }
  switch (g.lookahead) {
    case PAREN_ABRIR:
      match(PAREN_ABRIR);
      llama(paso::TRAS_PRIMERA_LLAMADA, procedimiento::EXPRESION);
      return;
    case ID:
      match(ID);
      // The match has moved on: the letter is the character before ip.
      devuelve(hay_error() ? nullptr : hoja(g.frase[g.ip - 2]));
      return;
    case EXP_VACIA:
      match(EXP_VACIA);
      devuelve(hay_error() ? nullptr : hoja('&'));
      return;
    case OR:
    case ASTERISCO:
    case PAREN_CERRAR:
    case END_OF_LINE:
    case UNKNOWN:
      gestor_error();
      devuelve(nullptr);
      return;
  }
}

enlace ejecuta(procedimiento inicial, enlace pun_fac) { return maquina().ejecuta(inicial, pun_fac); }

// Writes i levels of indentation, three spaces each.
void sangra(basic::salida& s, int i) {
  static constexpr std::string_view blancos =
      "                                                                "
      "                                                                "
      "                                                                ";  // 64 levels
  for (; i > 64; i -= 64) s.escribe(blancos);
  if (i > 0) s.escribe(blancos.substr(0, static_cast<std::size_t>(i) * 3));
}

}  // namespace

nodo* enlace::operator->() const {
  assert(valor != 0);
  return valor < 256 ? &hojas[valor] : &g.nodos[valor - 256];
}

enlace nuevo_nodo(char info, enlace izq, enlace der) {
  g.nodos.push_back({info, izq, der});
  return enlace{static_cast<std::uint32_t>(g.nodos.size() - 1 + 256)};
}

enlace expresion() { return ejecuta(procedimiento::EXPRESION, nullptr); }
enlace resto_expresion() { return ejecuta(procedimiento::RESTO_EXPRESION, nullptr); }
enlace termino() { return ejecuta(procedimiento::TERMINO, nullptr); }
enlace resto_termino() { return ejecuta(procedimiento::RESTO_TERMINO, nullptr); }
enlace cotermino() { return ejecuta(procedimiento::COTERMINO, nullptr); }
enlace resto_cotermino(enlace pun_fac) { return ejecuta(procedimiento::RESTO_COTERMINO, pun_fac); }
enlace factor() { return ejecuta(procedimiento::FACTOR, nullptr); }

void crea_first_t() {
  g.first_t = cnjini(6);
  if (g.first_t == nullptr) basic::memory_error();
  cnjins(*g.first_t, PAREN_ABRIR);
  cnjins(*g.first_t, ID);
  cnjins(*g.first_t, EXP_VACIA);
}

void gestor_error() {
  if (g.flag_error == 0) g.flag_error = static_cast<std::int32_t>(g.ip);
}

tokens get_token() {
  ++g.ip;
  if (hay_error()) return UNKNOWN;
  // Without an error the scan never passes the end of the text: only a
  // matched token moves it on, and END_OF_LINE is never matched.
  assert(g.ip <= g.frase.size() + 1);
  const auto c = static_cast<unsigned char>(g.frase[g.ip - 1]);  // frase[size()] is its NUL
  switch (c) {
    case '\0': return END_OF_LINE;
    case '&': return EXP_VACIA;
    case '(': return PAREN_ABRIR;
    case ')': return PAREN_CERRAR;
    case '*': return ASTERISCO;
    case '|': return OR;
    default: break;
  }
  if (es_letra(c)) return ID;
  gestor_error();
  return UNKNOWN;
}

void match(tokens tok) {
  if (g.lookahead == tok)
    g.lookahead = get_token();
  else
    gestor_error();
}

void analizar(std::string_view frase) {
  frase = frase.substr(0, frase.find('\0'));
  // Positions run up to the end of the text, one past its last character,
  // and must fit flag_error. Analysing a word that long would take tens of
  // gigabytes of nodes and frames, so it is refused as memory exhaustion.
  if (frase.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) basic::memory_error();
  std::string texto(frase);  // frase may be g.frase itself
  g.frase = std::move(texto);
  g.nodos.clear();  // the previous expression's tree has been reported

  g.raiz = nullptr;
  g.flag_error = 0;
  g.ip = 0;  // just before the first character
  g.lookahead = get_token();
  g.raiz = expresion();
  // The whole text must have been consumed; after a complete expresion only
  // a ")" without its "(" can be left.
  if (!hay_error() && g.lookahead != END_OF_LINE) gestor_error();
}

void ver_arbol(enlace p, int i) {
  // Right subtree, node, left subtree, with the pending nodes on a stack
  // (a deque: it grows without copying, a long chain costs 8 bytes a node).
  struct pendiente {
    enlace p;        // printed once its right subtree is
    std::int32_t i;  // its depth
  };
  std::deque<pendiente> pila;
  basic::salida& s = consola();
  while (true) {
    for (; p != nullptr; p = p->der, ++i) pila.push_back({p, i});
    if (pila.empty()) return;
    const pendiente arriba = pila.back();
    pila.pop_back();
    sangra(s, arriba.i);
    const char linea[] = {arriba.p->info, '\n'};
    s.escribe(std::string_view(linea, sizeof linea));
    p = arriba.p->izq;
    i = arriba.i + 1;
  }
}

void informa() {
  basic::salida& s = consola();
  s.imprime("\n\n%30s\n\n", g.frase.c_str());
  // clang-format off
  if (g.flag_error != 0)
    s.imprime("\tError en la posici\xA2" "n %d", static_cast<int>(g.flag_error));
  else
    ver_arbol(g.raiz, 2);
  // clang-format on
  s.escribe("---------------------------------");
}

namespace {

// The text of --help.
// clang-format off
constexpr std::string_view ayuda =
    "Modo de uso: tulvo <fichero.IN>\n"
    "Analiza cada expresi\xA2" "n regular del fichero y dibuja su \xA0" "rbol sint\xA0" "ctico\n"
    "tumbado, o la posici\xA2" "n de su primer error; tras cada una espera una tecla.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Fichero: palabras de cualquier longitud separadas por blancos, con las\n"
    "letras A-Z a-z y los operadores | * ( ) y & (la expresi\xA2" "n vac\xA1" "a).\n"
    "\n"
    "Texto: el fichero puede estar en UTF-8 o en c\xA2" "digo 437. La consola recibe\n"
    "UTF-8 en un terminal UTF-8 y c\xA2" "digo 437 con CR LF en otro caso;\n"
    "ANALISIS_CONSOLA=utf8 o ANALISIS_CONSOLA=cp437 fija una de las dos formas.\n"
    "\n"
    "Estado de salida: 0 si termina, 254 si el fichero no se puede abrir.\n"
    "Manual: man tulvo\n";
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "tulvo", ayuda)) return 0;
  basic::salida& s = consola();

  // Arguments: exactly one, the file of expressions.
  if (argc != 2) {
    s.escribe("Modo de uso: TULVO <fichero.IN>\n");
    return 0;
  }

  // The input, read whole under the text conventions.
  scan::entrada fichero;
  if (!scan::entrada::abre(argv[1], fichero)) basic::error_fichero(argv[1]);

  // The kinds that can begin a termino.
  crea_first_t();

  // One cycle per word: analyse, print, pause.
  std::string palabra;
  while (scan::fscanf<"%s">(fichero, palabra) != -1) {
    analizar(palabra);
    informa();
    basic::pulsa();
  }

  cnjlib(g.first_t);
  return 0;
}

}  // namespace tulvo
