#include "gomix.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string_view>

namespace gomix {

using basic::consola;
using sets::cnjini;
using sets::cnjins;
using sets::cnjper;
using sets::cnjuni;
using sets::cnjvac;

namespace {

// The reader's messages.
constexpr std::string_view numero_simbolos =
    "N\xA3" "mero de s\xA1" "mbolos leidos no coincide con los esperados";
constexpr std::string_view no_terminal_izquierda =
    "Le\xA1" "do un s\xA1" "mbolo distinto de los no terminales en la izquierda de una regla";
constexpr std::string_view simbolo_desconocido = "Le\xA1" "do un s\xA1" "mbolo desconocido";
constexpr std::string_view fin_inesperado = "Fin de fichero inesperado";

// Appends character c as the next symbol, remembering its first declaration.
void declara(std::string& alfa, char c) {
  if (alfa.size() == max_simbolos) basic::memory_error();
  simbolo& primero = g.primer_simbolo[static_cast<unsigned char>(c)];
  if (primero < 0) primero = static_cast<simbolo>(alfa.size());
  alfa.push_back(c);
}

bool es_terminal(simbolo s) { return static_cast<std::uint32_t>(s) < g.num_term; }

// The position of a symbol that a rule names (always a first declaration).
std::uint32_t posicion_de(simbolo s) {
  return g.posicion[static_cast<unsigned char>(g.alfabeto[static_cast<std::uint32_t>(s)])];
}

// The alternatives of the nonterminal at position nt (none without a rule line).
std::span<const alternativa> alternativas_de(std::uint32_t nt) {
  const regla* r = g.gram[g.no_terminales_vivos[nt]].get();
  if (r == nullptr) return {};
  return r->alternativas;
}

// The character of the live terminal at position t.
char letra_terminal(std::uint32_t t) { return g.alfabeto[static_cast<std::uint32_t>(g.terminales_vivos[t])]; }

// A new empty set for num_ele elements (at least one), or memory_error.
sets::set_ptr crea(std::uint32_t num_ele) {
  sets::set_ptr cj = cnjini(std::max<std::uint32_t>(num_ele, 1));
  if (cj == nullptr) basic::memory_error();
  return cj;
}

}  // namespace

simbolo sim_to_num(char letra) { return g.primer_simbolo[static_cast<unsigned char>(letra)]; }

std::unique_ptr<regla> copia_buff(std::span<const simbolo> buf, std::uint32_t nalt, std::size_t nsim) noexcept try {
  auto r = std::make_unique<regla>();
  r->simbolos.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(nsim));
  r->alternativas.reserve(nalt);
  const simbolo* p = r->simbolos.data();
  for (std::uint32_t k = 0; k < nalt; ++k) {
    const simbolo* inicio = p;
    while (*p != -1) ++p;
    ++p;  // the -1 belongs to its alternative
    r->alternativas.emplace_back(inicio, p);
  }
  assert(p == r->simbolos.data() + nsim);
  return r;
} catch (const std::bad_alloc&) {
  return nullptr;
}

