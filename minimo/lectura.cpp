// minimo: reading .DFA files.
//
// The line-by-line scans of the format define what a file means, and the
// exact reader below runs them as they stand. Nearly every real file,
// though, holds nothing but lines of one plain shape ("s f k", then k
// times " c t", then line ends: one blank between fields, numbers of at
// most nine digits), and for such a line those scans can only end one way.
// The reader therefore takes each line by a direct parse when the line has
// that shape and hands the line to the exact scans whenever anything about
// it is unusual (other spacing, signs but a minus, long numbers, a count
// that does not match, the end of the input in the middle): every error,
// and every value the direct parse is not sure of, comes from the exact
// scans, which start over at the beginning of that line. So both give the
// same automaton, the same alphabet and the same errors on every input.
//
// A regular file is first read by pieces into one small buffer and each
// piece parsed as it comes, on the file's own bytes: a file of plain lines
// with LF or CR LF line ends, no byte 0x80 or above and no Ctrl-Z is the
// same text after the text conventions, less its CRs. At the first thing
// that is not of that shape the partial result is thrown away and the file
// is read whole and parsed as below, from the start; so the whole text is
// only ever held for unusual files.
//
// Memory follows the data. Nothing is reserved ahead of what the file has
// shown (vectors grow as lines are read), the runs of line ends that the
// scans discard are never stored, and the state numbers are kept aside only
// once a line has come out of order. Only after the last line are the line
// count, the range of every state number and their uniqueness checked and
// the table indexed by state number, so a file that announces two thousand
// million states costs no more than its own bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lectura.h"
#include "minimo.h"
#include "refinado/paginas.h"

namespace minimo {

using basic::error_formato;
using scan::fscanf;

using lectura_dfa::cabecera_cruda;
using lectura_dfa::cabeza;
using lectura_dfa::haz_sitio;
using lectura_dfa::haz_sitio_previsto;
using lectura_dfa::lectura;
using lectura_dfa::lineas_llanas;
using lectura_dfa::salta_saltos_crudos;
using lectura_dfa::tras_el_ultimo_salto;

namespace {

// Every scan of a number ends the run when the number did not fit.
void comprueba_desbordamiento(const scan::entrada& f) {
  if (f.desbordado()) error_formato();
}

// Puts every state record at the index of its state number, in place
// (cycle by cycle, `numeros` moving along), or ends the run when a number
// is out of range or repeated.
void ordena_por_numero(std::vector<std::int32_t>& numeros, std::vector<estado>& estados) {
  const std::size_t n = numeros.size();
  for (std::int32_t s : numeros)
    if (s < 0 || static_cast<std::size_t>(s) >= n) error_formato();
  for (std::size_t i = 0; i < n; ++i) {
    while (static_cast<std::size_t>(numeros[i]) != i) {
      auto destino = static_cast<std::size_t>(numeros[i]);
      if (numeros[destino] == numeros[i]) error_formato();  // a second line for one state
      std::swap(numeros[i], numeros[destino]);
      std::swap(estados[i], estados[destino]);
    }
  }
}

// One round of the exact reader's loop, at the start of a line: false when
// the loop ends there. A malformed line ends the run.
// linea -> numero final num_trans (simb destino)^num_trans fin_de_linea
bool linea_exacta(scan::entrada& fichero, lectura& l) {
  // Whether line ends come next: one is enough to know, and the rest of the
  // run is taken without being kept.
  std::string salto;
  if (fscanf<"%1[\n]">(fichero, salto) == 1 || fichero.eof()) return false;
  std::int32_t s = 0;
  std::int32_t num_trans = 0;
  estado e;
  int leidos = fscanf<"%d">(fichero, s);
  leidos += fscanf<"%d">(fichero, e.final);
  leidos += fscanf<"%d">(fichero, num_trans);
  if (leidos < 3) error_formato();
  comprueba_desbordamiento(fichero);
  if (num_trans < 0) error_formato();  // can never match the transitions read
  std::vector<transicion>& transiciones = l.DFA.trans;
  e.primera = static_cast<std::uint32_t>(transiciones.size());

  std::uint32_t j = 0;
  while (true) {
    if (fscanf<"%*[ \t]%1[\n]">(fichero, salto) == 1) {
      fscanf<"%*[\n]">(fichero);
      break;
    }
    if (fichero.eof()) break;
    if (j == static_cast<std::uint32_t>(num_trans)) error_formato();  // more than announced
    transicion t;
    std::int32_t d = 0;
    if (fscanf<"%*[ \t\n]%c%d">(fichero, t.simb, d) < 2) error_formato();
    t.destino = d;
    comprueba_desbordamiento(fichero);
    l.anota(t.simb);
    transiciones.push_back(t);
    ++j;
  }
  if (j != static_cast<std::uint32_t>(num_trans)) error_formato();
  e.num_trans = j;
  l.pon_estado(s, e);
  return true;
}

// The checks after the last state line: the count of states, and every
// record moved to the index of its state number.
void cierra(lectura& l) {
  automata& DFA = l.DFA;
  // A negative count of states can never match the lines read.
  if (DFA.num_estados < 0 || DFA.estados.size() != static_cast<std::size_t>(DFA.num_estados)) error_formato();
  if (!l.numeros.empty()) ordena_por_numero(l.numeros, DFA.estados);
}

}  // namespace

void leerDFA(scan::entrada& fichero, camino via) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};

  if (fscanf<"%d%d%*[ \t\n]">(fichero, DFA.num_estados, DFA.inicial) < 2) error_formato();
  comprueba_desbordamiento(fichero);

  // Plain lines are parsed directly; any other line goes through the
  // exact scans, from its first byte.
  scan::entrada::cursor c = fichero.toma_cursor();
  if (via == camino::RAPIDO) haz_sitio(c.p, c.fin, DFA);
  // The room is filled front to back by the lines below.
  const minimo::adelanta_paginas paginas_estados(DFA.estados, DFA.estados.capacity());
  const minimo::adelanta_paginas paginas_trans(DFA.trans, DFA.trans.capacity());
  while (c.p != c.fin) {
    if (via == camino::RAPIDO) {
      c.p = lineas_llanas<false>(c.p, c.fin, l);
      if (c.p == c.fin) break;
    }
    fichero.deja_cursor(c);
    if (!linea_exacta(fichero, l) || fichero.eof()) break;
    c = fichero.toma_cursor();
  }
  // The text is no longer needed: release it before the tables settle.
  fichero = scan::entrada();
  cierra(l);
}

