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
// is read whole, up to its first Ctrl-Z, and parsed as below, from the
// start; so the whole text is only ever held for unusual files. A pipe or
// a device can be read only once: its bytes are kept as they come, in
// pieces of memory of their own, and parsed by pieces from there when
// plain, or made into one text otherwise.
//
// Memory follows the data. The tables are given room for what the text
// already read shows (its fields, or the share of the lines read so far
// when read by pieces), and a second processor faults in their pages only
// as far as the lines read justify; a line that cannot be plain never
// grows the buffer; the runs of line ends that the scans discard are never
// stored, and the state numbers are kept aside only once a line has come
// out of order. Only after the last line are the line count, the range of
// every state number and their uniqueness checked and the table indexed by
// state number, so a file that announces two thousand million states costs
// no more than its own bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "avisos.h"
#include "lectura.h"
#include "minimo.h"
#include "paginas.h"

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

// Every scan of a number ends the run when the number did not fit (one
// read from byte `desde` on).
void comprueba_desbordamiento(const scan::entrada& f, std::size_t desde) {
  if (f.desbordado()) avisos::falla_desbordado(f, desde);
}

// Puts every state record at the index of its state number, in place
// (cycle by cycle, `numeros` moving along). A number out of range or
// repeated ends the run, noted on the text where there is one; without
// it, the result is false.
bool ordena_por_numero(std::vector<std::int32_t>& numeros, std::vector<estado>& estados, const scan::entrada* texto) {
  const std::size_t n = numeros.size();
  for (std::int32_t s : numeros) {
    if (s >= 0 && static_cast<std::size_t>(s) < n) continue;
    if (texto == nullptr) return false;
    avisos::falla_fuera(*texto, s, n);
  }
  for (std::size_t i = 0; i < n; ++i) {
    while (static_cast<std::size_t>(numeros[i]) != i) {
      auto destino = static_cast<std::size_t>(numeros[i]);
      if (numeros[destino] == numeros[i]) {  // a second line for one state
        if (texto == nullptr) return false;
        avisos::falla_repetido(*texto, numeros[i]);
      }
      std::swap(numeros[i], numeros[destino]);
      std::swap(estados[i], estados[destino]);
    }
  }
  return true;
}

// One round of the exact reader's loop, at the start of a line: false when
// the loop ends there. A malformed line ends the run.
// linea -> numero final num_trans (simb destino)^num_trans fin_de_linea
bool linea_exacta(scan::entrada& fichero, lectura& l) {
  // Whether line ends come next: one is enough to know, and the rest of the
  // run is taken without being kept.
  std::string salto;
  if (fscanf<"%1[\n]">(fichero, salto) == 1 || fichero.eof()) return false;
  const std::size_t inicio = fichero.posicion();
  std::int32_t s = 0;
  std::int32_t num_trans = 0;
  estado e;
  int leidos = fscanf<"%d">(fichero, s);
  leidos += fscanf<"%d">(fichero, e.final);
  leidos += fscanf<"%d">(fichero, num_trans);
  if (leidos < 3) avisos::falla_linea(fichero);
  comprueba_desbordamiento(fichero, inicio);
  if (num_trans < 0) avisos::falla_negativas(fichero, num_trans);  // can never match the transitions read
  std::vector<transicion>& transiciones = l.DFA.trans;
  e.primera = static_cast<std::uint32_t>(transiciones.size());

  std::uint32_t j = 0;
  while (true) {
    if (fscanf<"%*[ \t]%1[\n]">(fichero, salto) == 1) {
      fscanf<"%*[\n]">(fichero);
      break;
    }
    if (fichero.eof()) break;
    if (j == static_cast<std::uint32_t>(num_trans)) avisos::falla_de_mas(fichero, num_trans);
    transicion t;
    std::int32_t d = 0;
    if (fscanf<"%*[ \t\n]%c%d">(fichero, t.simb, d) < 2) avisos::falla_destino(fichero, t.simb);
    t.destino = d;
    comprueba_desbordamiento(fichero, inicio);
    l.anota(t.simb);
    transiciones.push_back(t);
    ++j;
  }
  if (j != static_cast<std::uint32_t>(num_trans)) avisos::falla_de_menos(fichero, j, num_trans);
  e.num_trans = j;
  l.pon_estado(s, e);
  return true;
}