// grammar      -> count terminal_line nonterminal_line rule_line*
// terminal_line, nonterminal_line -> (blanks? symbol)* blanks? newline+
// rule_line    -> blanks? nonterminal blanks? "->" alternatives
// alternatives -> alternative ("|" ("|" | newline)* alternative)* (newline ("|" | newline)*)?
// alternative  -> blanks? (symbol blanks?)+
//
// The scans decide everything, and the end of the input is checked
// wherever a symbol is due: a scan that meets it reads nothing, so without
// the checks a rule would go on forever with a stale character.
std::vector<std::unique_ptr<regla>> LeeGram(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term,
                                            std::uint32_t& n_no_term, std::string& alfa) {
  std::string basura;  // the run a discarding scan consumed; only its first character matters
  char c = 0;          // the character just read

  g.primer_simbolo = sin_declarar();
  alfa.clear();
  n_simb = n_term = n_no_term = 0;

  // The count, and all white space after it. A count that did not fit in
  // 32 bits matches no number of symbols read.
  scan::fscanf<"%u\n">(fd, n_simb);
  const bool cuenta_desbordada = fd.desbordado();
  if (n_simb == 0) basic::memory_error();  // an alphabet of no symbols cannot be had

  // The terminal line: the count is tested before the newline, so a full
  // line leaves the rest of itself unread. The alphabet grows as symbols
  // come; the count is only believed once the file has shown them.
  scan::fscanf<"%[ \t]">(fd, basura);
  std::uint32_t i = 0;
  while (i < n_simb) {
    int r = scan::fscanf<"%[\n]">(fd, basura);
    if (r == 1) break;
    if (r < 0) basic::error(numero_simbolos);
    scan::fscanf<"%c%[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  n_term = i;

  // The nonterminal line: here the newline is tested first, so the line end
  // is consumed even when the count has just been reached.
  scan::fscanf<"%[ \t]">(fd, basura);
  while (true) {
    int r = scan::fscanf<"%[\n]">(fd, basura);
    if (r == 1 || i >= n_simb) break;
    if (r < 0) basic::error(numero_simbolos);
    scan::fscanf<"%c%[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  if (cuenta_desbordada || i != n_simb) basic::error(numero_simbolos);

  n_no_term = n_simb - n_term;
  if (n_no_term == 0) basic::memory_error();  // a rule table of no entries cannot be had
  std::vector<std::unique_ptr<regla>> gram(n_no_term);
  std::vector<simbolo> buf;  // the rule being read: symbol numbers, and -1 after each alternative

  for (std::uint32_t linea = 0; linea < n_no_term; ++linea) {
    // The left side.
    scan::fscanf<"%[ \t]%c">(fd, basura, c);
    if (fd.eof()) basic::error(fin_inesperado);
    const simbolo nt = sim_to_num(c);
    if (nt < 0 || static_cast<std::uint32_t>(nt) < n_term || static_cast<std::uint32_t>(nt) >= n_simb)
      basic::error(no_terminal_izquierda);

    // The arrow; whatever stands there instead is not reported.
    scan::fscanf<"%[ \t]->">(fd, basura);

    buf.clear();
    std::uint32_t nalt = 0;
    do {
      scan::fscanf<"%[ \t]">(fd, basura);
      do {
        if (scan::fscanf<"%c%[ \t]">(fd, c, basura) < 0) basic::error(fin_inesperado);
        if (static_cast<unsigned char>(c) == epsilon) continue;
        const simbolo s = sim_to_num(c);
        if (s < 0 || static_cast<std::uint32_t>(s) >= n_simb) basic::error(simbolo_desconocido);
        buf.push_back(s);
      } while (scan::fscanf<"%[|\n]">(fd, basura) == 0);
      // The run of bars and newlines (or the end of the input) closes the
      // alternative; a bar first means another one follows.
      buf.push_back(-1);
      ++nalt;
    } while (!basura.empty() && basura[0] == '|');

    std::unique_ptr<regla> r = copia_buff(buf, nalt, buf.size());
    if (r == nullptr) basic::memory_error();
    gram[static_cast<std::uint32_t>(nt) - n_term] = std::move(r);  // replaces an earlier line for nt
  }
  return gram;
}

void inicializar() {
  // The live symbols: the first declaration of every character that has
  // one, in symbol order, and index 0, the start symbol.
  std::vector<simbolo> primeras;
  for (simbolo s : g.primer_simbolo)
    if (s >= 0) primeras.push_back(s);
  std::sort(primeras.begin(), primeras.end());
  g.terminales_vivos.clear();
  g.no_terminales_vivos.clear();
  const bool inicial_viva = std::binary_search(primeras.begin(), primeras.end(), static_cast<simbolo>(g.num_term));
  if (g.num_no_term > 0 && !inicial_viva) g.no_terminales_vivos.push_back(0);
  for (simbolo s : primeras) {
    std::uint32_t& pos = g.posicion[static_cast<unsigned char>(g.alfabeto[static_cast<std::uint32_t>(s)])];
    if (es_terminal(s)) {
      pos = static_cast<std::uint32_t>(g.terminales_vivos.size());
      g.terminales_vivos.push_back(s);
    } else {
      pos = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
      g.no_terminales_vivos.push_back(static_cast<std::uint32_t>(s) - g.num_term);
    }
  }
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  assert(num_nt <= 256);

  g.anulables = crea(num_nt);
  cnjvac(*g.anulables);
  g.primeros.clear();
  g.primeros.resize(num_nt);
  g.pri_def.assign(num_nt, 0);
  g.visitados = crea(num_nt);
  g.siguientes.clear();
  g.siguientes_nt.clear();
  g.siguientes.reserve(num_nt);
  g.siguientes_nt.reserve(num_nt);
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) {
    g.siguientes.push_back(crea(num_t + 1));  // used without emptying: a new set is empty
    g.siguientes_nt.push_back(crea(num_nt));
  }
}

boolean es_anulable_alt(alternativa sim) {
  for (simbolo s : sim) {
    if (s == -1) return TRUE;
    if (es_terminal(s) || cnjper(*g.anulables, posicion_de(s)) == 0) return FALSE;
  }
  return TRUE;
}

boolean es_anulable_nt(std::uint32_t nt) {
  for (alternativa alt : alternativas_de(nt))
    if (es_anulable_alt(alt) == TRUE) return TRUE;
  return FALSE;
}

// Sweeps from the last nonterminal down until one adds nothing; an
// insertion is seen at once by the lower positions of the same sweep.
void busca_anulables() {
  bool cambiando;
  do {
    cambiando = false;
    for (auto nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size()); nt-- > 0;) {
      if (cnjper(*g.anulables, nt) == 0 && es_anulable_nt(nt) == TRUE) {
        cnjins(*g.anulables, nt);
        cambiando = true;
      }
    }
  } while (cambiando);
}