void leerDFA(scan::entrada& fichero) { leerDFA(fichero, camino::RAPIDO); }

// The file's bytes come in pieces into one buffer, which is used again and
// again, and the lines of each piece up to its last line end are parsed
// while they are still in the cache; the rest of the piece, a line cut in
// two, moves to the buffer's start and the next piece is read after it. A
// line longer than the buffer doubles it.
bool leerDFA_por_piezas(const fuente& bytes, std::size_t previsto, std::size_t pieza) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};
  {
    // Once the tables have their room, it is filled front to back by the
    // pieces that follow.
    std::optional<minimo::adelanta_paginas> paginas_estados;
    std::optional<minimo::adelanta_paginas> paginas_trans;
    std::vector<unsigned char> texto(std::max<std::size_t>(pieza, 1));
    std::size_t usados = 0;      // bytes in the buffer: the line carried over, then the new piece
    std::size_t analizados = 0;  // bytes of the file parsed so far
    bool con_cabecera = false;
    bool con_sitio = false;  // the tables were given their room
    bool al_final = false;
    while (!al_final) {
      if (usados == texto.size()) texto.resize(2 * texto.size());
      const std::ptrdiff_t n = bytes(reinterpret_cast<char*>(texto.data() + usados), texto.size() - usados);
      if (n < 0) return false;
      al_final = n == 0;
      usados += static_cast<std::size_t>(n);
      const unsigned char* const inicio = texto.data();
      const unsigned char* p = inicio;
      const unsigned char* fin = al_final ? inicio + usados : tras_el_ultimo_salto(inicio, inicio + usados);
      if (fin == inicio && !al_final) continue;
      if (!con_cabecera) {
        const cabeza c = cabecera_cruda(p, fin, al_final, DFA);
        if (c == cabeza::OTRA) return false;
        if (c == cabeza::FALTA) continue;
        con_cabecera = true;
      } else {
        p = salta_saltos_crudos(p, fin);  // the line ends that the last piece ended in may go on here
      }
      if (lineas_llanas<true>(p, fin, l) != fin) return false;
      const auto hechos = static_cast<std::size_t>(fin - inicio);
      analizados += hechos;
      if (!con_sitio && !DFA.estados.empty()) {
        haz_sitio_previsto(DFA, analizados, previsto);
        paginas_estados.emplace(DFA.estados, DFA.estados.capacity());
        paginas_trans.emplace(DFA.trans, DFA.trans.capacity());
        con_sitio = true;
      }
      std::memmove(texto.data(), fin, usados - hechos);
      usados -= hechos;
    }
  }
  cierra(l);
  return true;
}

namespace {

// Closes a file descriptor when it goes.
struct descriptor {
  int n;
  explicit descriptor(int numero) : n(numero) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (n >= 0) ::close(n);
  }
};

// Reads a regular file by pieces: false when it is not one, cannot be
// opened or read, or is not all of the plain shape.
bool por_piezas(const char* nombre, std::size_t pieza) {
  // A pipe, a FIFO or a device is never opened here: opening it twice
  // could lose what it delivers.
  struct stat info {};
  if (::stat(nombre, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const descriptor fichero(::open(nombre, O_RDONLY | O_CLOEXEC));
  if (fichero.n < 0 || ::fstat(fichero.n, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const fuente lee = [&fichero](char* p, std::size_t n) -> std::ptrdiff_t {
    while (true) {
      const ssize_t r = ::read(fichero.n, p, n);
      if (r >= 0 || errno != EINTR) return r;
    }
  };
  return leerDFA_por_piezas(lee, static_cast<std::size_t>(info.st_size), pieza);
}

}  // namespace

bool leerDFA_fichero(const char* nombre, bool& utf8, std::size_t pieza) {
  utf8 = false;
  bool leido = false;
  try {
    leido = por_piezas(nombre, pieza);
  } catch (const std::bad_alloc&) {
    // The tables' room may have been had differently by pieces: the whole
    // file, read as before, then has the memory that it had before.
  }
  if (leido) return true;
  // What was read by pieces goes before the file is read whole.
  g.DFA = {};
  g.alfa = {};
  scan::entrada fichero;
  if (!scan::entrada::abre(nombre, fichero)) return false;
  utf8 = fichero.utf8();
  leerDFA(fichero);
  return true;
}

}  // namespace minimo