// The checks after the last state line: the count of states, and every
// record moved to the index of its state number. A failure ends the run,
// noted on the text where there is one; without it (read by pieces), the
// result is false, and the exact reader, reading the file again, ends it.
bool cierra(lectura& l, const scan::entrada* texto) {
  automata& DFA = l.DFA;
  // A negative count of states can never match the lines read.
  if (DFA.num_estados < 0 || DFA.estados.size() != static_cast<std::size_t>(DFA.num_estados)) {
    if (texto == nullptr) return false;
    avisos::falla_cuenta(*texto, DFA.num_estados, DFA.estados.size());
  }
  return l.numeros.empty() || ordena_por_numero(l.numeros, DFA.estados, texto);
}

}  // namespace

void leerDFA(scan::entrada& fichero, camino via) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};

  if (fscanf<"%d%d%*[ \t\n]">(fichero, DFA.num_estados, DFA.inicial) < 2) avisos::falla_cabecera(fichero);
  comprueba_desbordamiento(fichero, 0);

  // Plain lines are parsed directly; any other line goes through the
  // exact scans, from its first byte.
  scan::entrada::cursor c = fichero.toma_cursor();
  if (via == camino::RAPIDO) haz_sitio(c.p, c.fin, DFA);
  // The room is filled front to back by the lines below.
  const plataforma::adelanta_paginas paginas_estados(DFA.estados, DFA.estados.capacity());
  const plataforma::adelanta_paginas paginas_trans(DFA.trans, DFA.trans.capacity());
  while (c.p != c.fin) {
    if (via == camino::RAPIDO) {
      c.p = lineas_llanas<false>(c.p, c.fin, l);
      if (c.p == c.fin) break;
    }
    fichero.deja_cursor(c);
    if (!linea_exacta(fichero, l) || fichero.eof()) break;
    c = fichero.toma_cursor();
  }
  // The checks after the last line may note their place in the text; then
  // the text is no longer needed.
  cierra(l, &fichero);
  fichero = scan::entrada();
}

void leerDFA(scan::entrada& fichero) { leerDFA(fichero, camino::RAPIDO); }

namespace {

// A buffer of bytes that grows without touching its new room: realloc
// extends a large block where it lies, or moves its pages, rather than
// copying and clearing it as a vector's growth does, and room past what is
// read is never written, so it costs address space only.
class memoria_creciente {
 public:
  explicit memoria_creciente(std::size_t bytes) { crece(bytes); }
  memoria_creciente(const memoria_creciente&) = delete;
  memoria_creciente& operator=(const memoria_creciente&) = delete;
  ~memoria_creciente() { std::free(datos_); }

  unsigned char* data() const { return datos_; }
  std::size_t size() const { return tamano_; }
  void crece(std::size_t bytes) {
    void* nuevos = std::realloc(datos_, bytes);
    if (nuevos == nullptr) throw std::bad_alloc();
    datos_ = static_cast<unsigned char*>(nuevos);
    tamano_ = bytes;
  }

 private:
  unsigned char* datos_ = nullptr;
  std::size_t tamano_ = 0;
};

// Whether the bytes [p, fin), the start of a line that fills the whole
// buffer, can still begin a line of the plain shape: only symbols, digits
// and single blanks, no blank first, no run of more than eleven bytes
// without a blank (a symbol and a target of a minus and nine digits), and
// a CR only as the last byte (the first half of a CR LF). When they cannot,
// the buffer is not grown for a line that is to be read whole anyway.
bool puede_ser_llana(const unsigned char* p, const unsigned char* fin) {
  std::size_t seguidos = 0;  // bytes since the last blank
  for (const unsigned char* q = p; q != fin; ++q) {
    if (*q == ' ') {
      if (seguidos == 0) return false;
      seguidos = 0;
    } else if (*q == '\r') {
      return q + 1 == fin;
    } else if (*q == '\t' || *q == 0x1A || *q >= 0x80 || ++seguidos > 11) {
      return false;
    }
  }
  return true;
}

// Faults in a table's room ahead of the lines that fill it, one stretch at
// a time, and only as far as the lines read so far justify: a stretch is a
// quarter of what is filled, or `holgura` bytes (or the least that a thread
// pays for) when that is more, and the next one starts once half of the
// last is filled. So the pages touched before they are written stay within
// a quarter of the table or that allowance, however much room the table
// was given on the file's size. The reader gives each of its two tables
// half the file's size as allowance: the pages touched ahead then never
// pass the file's own size, and a file whose tables take less than its
// size (every file of plain lines with short fields) has its whole room
// faulted in by one thread from the start, which on random 10^6 x 2 read
// by pieces on two processors took 0.012 s against 0.018 s in stretches.
template <class T>
class adelanto {
 public:
  adelanto(const std::vector<T>& tabla, std::size_t holgura) : tabla_(tabla), holgura_(holgura / sizeof(T)) {}
  void sigue() {  // after each piece
    const std::size_t lleno = tabla_.size();
    if (lleno < desde_ + (hasta_ - desde_) / 2) return;
    constexpr std::size_t menor = (std::size_t{4} << 20) / sizeof(T);  // below it no thread is started
    desde_ = std::max(hasta_, lleno);
    const std::size_t tramo = std::max({lleno / 4, menor, holgura_});
    hasta_ = std::max(desde_, std::min(tabla_.capacity(), desde_ + tramo));
    if (hasta_ == desde_) return;  // no room left: the table grows as it is filled
    hilo_.reset();
    hilo_.emplace(tabla_.data() + desde_, (hasta_ - desde_) * sizeof(T));
  }