// Every terminal that can begin the rest of the alternative: the walk goes
// on past nullable nonterminals only. A nonterminal already entered in this
// walk is not entered again; its first entry adds to the same accumulator.
void busca_primeros_alt(alternativa sim) {
  for (simbolo s : sim) {
    if (s == -1) return;  // ε is not recorded in FIRST sets
    if (es_terminal(s)) {
      cnjins(*g.cnj_pri, posicion_de(s));
      return;
    }
    const std::uint32_t x = posicion_de(s);
    // Depth: x enters visitados before any deeper call, so at most one
    // entry per live nonterminal (256) is ever open at once.
    if (cnjper(*g.visitados, x) == 0) busca_primeros_nt(x);
    if (cnjper(*g.anulables, x) == 0) return;
  }
}

void busca_primeros_nt(std::uint32_t nt) {
  cnjins(*g.visitados, nt);
  if (g.pri_def[nt] == 1) {  // a finished set stands for everything below it
    cnjuni(*g.cnj_pri, *g.primeros[nt]);
    return;
  }
  for (alternativa alt : alternativas_de(nt)) busca_primeros_alt(alt);
}

// One pass per nonterminal, the last first, so that the finished sets of
// higher positions cut the passes of lower ones short. The accumulator of a
// pass becomes the nonterminal's FIRST set itself.
void busca_primeros() {
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  for (auto nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size()); nt-- > 0;) {
    g.cnj_pri = crea(num_t);
    cnjvac(*g.cnj_pri);
    cnjvac(*g.visitados);
    busca_primeros_nt(nt);
    g.primeros[nt] = std::move(g.cnj_pri);
    g.pri_def[nt] = 1;
  }
}

// For every nonterminal B in an alternative of nt: FOLLOW of B receives
// FIRST of what comes after it, and B inherits FOLLOW of nt when that is
// nullable. FIRST of every suffix is built in one sweep from the end of the
// alternative: with every FIRST set final, FIRST of B β is FIRST(B), joined
// with FIRST(β) when B is nullable.
void recoger_siguientes(std::uint32_t nt) {
  for (alternativa alt : alternativas_de(nt)) {
    cnjvac(*g.cnj_pri);  // FIRST of the suffix after the current position
    bool anulable = true; // ...and whether that suffix derives ε
    for (std::size_t p = alt.size() - 1; p-- > 0;) {  // alt.back() is the -1
      const simbolo s = alt[p];
      if (es_terminal(s)) {
        cnjvac(*g.cnj_pri);
        cnjins(*g.cnj_pri, posicion_de(s));
        anulable = false;
        continue;
      }
      const std::uint32_t b = posicion_de(s);
      cnjuni(*g.siguientes[b], *g.cnj_pri);
      if (anulable) cnjins(*g.siguientes_nt[b], nt);
      if (cnjper(*g.anulables, b) == 0) {
        cnjvac(*g.cnj_pri);
        anulable = false;
      }
      cnjuni(*g.cnj_pri, *g.primeros[b]);
    }
  }
}

