// gomix: reading a .GRA grammar into the tables (LeeGram).
#include "gomix.h"

#include "lectura_llana.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <new>
#include <string>
#include <string_view>

namespace gomix {

namespace {

// The reader's messages.
// clang-format off
constexpr std::string_view numero_simbolos =
    "N\xA3" "mero de s\xA1" "mbolos leidos no coincide con los esperados";
constexpr std::string_view no_terminal_izquierda =
    "Le\xA1" "do un s\xA1" "mbolo distinto de los no terminales en la izquierda de una regla";
constexpr std::string_view simbolo_desconocido = "Le\xA1" "do un s\xA1" "mbolo desconocido";
// clang-format on
constexpr std::string_view fin_inesperado = "Fin de fichero inesperado";

// Appends character c as the next symbol, remembering its first declaration.
void declara(std::string& alfa, char c) {
  if (alfa.size() == max_simbolos) basic::memory_error();
  simbolo& primero = g.primer_simbolo[static_cast<unsigned char>(c)];
  if (primero < 0) primero = static_cast<simbolo>(alfa.size());
  alfa.push_back(c);
}

// The notes on standard error that say where a grammar went wrong and why,
// each written just before the message that stdout keeps.
// clang-format off
constexpr std::string_view se_escribe_epsilon = "una alternativa vac\xA1" "a se escribe \xEE";
// clang-format on

std::string numero(std::uint64_t n) { return std::to_string(n); }

// The count against the symbols that the two declaration lines hold, at
// the count itself (the first byte that is not white space).
[[noreturn]] void falla_cuenta(const scan::entrada& fd, std::uint32_t cuenta, bool desbordada, std::uint32_t leidos,
                               bool al_final) {
  const std::string_view t = fd.texto();
  std::size_t donde = t.find_first_not_of(" \t\n\v\f\r");
  if (donde == std::string_view::npos) donde = t.size();
  // clang-format off
  std::string que = desbordada ? std::string("la cuenta de s\xA1" "mbolos no cabe en 32 bits")
                               : "la cuenta anuncia " + numero(cuenta) + (cuenta == 1 ? " s\xA1mbolo" : " s\xA1" "mbolos");
  que += " y las l\xA1" "neas de terminales y no terminales tienen " + numero(leidos);
  if (al_final) que += " antes del fin del fichero";
  // clang-format on
  scan::avisa(fd, donde, que);
  basic::error(numero_simbolos);
}

// The left side of a rule line, at the character read there.
[[noreturn]] void falla_izquierda(const scan::entrada& fd, char c, simbolo s) {
  // clang-format off
  std::string que = "se esperaba un no terminal a la izquierda de una regla y se encontr\xA2" " " +
                    scan::muestra(static_cast<unsigned char>(c));
  if (c != '\n') que += s < 0 ? ", que no est\xA0" " declarado" : ", que es un terminal";
  // clang-format on
  scan::avisa(fd, fd.posicion() - 1, que);
  basic::error(no_terminal_izquierda);
}

// The input ends where a rule line is due, at the end of the text.
[[noreturn]] void falla_sin_reglas(const scan::entrada& fd, std::uint32_t esperadas, std::uint32_t leidas) {
  // clang-format off
  scan::avisa(fd, fd.tamano(),
              "se esperaban " + numero(esperadas) + " l\xA1" "neas de reglas, una por no terminal, y el fichero acaba tras " +
                  numero(leidas));
  // clang-format on
  basic::error(fin_inesperado);
}

// The input ends in an alternative of the rule of `izquierda`; `tras_barra`
// when a bar came last.
[[noreturn]] void falla_en_regla(const scan::entrada& fd, char izquierda, bool tras_barra) {
  // clang-format off
  std::string que = "el fichero acaba en la regla de " + scan::muestra(static_cast<unsigned char>(izquierda));
  que += tras_barra ? std::string(" tras \xAE|\xAF; ") += se_escribe_epsilon : std::string("; se esperaba un s\xA1" "mbolo");
  // clang-format on
  scan::avisa(fd, fd.tamano(), que);
  basic::error(fin_inesperado);
}

// A character of an alternative that is no declared symbol, at byte
// `donde`; `en_otra_linea` when the alternative follows a bar that ended
// the line before.
[[noreturn]] void falla_simbolo(const scan::entrada& fd, std::size_t donde, char c, char izquierda,
                                bool en_otra_linea) {
  const std::string regla = " en la regla de " + scan::muestra(static_cast<unsigned char>(izquierda));
  std::string que;
  // clang-format off
  if (c == '|' || c == '\n') {
    que = "alternativa vac\xA1" "a" + regla + ": se esperaba un s\xA1" "mbolo y se encontr\xA2" " " +
          scan::muestra(static_cast<unsigned char>(c)) + "; ";
    que += se_escribe_epsilon;
  } else {
    que = "s\xA1" "mbolo desconocido " + scan::muestra(static_cast<unsigned char>(c)) + regla +
          ": se esperaba un terminal o un no terminal declarado";
    if (en_otra_linea) {
      que += "; la l\xA1" "nea anterior acaba en \xAE|\xAF, as\xA1" " que la regla sigue en esta, y ";
      que += se_escribe_epsilon;
    }
  }
  // clang-format on
  scan::avisa(fd, donde, que);
  basic::error(simbolo_desconocido);
}
}  // namespace

simbolo sim_to_num(char letra) { return g.primer_simbolo[static_cast<unsigned char>(letra)]; }

std::unique_ptr<regla> copia_buff(std::string& buf, [[maybe_unused]] std::uint32_t nalt,
                                  [[maybe_unused]] std::size_t nsim) noexcept try {
  assert(buf.size() == nsim && static_cast<std::size_t>(std::count(buf.begin(), buf.end(), fin_alternativa)) == nalt);
  auto r = std::make_unique<regla>();
  r->simbolos = std::move(buf);
  buf = std::string();
  return r;
} catch (const std::bad_alloc&) {
  return nullptr;
}

namespace {

using lectura_gra::final_llano;

// True where the run that ends just before byte `fin` of t passed over a
// line end: the rule then goes on on a later line.
bool tras_salto(std::string_view t, std::size_t fin) {
  const std::size_t linea_fin = t.rfind('\n', fin == 0 ? 0 : fin - 1);
  return linea_fin != std::string_view::npos && fin > 0 && t.find_first_not_of("|\n", linea_fin) >= fin;
}

// rule_line -> blanks? nonterminal blanks? "->"
// The head of rule line number `linea` by the scans: the left side's
// nonterminal, its character in `izquierda`.
simbolo cabeza_exacta(scan::entrada& fd, std::uint32_t linea, std::uint32_t n_term, std::uint32_t n_simb,
                      std::uint32_t n_no_term, char& izquierda) {
  std::string basura;  // the first character of the run a discarding scan consumed
  char c = 0;          // the character just read
  scan::fscanf<"%1[ \t]%*[ \t]%c">(fd, basura, c);
  if (fd.eof()) falla_sin_reglas(fd, n_no_term, linea);
  const simbolo nt = sim_to_num(c);
  if (nt < 0 || static_cast<std::uint32_t>(nt) < n_term || static_cast<std::uint32_t>(nt) >= n_simb)
    falla_izquierda(fd, c, nt);
  izquierda = c;
  // The arrow; whatever stands there instead is not reported.
  scan::fscanf<"%1[ \t]%*[ \t]->">(fd, basura);
  return nt;
}

// alternative -> blanks? (symbol blanks?)+
// One alternative by the scans, from its start: its symbols appended to
// buf, then its terminator, and counted in nalt. True when a bar began
// the run that ends it, so that another alternative follows.
bool alternativa_exacta(scan::entrada& fd, std::string& buf, std::uint32_t& nalt, std::uint32_t n_simb,
                        char izquierda) {
  // Just past the run of the bar before it, when it is not the first:
  // where that run ended a line, the rule goes on on a later one.
  const std::size_t inicio = fd.posicion();
  std::string basura;  // the first character of the run a discarding scan consumed
  char c = 0;          // the character just read
  scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
  do {
    const std::size_t donde = fd.posicion();
    if (scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura) < 0) falla_en_regla(fd, izquierda, nalt > 0);
    if (static_cast<unsigned char>(c) == epsilon) continue;
    const simbolo s = sim_to_num(c);
    if (s < 0 || static_cast<std::uint32_t>(s) >= n_simb)
      falla_simbolo(fd, donde, c, izquierda, nalt > 0 && tras_salto(fd.texto(), inicio));
    buf.push_back(c);  // the character stands for its first declaration, s
  } while (scan::fscanf<"%1[|\n]%*[|\n]">(fd, basura) == 0);
  // The run of bars and newlines (or the end of the input) closes the
  // alternative; a bar first means another one follows.
  buf.push_back(fin_alternativa);
  ++nalt;
  return !basura.empty() && basura[0] == '|';
}

// Runs a step of the direct parse on a copy of the reading position, and
// gives the position back: the scans go on from where the step stopped.
template <typename paso_directo>
auto en_directa(scan::entrada& fd, paso_directo&& paso) {
  scan::entrada::cursor k = fd.toma_cursor();
  auto r = paso(k);
  fd.deja_cursor(k);
  return r;
}

// The count and the two declaration lines, into alfa and n_simb and
// n_term: one seam of the grammar, checked against the count as a whole.
void lee_declaraciones(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term, std::string& alfa, bool llana) {
  std::string basura;  // the first character of the run a discarding scan consumed
  char c = 0;          // the character just read

  // The count, and all white space after it. A count that did not fit in
  // 32 bits matches no number of symbols read.
  scan::fscanf<"%u\n">(fd, n_simb);
  const bool cuenta_desbordada = fd.desbordado();
  if (n_simb == 0) basic::memory_error();  // an alphabet of no symbols cannot be had
  // The declarations cannot hold more symbols than the text has bytes left:
  // the alphabet has its room at once, and never more than that.
  alfa.reserve(std::min<std::size_t>(n_simb, fd.tamano() - fd.posicion()));

  // The terminal line: the count is tested before the newline, so a full
  // line leaves the rest of itself unread. The alphabet grows as symbols
  // come; the count is only believed once the file has shown them.
  scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
  std::uint32_t i = 0;
  auto declaraciones = [&](scan::entrada::cursor& k) {
    k.p = lectura_gra::declaraciones_llanas(k.p, k.fin, i, n_simb, alfa, g.primer_simbolo);
    return 0;
  };
  if (llana) en_directa(fd, declaraciones);
  while (i < n_simb) {
    int r = scan::fscanf<"%1[\n]%*[\n]">(fd, basura);
    if (r == 1) break;
    if (r < 0) falla_cuenta(fd, n_simb, cuenta_desbordada, i, true);
    scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  n_term = i;

  // The nonterminal line: here the newline is tested first, so the line end
  // is consumed even when the count has just been reached.
  scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
  if (llana) en_directa(fd, declaraciones);
  while (true) {
    int r = scan::fscanf<"%1[\n]%*[\n]">(fd, basura);
    if (r == 1 || i >= n_simb) break;
    if (r < 0) falla_cuenta(fd, n_simb, cuenta_desbordada, i, true);
    scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  if (cuenta_desbordada || i != n_simb) falla_cuenta(fd, n_simb, cuenta_desbordada, i, false);
}

// The alternatives of the rule in r, its head read: the direct parse takes
// them while it can, the exact scans each one that it cannot; `toca_exacta`
// when the first is the scans' (the direct parse stopped at it).
[[gnu::always_inline]] inline void lee_alternativas(scan::entrada& fd, lectura_gra::regla_en_curso& r,
                                                    std::uint32_t n_simb, const lectura_gra::tablas& t, bool llana,
                                                    bool toca_exacta) {
  while (true) {
    if (!toca_exacta) {
      const final_llano f = en_directa(fd, [&](scan::entrada::cursor& k) {
        const final_llano fin = lectura_gra::alternativas_llanas(k.p, k.fin, r.buf, r.nalt, t);
        if (k.p == k.fin) k.eof = true;
        return fin;
      });
      if (f == final_llano::REGLA) return;
    }
    if (!alternativa_exacta(fd, r.buf, r.nalt, n_simb, r.izquierda)) return;
    toca_exacta = !llana;
  }
}

}  // namespace

namespace lectura_gra {

// grammar      -> count terminal_line nonterminal_line rule_line*
// terminal_line, nonterminal_line -> (blanks? symbol)* blanks? newline+
// rule_line    -> blanks? nonterminal blanks? "->" alternatives
// alternatives -> alternative ("|" ("|" | newline)* alternative)* (newline ("|" | newline)*)?
// alternative  -> blanks? (symbol blanks?)+
//
// The scans decide everything, and the end of the input is checked
// wherever a symbol is due: a scan that meets it reads nothing, so without
// the checks a rule would go on forever with a stale character.
//
// Of a run of blanks, bars or line ends only its first character ever
// matters, so each run is scanned as that character, kept in basura, and
// the rest, passed over: a run of any length costs nothing. Like the whole
// run would be, the kept character is replaced by the next run, emptied
// when a scan finds none, and left as it was when the input ends first.
//
// With `llana`, the direct parse of lectura_llana.cpp takes every step
// that it can take as the scans would, and the scans take the rest from
// where it stopped: declaration symbols one by one, rule lines at their
// head, alternatives at their start.
tabla_reglas lee_gramatica(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term, std::uint32_t& n_no_term,
                           std::string& alfa, bool llana) {
  g.primer_simbolo = sin_declarar();
  alfa.clear();
  n_simb = n_term = n_no_term = 0;
  lee_declaraciones(fd, n_simb, n_term, alfa, llana);

  n_no_term = n_simb - n_term;
  if (n_no_term == 0) basic::memory_error();  // a rule table of no entries cannot be had
  tabla_reglas gram(n_no_term);
  reglas_leidas leidas{gram, n_term};
  regla_en_curso r;  // the rule line being read
  // The tables of pairs pay for themselves from about a megabyte of rules.
  const tablas t = haz_tablas(g.primer_simbolo, fd.tamano() - fd.posicion() >= (std::size_t{1} << 20));

  for (std::uint32_t linea = 0; linea < n_no_term; ++linea) {
    // As many whole lines as the direct parse takes; then, from where it
    // stopped, this line's head or its next alternative by the scans.
    bool en_regla = false;  // the line's head is read, its rule is in r
    if (llana) {
      en_regla = en_directa(fd, [&](scan::entrada::cursor& k) {
        const bool dentro = lineas_llanas(k.p, k.fin, linea, n_no_term, n_simb, t, leidas, r);
        if (k.p == k.fin) k.eof = true;  // every scan that stops there has met the end
        return dentro;
      });
      if (linea == n_no_term) break;
    }
    if (!en_regla) {
      r.nt = cabeza_exacta(fd, linea, n_term, n_simb, n_no_term, r.izquierda);
      r.buf.clear();
      r.nalt = 0;
    }
    lee_alternativas(fd, r, n_simb, t, llana, en_regla || !llana);
    leidas.guarda(static_cast<unsigned char>(r.izquierda), r.nt, r.buf, r.buf.size(), r.nalt);
  }
  return gram;
}

}  // namespace lectura_gra

tabla_reglas LeeGram(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term, std::uint32_t& n_no_term,
                     std::string& alfa) {
  return lectura_gra::lee_gramatica(fd, n_simb, n_term, n_no_term, alfa, true);
}

}  // namespace gomix