 private:
  const std::vector<T>& tabla_;
  std::size_t holgura_;  // entries that may be faulted in ahead of the filled ones
  std::optional<plataforma::adelanta_paginas> hilo_;
  std::size_t desde_ = 0;  // the last stretch: entries [desde_, hasta_)
  std::size_t hasta_ = 0;
};

}  // namespace

namespace {

// How a reading by pieces ended.
enum class desenlace : std::uint8_t {
  LEIDO,       // every line plain, the automaton complete
  OTRA_FORMA,  // the file must be read whole: not plain, or unreadable, or a state number to note on the text
  CUENTA       // every line plain, but not as many as the header announces
};

// The file's bytes come in pieces into one buffer, which is used again and
// again, and the lines of each piece up to its last line end are parsed
// while they are still in the cache; the rest of the piece, a line cut in
// two, moves to the buffer's start and the next piece is read after it. A
// line longer than the buffer doubles it, as long as it can still be a
// plain line.
desenlace lee_por_piezas(const fuente& bytes, std::size_t previsto, std::size_t pieza) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};
  {
    // Once the tables have their room, it is faulted in ahead of the
    // pieces that fill it.
    std::optional<adelanto<estado>> paginas_estados;
    std::optional<adelanto<transicion>> paginas_trans;
    memoria_creciente texto(std::max<std::size_t>(pieza, 1));
    std::size_t usados = 0;      // bytes in the buffer: the line carried over, then the new piece
    std::size_t analizados = 0;  // bytes of the file parsed so far
    bool con_cabecera = false;
    bool al_final = false;
    while (!al_final) {
      if (usados == texto.size()) {
        // A header of the plain shape takes a few bytes and the line ends
        // between its numbers: one that fills 64 bytes has a run of them
        // that the exact scan takes as well.
        if (con_cabecera ? !puede_ser_llana(texto.data(), texto.data() + usados) : usados >= 64)
          return desenlace::OTRA_FORMA;
        texto.crece(2 * texto.size());
      }
      auto* const nuevos = texto.data() + usados;
      const std::ptrdiff_t n = bytes(reinterpret_cast<char*>(nuevos), texto.size() - usados);
      if (n < 0) return desenlace::OTRA_FORMA;
      al_final = n == 0;
      // A Ctrl-Z ends the text: the file is not of the plain shape, and is
      // read whole only up to it.
      if (std::memchr(nuevos, 0x1A, static_cast<std::size_t>(n)) != nullptr) return desenlace::OTRA_FORMA;
      usados += static_cast<std::size_t>(n);
      const unsigned char* const inicio = texto.data();
      const unsigned char* p = inicio;
      const unsigned char* fin = al_final ? inicio + usados : tras_el_ultimo_salto(inicio, inicio + usados);
      if (fin == inicio && !al_final) continue;
      if (!con_cabecera) {
        const cabeza c = cabecera_cruda(p, fin, al_final, DFA);
        if (c == cabeza::OTRA) return desenlace::OTRA_FORMA;
        if (c == cabeza::FALTA) continue;
        con_cabecera = true;
      } else {
        p = salta_saltos_crudos(p, fin);  // the line ends that the last piece ended in may go on here
      }
      if (lineas_llanas<true>(p, fin, l) != fin) return desenlace::OTRA_FORMA;
      const auto hechos = static_cast<std::size_t>(fin - inicio);
      analizados += hechos;
      if (!paginas_estados && !DFA.estados.empty()) {
        haz_sitio_previsto(DFA, analizados, previsto);
        paginas_estados.emplace(DFA.estados, previsto / 2);
        paginas_trans.emplace(DFA.trans, previsto / 2);
      }
      if (paginas_estados) {
        paginas_estados->sigue();
        paginas_trans->sigue();
      }
      std::memmove(texto.data(), fin, usados - hechos);
      usados -= hechos;
    }
  }
  // A count that does not match is noted at the header, which stands at the
  // file's first byte; any other failure is noted on the whole text.
  if (DFA.num_estados < 0 || DFA.estados.size() != static_cast<std::size_t>(DFA.num_estados)) return desenlace::CUENTA;
  return cierra(l, nullptr) ? desenlace::LEIDO : desenlace::OTRA_FORMA;
}

}  // namespace