// Takes in, depth first, the FOLLOW sets of everything nt inherits from. A
// nonterminal whose turn has passed inherits nothing any more, and so
// stands for its finished set.
void completar(std::uint32_t nt) {
  if (cnjper(*g.visitados, nt) == 1) return;
  cnjins(*g.visitados, nt);
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  for (std::uint32_t i = 0; i < num_nt; ++i) {
    if (i == nt || cnjper(*g.siguientes_nt[nt], i) == 0) continue;
    completar(i);  // depth: each call enters a new member of visitados, 256 at most
    cnjuni(*g.siguientes[nt], *g.siguientes[i]);
  }
}

void busca_siguientes() {
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  g.cnj_pri = crea(num_t);  // the FIRST sets in primeros stay as they are

  // Collection.
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) recoger_siguientes(nt);

  // The end marker: the start symbol (always position 0) is the only one
  // that receives it directly.
  if (num_nt > 0) cnjins(*g.siguientes[0], num_t);

  // Completion, one turn per nonterminal; a finished one inherits nothing more.
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) {
    cnjvac(*g.visitados);
    completar(nt);
    cnjvac(*g.siguientes_nt[nt]);
  }
}

// ⏎First(X) = { a b ε }⇥⇥Follow(X) = { a $ }, per declared nonterminal.
// Elements follow the terminal order; a repeat that is not live has empty sets.
void imprimir() {
  basic::salida& s = consola();
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  std::uint32_t k = 0;  // position of the next live nonterminal
  for (std::uint32_t nt = 0; nt < g.num_no_term; ++nt) {
    const char letra = g.alfabeto[g.num_term + nt];
    const bool vivo = k < g.no_terminales_vivos.size() && g.no_terminales_vivos[k] == nt;
    s.imprime("\nFirst(%c) = { ", letra);
    if (vivo) {
      for (std::uint32_t t = 0; t < num_t; ++t)
        if (cnjper(*g.primeros[k], t) == 1) s.imprime("%c ", letra_terminal(t));
      if (cnjper(*g.anulables, k) == 1) s.escribe("\xEE ");
    }
    s.escribe("}");
    s.imprime("\t\tFollow(%c) = { ", letra);
    if (vivo) {
      for (std::uint32_t t = 0; t <= num_t; ++t)
        if (cnjper(*g.siguientes[k], t) == 1)
          s.imprime("%c ", t == num_t ? '$' : letra_terminal(t));
      ++k;
    }
    s.escribe("}");
  }
}

void calcula_e_imprime() {
  // Nullable and FIRST sets, then FOLLOW sets, then the report.
  inicializar();
  busca_anulables();
  busca_primeros();
  busca_siguientes();
  imprimir();
}

namespace {

// The text of --help.
constexpr std::string_view ayuda =
    "Modo de uso: gomix <fichero.GRA>\n"
    "Escribe los conjuntos First y Follow de cada no terminal de la gram\xA0" "tica.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Fichero .GRA: n\xA3" "mero de s\xA1" "mbolos (terminales y no terminales), l\xA1" "nea de\n"
    "terminales, l\xA1" "nea de no terminales, una regla por no terminal: X -> + T X | \xEE" "\n"
    "\n"
    "Texto: UTF-8 en un terminal UTF-8, c\xA2" "digo 437 con CR LF en otro caso;\n"
    "ANALISIS_CONSOLA=utf8 o ANALISIS_CONSOLA=cp437 fija una de las dos formas.\n"
    "\n"
    "Estado de salida: 0 si termina, 254 si el fichero no se puede abrir,\n"
    "255 si la gram\xA0" "tica es err\xA2" "nea o falta memoria.\n"
    "Manual: man gomix\n";

}  // namespace

int main(int argc, char** argv) {
  g = {};
  if (basic::ayuda_o_version(argc, argv, "gomix", ayuda)) return 0;

  // Arguments: exactly one, the grammar file.
  if (argc != 2) {
    consola().escribe("Modo de uso: gomix <fichero.GRA>\n");
    return 0;
  }

  // The input, read whole under the text conventions.
  scan::entrada fichero;
  if (!scan::entrada::abre(argv[1], fichero)) basic::error_fichero(argv[1]);

  // The grammar.
  g.gram = LeeGram(fichero, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);

  calcula_e_imprime();
  return 0;
}

}  // namespace gomix
