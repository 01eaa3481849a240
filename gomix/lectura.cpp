// gomix: reading a .GRA grammar into the tables (LeeGram).
#include "gomix.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <limits>
#include <new>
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
std::vector<std::unique_ptr<regla>> LeeGram(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term,
                                            std::uint32_t& n_no_term, std::string& alfa) {
  std::string basura;  // the first character of the run a discarding scan consumed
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
  scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
  std::uint32_t i = 0;
  while (i < n_simb) {
    int r = scan::fscanf<"%1[\n]%*[\n]">(fd, basura);
    if (r == 1) break;
    if (r < 0) basic::error(numero_simbolos);
    scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  n_term = i;

  // The nonterminal line: here the newline is tested first, so the line end
  // is consumed even when the count has just been reached.
  scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
  while (true) {
    int r = scan::fscanf<"%1[\n]%*[\n]">(fd, basura);
    if (r == 1 || i >= n_simb) break;
    if (r < 0) basic::error(numero_simbolos);
    scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura);
    declara(alfa, c);
    ++i;
  }
  if (cuenta_desbordada || i != n_simb) basic::error(numero_simbolos);

  n_no_term = n_simb - n_term;
  if (n_no_term == 0) basic::memory_error();  // a rule table of no entries cannot be had
  std::vector<std::unique_ptr<regla>> gram(n_no_term);
  std::string buf;  // the rule being read: its symbols' characters, and fin_alternativa after each alternative

  for (std::uint32_t linea = 0; linea < n_no_term; ++linea) {
    // The left side.
    scan::fscanf<"%1[ \t]%*[ \t]%c">(fd, basura, c);
    if (fd.eof()) basic::error(fin_inesperado);
    const simbolo nt = sim_to_num(c);
    if (nt < 0 || static_cast<std::uint32_t>(nt) < n_term || static_cast<std::uint32_t>(nt) >= n_simb)
      basic::error(no_terminal_izquierda);

    // The arrow; whatever stands there instead is not reported.
    scan::fscanf<"%1[ \t]%*[ \t]->">(fd, basura);

    buf.clear();
    std::uint32_t nalt = 0;
    do {
      scan::fscanf<"%1[ \t]%*[ \t]">(fd, basura);
      do {
        if (scan::fscanf<"%c%1[ \t]%*[ \t]">(fd, c, basura) < 0) basic::error(fin_inesperado);
        if (static_cast<unsigned char>(c) == epsilon) continue;
        const simbolo s = sim_to_num(c);
        if (s < 0 || static_cast<std::uint32_t>(s) >= n_simb) basic::error(simbolo_desconocido);
        buf.push_back(c);  // the character stands for its first declaration, s
      } while (scan::fscanf<"%1[|\n]%*[|\n]">(fd, basura) == 0);
      // The run of bars and newlines (or the end of the input) closes the
      // alternative; a bar first means another one follows.
      buf.push_back(fin_alternativa);
      ++nalt;
    } while (!basura.empty() && basura[0] == '|');

    std::unique_ptr<regla> r = copia_buff(buf, nalt, buf.size());
    if (r == nullptr) basic::memory_error();
    gram[static_cast<std::uint32_t>(nt) - n_term] = std::move(r);  // replaces an earlier line for nt
  }
  return gram;
}

}  // namespace gomix