bool leerDFA_por_piezas(const fuente& bytes, std::size_t previsto, std::size_t pieza) {
  return lee_por_piezas(bytes, previsto, pieza) == desenlace::LEIDO;
}

namespace {

// Whether the file was read by pieces, once it has been: a count of
// lines that does not match the header ends the run here, noted at the
// header, the file's first byte, with no need of the text.
bool termina_por_piezas(desenlace d, const char* nombre) {
  if (d == desenlace::CUENTA) {
    const scan::entrada cabecera = scan::entrada::de_fichero(std::string(), nombre);
    avisos::falla_cuenta(cabecera, g.DFA.num_estados, g.DFA.estados.size());
  }
  return d == desenlace::LEIDO;
}

// Reads a regular file by pieces: false when it is not one, cannot be
// opened or read, or is not all of the plain shape.
bool por_piezas(const char* nombre, std::size_t pieza) {
  // A pipe, a FIFO or a device is never opened here: opening it twice
  // could lose what it delivers.
  struct stat info {};
  if (::stat(nombre, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const scan::descriptor fichero(::open(nombre, O_RDONLY | O_CLOEXEC));
  if (fichero.n < 0 || ::fstat(fichero.n, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const fuente lee = [&fichero](char* p, std::size_t n) { return scan::lee_trozo(fichero.n, p, n); };
  return termina_por_piezas(lee_por_piezas(lee, static_cast<std::size_t>(info.st_size), pieza), nombre);
}

// A stretch of memory mapped on its own, so that it goes back to the
// system as soon as it is let go, whatever the heap keeps of what is freed
// (minimizar's keeps freed tables for the next phase). Its room is only
// touched as it is filled.
struct trozo {
  static constexpr std::size_t capacidad = std::size_t{1} << 18;
  struct desmapea {
    void operator()(char* p) const { ::munmap(p, capacidad); }
  };
  std::unique_ptr<char, desmapea> bytes;
  std::size_t usados = 0;  // bytes filled from the front

  trozo() {
    void* p = ::mmap(nullptr, capacidad, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    bytes.reset(static_cast<char*>(p));
  }
};

// What a stream delivers up to the first Ctrl-Z, in pieces; false when it
// cannot be read. The text ends at the Ctrl-Z, so what follows it is read
// to the stream's end, so that what writes into it is not cut off, but
// never kept.
bool lee_flujo(int fichero, std::vector<trozo>& trozos) {
  bool cortado = false;  // the Ctrl-Z was met
  while (true) {
    if (trozos.empty() || trozos.back().usados == trozo::capacidad) trozos.emplace_back();
    trozo& t = trozos.back();
    char* const nuevos = t.bytes.get() + t.usados;
    const std::ptrdiff_t r = scan::lee_trozo(fichero, nuevos, trozo::capacidad - t.usados);
    if (r == 0) return true;
    if (r < 0) return false;
    if (cortado) continue;
    const void* ctrl_z = std::memchr(nuevos, 0x1A, static_cast<std::size_t>(r));
    cortado = ctrl_z != nullptr;
    t.usados += static_cast<std::size_t>(cortado ? static_cast<const char*>(ctrl_z) - nuevos : r);
  }
}

// A regular file's bytes up to its first Ctrl-Z, read straight into a
// text given the room of the file's size: nothing after the Ctrl-Z is read.
// False when it cannot be read.
bool lee_fichero(int fichero, std::string& texto) {
  // Room for a last read that finds the end.
  constexpr std::size_t pieza = std::size_t{1} << 16;
  struct stat info {};
  if (::fstat(fichero, &info) == 0 && info.st_size > 0) texto.reserve(static_cast<std::size_t>(info.st_size) + pieza);
  while (true) {
    const std::size_t antes = texto.size();
    texto.resize(antes + pieza);
    const std::ptrdiff_t r = scan::lee_trozo(fichero, texto.data() + antes, pieza);
    texto.resize(antes + static_cast<std::size_t>(std::max<std::ptrdiff_t>(r, 0)));
    if (r == 0) return true;
    if (r < 0) return false;
    const std::size_t ctrl_z = texto.find('\x1A', antes);
    if (ctrl_z != std::string::npos) {
      texto.resize(ctrl_z);
      return true;
    }
  }
}

// The plain lines of a stream's bytes, parsed by pieces from the memory
// they were read into: false when they are not all plain.
bool por_piezas_en_memoria(const std::vector<trozo>& trozos, const char* nombre, std::size_t pieza) {
  std::size_t total = 0;
  for (const trozo& t : trozos) total += t.usados;
  std::size_t cual = 0;    // the piece being delivered
  std::size_t dentro = 0;  // bytes of it delivered
  const fuente desde_memoria = [&](char* p, std::size_t n) -> std::ptrdiff_t {
    while (cual != trozos.size() && dentro == trozos[cual].usados) {
      ++cual;
      dentro = 0;
    }
    if (cual == trozos.size()) return 0;
    const std::size_t k = std::min(n, trozos[cual].usados - dentro);
    std::memcpy(p, trozos[cual].bytes.get() + dentro, k);
    dentro += k;
    return static_cast<std::ptrdiff_t>(k);
  };
  desenlace d = desenlace::OTRA_FORMA;
  try {
    d = lee_por_piezas(desde_memoria, total, pieza);
  } catch (const std::bad_alloc&) {
  }
  return termina_por_piezas(d, nombre);
}

// Reads a file whole, as its text, up to its first Ctrl-Z. What is not a
// regular file (a pipe, a FIFO, a device) can be read only once: its bytes
// are all read first and kept, each piece in memory of its own, never
// copied as a growing buffer would copy them, and its plain lines are
// parsed by pieces from there. Any other text is made into one string, each
// piece let go as soon as it is copied, so that the bytes are held about
// once at every moment, and read by leerDFA. False when the file cannot be
// opened or read.
bool lee_entero(const char* nombre, bool regular, bool& utf8, std::size_t pieza) {
  std::string texto;
  {
    const scan::descriptor fichero(::open(nombre, O_RDONLY | O_CLOEXEC));
    if (fichero.n < 0) return false;
    if (regular) {
      if (!lee_fichero(fichero.n, texto)) return false;
    } else {
      std::vector<trozo> trozos;
      if (!lee_flujo(fichero.n, trozos)) return false;
      if (por_piezas_en_memoria(trozos, nombre, pieza)) return true;
      g.DFA = {};
      g.alfa = {};
      std::size_t total = 0;
      for (const trozo& t : trozos) total += t.usados;
      texto.reserve(total);
      for (trozo& t : trozos) {
        texto.append(t.bytes.get(), t.usados);
        t.bytes.reset();
      }
    }
  }
  scan::entrada fichero = scan::entrada::de_fichero(std::move(texto), nombre);
  utf8 = fichero.utf8();
  leerDFA(fichero);
  return true;
}

}  // namespace

bool leerDFA_fichero(const char* nombre, bool& utf8, std::size_t pieza) {
  utf8 = false;
  struct stat info {};
  const bool regular = ::stat(nombre, &info) == 0 && S_ISREG(info.st_mode);
  bool leido = false;
  try {
    leido = regular && por_piezas(nombre, pieza);
  } catch (const std::bad_alloc&) {
    // The tables' room may have been had differently by pieces: the whole
    // file, read as before, then has the memory that it had before.
  }
  if (leido) return true;
  // What was read by pieces goes before the file is read whole.
  g.DFA = {};
  g.alfa = {};
  return lee_entero(nombre, regular, utf8, pieza);
}

}  // namespace minimo
