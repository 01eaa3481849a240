#include "scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "paginas.h"
#include "plataforma.h"
#include "texto.h"

namespace scan {

descriptor::~descriptor() {
  if (n >= 0) ::close(n);
}

std::ptrdiff_t lee_trozo(int fichero, char* p, std::size_t n) {
  while (true) {
    const ssize_t r = ::read(fichero, p, n);
    if (r >= 0 || errno != EINTR) return r;
  }
}

namespace {

// The text conventions of every input, in order: the first Ctrl-Z ends
// it (it never occurs inside a UTF-8 sequence, so what follows it cannot
// decide the encoding), and, once any conversion is done, every CR byte is
// dropped.
void corta_en_ctrl_z(std::string& bytes) {
  std::size_t fin = bytes.find('\x1A');
  if (fin != std::string::npos) bytes.resize(fin);
}

// The bytes of w equal to b, each marked by its top bit: exact per byte,
// as no borrow or carry crosses from one byte to the next.
inline std::uint64_t marca_byte(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t bajos = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ (0x0101010101010101ULL * b);  // a byte b becomes zero
  return ~(((x & bajos) + bajos) | x | bajos);
}

// The bytes of w that are CR, marked the same way.
inline std::uint64_t marca_cr(std::uint64_t w) { return marca_byte(w, '\r'); }

// w without the CR byte that `cr` marks (its only one), in its first seven
// bytes; the last byte is left over.
inline std::uint64_t sin_un_cr(std::uint64_t w, std::uint64_t cr) {
  const auto bits = static_cast<unsigned>(__builtin_ctzll(cr)) & ~7U;  // 8 times the CR's index
  const std::uint64_t antes = w & ((std::uint64_t{1} << bits) - 1);
  const std::uint64_t despues = (w >> bits) >> 8;
  return antes | (despues << bits);
}

void quita_cr(std::string& bytes) {
  // The text moves down in place, eight bytes at a time: a word without CR
  // whole, a word with one CR as its other seven bytes in one store, and a
  // word with more byte by byte. Every word is loaded before anything is
  // stored over it, and the stores stay behind the loads.
  std::size_t primero = bytes.find('\r');
  if (primero == std::string::npos) return;
  char* d = bytes.data() + primero;
  const char* s = d + 1;
  const char* const fin = bytes.data() + bytes.size();
  if constexpr (std::endian::native == std::endian::little) {
    while (fin - s >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s, 8);
      s += 8;
      const std::uint64_t cr = marca_cr(w);
      if (cr == 0) {
        std::memcpy(d, &w, 8);
        d += 8;
      } else if ((cr & (cr - 1)) == 0) {
        const std::uint64_t junto = sin_un_cr(w, cr);
        std::memcpy(d, &junto, 8);  // its last byte is written over next
        d += 7;
      } else {
        for (int i = 0; i < 8; ++i) {
          const char c = s[i - 8];
          *d = c;
          d += c != '\r' ? 1 : 0;
        }
      }
    }
  }
  for (; s != fin; ++s) {
    *d = *s;
    d += *s != '\r' ? 1 : 0;
  }
  bytes.resize(static_cast<std::size_t>(d - bytes.data()));
}

// The rest of a file after the bytes that `bytes` holds, appended to them,
// growing the string as the bytes come: false when it cannot be read.
bool lee_todo(int fichero, std::string& bytes, std::size_t capacidad) {
  std::size_t usados = bytes.size();
  bytes.resize(std::max(capacidad, usados + 1));
  while (true) {
    if (usados == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::ptrdiff_t r = lee_trozo(fichero, bytes.data() + usados, bytes.size() - usados);
    if (r < 0) return false;
    if (r == 0) break;
    usados += static_cast<std::size_t>(r);
  }
  bytes.resize(usados);
  return true;
}

// A file read in pieces into one block of memory (never cleared first),
// each piece brought to the text conventions as soon as it is read, while
// it is still in the cache, for as long as the text is plain: no byte 0x80
// or above, or a first one that begins no UTF-8 sequence (so the file is
// no UTF-8 and its bytes are the text as they stand). Then the conventions
// are only the cut at the first Ctrl-Z and the CR bytes dropped, done here
// in place. A file whose first byte 0x80 or above begins a UTF-8 sequence
// (the byte-order mark included) may be UTF-8: from there on its bytes are
// kept as they stand, for the exact conversions of de_fichero.
//
// The block holds the text made so far, then room, then the bytes read but
// not yet brought to the conventions (the last few of a piece wait for the
// next, so that a sequence is always tested whole).
class lectura {
 public:
  lectura() = default;
  lectura(const lectura&) = delete;
  lectura& operator=(const lectura&) = delete;
  ~lectura() {
    paginas_.reset();
    std::free(bloque_);
  }

  // A block of `capacidad` bytes; throws std::bad_alloc without one.
  void empieza(std::size_t capacidad) {
    bloque_ = static_cast<char*>(std::malloc(capacidad));
    if (bloque_ == nullptr) throw std::bad_alloc();
    capacidad_ = capacidad;
    paginas_.emplace(bloque_, capacidad_, desde_adelanto);
  }

  // Reads the next piece of at most `pieza` bytes and brings it to the
  // conventions: the bytes read, 0 at the end, -1 when the file cannot be
  // read. Past a Ctrl-Z the bytes are read and set aside.
  std::ptrdiff_t lee(int fichero, std::size_t pieza) {
    if (estado_ == CORTADA) {
      if (!descarte_) descarte_ = std::make_unique<char[]>(pieza);  // one piece, cleared once
      return lee_trozo(fichero, descarte_.get(), pieza);
    }
    if (usados_ == capacidad_) crece();
    const std::ptrdiff_t r = lee_trozo(fichero, bloque_ + usados_, std::min(pieza, capacidad_ - usados_));
    if (r > 0) {
      usados_ += static_cast<std::size_t>(r);
      condiciona(false);
    }
    return r;
  }

  // At the end of the file: the bytes that waited.
  void termina() { condiciona(true); }

  // True when the bytes must go through the exact conversions.
  bool exacta() const { return estado_ == EXACTA; }

  // The file's bytes read so far, for the exact conversions: the text made
  // before the first byte 0x80 or above (which had no Ctrl-Z, and whose CR
  // bytes take no place, no column and no part in the encoding), then the
  // bytes from there on as they were read. Only a text made of nothing but
  // CR bytes could begin differently: it is given back as they were. The
  // block is then given up.
  void pasa_a_cadena(std::string& bytes) {
    if (texto_ == 0) {
      bytes.assign(alto_, '\r');
    } else {
      bytes.assign(bloque_, texto_);
    }
    bytes.append(bloque_ + alto_, usados_ - alto_);
    const std::size_t capacidad = capacidad_;
    paginas_.reset();
    std::free(std::exchange(bloque_, nullptr));
    capacidad_ = capacidad;
  }
  std::size_t capacidad() const { return capacidad_; }

  // The text, once the file is read: the block is handed over.
  bytes_texto texto() {
    paginas_.reset();
    return bytes_texto(std::exchange(bloque_, nullptr), texto_);
  }

 private:
  enum estado_lectura : std::uint8_t {
    ASCII,    // no byte 0x80 or above so far
    BYTES,    // the first one began no UTF-8 sequence: all bytes are text
    CORTADA,  // a Ctrl-Z has ended the text
    EXACTA    // a UTF-8 sequence: the bytes from alto_ on stand as read
  };

  void crece() {
    paginas_.reset();  // the block may move
    void* p = std::realloc(bloque_, capacidad_ * 2);
    if (p == nullptr) throw std::bad_alloc();
    bloque_ = static_cast<char*>(p);
    capacidad_ *= 2;
  }

  // One byte at hecho_, by the conventions; false when it must wait for
  // the bytes after it.
  bool paso(std::size_t& s, std::size_t& d, bool fin) {
    const auto c = static_cast<unsigned char>(bloque_[s]);
    if (c == '\r') {
      ++s;
      return true;
    }
    if (c == 0x1A) {
      estado_ = CORTADA;
      return true;
    }
    if (c >= 0x80 && estado_ == ASCII) {
      const std::size_t hay = std::min<std::size_t>(4, usados_ - s);
      if (hay < 4 && !fin) return false;
      if (texto::empieza_secuencia({bloque_ + s, hay})) {
        estado_ = EXACTA;
        alto_ = s;
        return true;
      }
      estado_ = BYTES;
    }
    bloque_[d++] = static_cast<char>(c);
    ++s;
    return true;
  }

  // Brings the bytes from hecho_ on to the conventions, eight at a time
  // where it can: a word that needs nothing moves down whole, one with a
  // single CR as its other seven bytes; any other word goes byte by byte.
  // The text never overtakes the bytes read: every word is loaded before
  // anything is stored over it.
  void condiciona(bool fin) {
    constexpr std::uint64_t altos = 0x8080808080808080ULL;
    char* const b = bloque_;  // copies that the byte stores cannot reach
    const std::size_t n = usados_;
    std::size_t s = hecho_, d = texto_;
    // One word by the word steps; false when the bytes must wait or the
    // plain text has ended.
    auto palabra = [&] {
      std::uint64_t w;
      std::memcpy(&w, b + s, 8);
      const std::uint64_t cr = marca_cr(w);
      const std::uint64_t otros = marca_byte(w, 0x1A) | (estado_ == ASCII ? w & altos : 0);
      if (otros == 0 && cr == 0) {
        std::memcpy(b + d, &w, 8);
        d += 8;
        s += 8;
        return true;
      }
      if (std::endian::native == std::endian::little && otros == 0 && (cr & (cr - 1)) == 0) {
        const std::uint64_t junto = sin_un_cr(w, cr);
        std::memcpy(b + d, &junto, 8);  // its last byte is written over next
        d += 7;
        s += 8;
        return true;
      }
      bool sigue = true;
      for (const std::size_t hasta = s + 8; s < hasta && estado_ <= BYTES && sigue;) sigue = paso(s, d, fin);
      return sigue && estado_ <= BYTES;
    };
    bool sigue = true;
    while (sigue && n - s >= 8 && estado_ <= BYTES) {
#if defined(__SSE2__)
      // Sixteen bytes at a time while none of them needs anything: most of
      // a file of long lines.
      const bool ascii = estado_ == ASCII;
      const __m128i cr16 = _mm_set1_epi8('\r'), z16 = _mm_set1_epi8(0x1A);
      while (n - s >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + s));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr16)));
        int otros = _mm_movemask_epi8(_mm_cmpeq_epi8(v, z16));
        if (ascii) otros |= _mm_movemask_epi8(v);
        if (otros != 0) break;
        if (crs == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(b + d), v);
          d += 16;
          s += 16;
          continue;
        }
        // CR bytes and nothing else to do: each half without its CRs,
        // the last first, so that the places of the others stay.
        for (unsigned mitad = 0; mitad < 2; ++mitad) {
          std::uint64_t w;
          std::memcpy(&w, b + s, 8);
          std::size_t quedan = 8;
          for (unsigned m = (crs >> (8 * mitad)) & 0xFF; m != 0; --quedan) {
            const auto ultimo = static_cast<unsigned>(31 - __builtin_clz(m));
            const unsigned bits = 8 * ultimo;
            w = (w & ((std::uint64_t{1} << bits) - 1)) | ((w >> bits) >> 8) << bits;
            m &= ~(1U << ultimo);
          }
          std::memcpy(b + d, &w, 8);  // the bytes past the kept ones are written over next
          d += quedan;
          s += 8;
        }
      }
#endif
      // Then the bytes that need something, a word at a time.
      for (int k = 0; k < 2 && sigue && n - s >= 8; ++k) sigue = palabra();
    }
    if (fin)
      while (s < n && estado_ <= BYTES) paso(s, d, fin);
    hecho_ = s;
    texto_ = d;
  }

  char* bloque_ = nullptr;
  std::size_t capacidad_ = 0;
  std::size_t usados_ = 0;  // bytes of the block that hold the file's, or its text
  std::size_t hecho_ = 0;   // the file's bytes before it are brought to the conventions
  std::size_t texto_ = 0;   // the text they make, at the block's start
  std::size_t alto_ = 0;    // in EXACTA: the first byte 0x80 or above
  estado_lectura estado_ = ASCII;
  std::unique_ptr<char[]> descarte_;  // room for the bytes after a Ctrl-Z
  // The block's pages faulted in ahead of the reads, from 256 KiB.
  static constexpr std::size_t desde_adelanto = std::size_t{1} << 18;
  std::optional<plataforma::adelanta_paginas> paginas_;
};

// The place of byte `posicion` of a file's own bytes, as lugar_de counts
// it in the text they become: a byte-order mark at the start, CR bytes and
// the continuation bytes of UTF-8 take no column.
lugar lugar_en_bytes(std::string_view bytes, std::size_t posicion) {
  const std::string_view antes = bytes.substr(0, posicion);
  lugar l;
  std::size_t inicio = antes.rfind('\n');
  l.linea += static_cast<std::size_t>(std::count(antes.begin(), antes.end(), '\n'));
  inicio = inicio == std::string_view::npos ? 0 : inicio + 1;
  if (inicio == 0 && antes.substr(0, texto::marca.size()) == texto::marca) inicio = texto::marca.size();
  for (std::size_t i = inicio; i < antes.size(); ++i) {
    const auto c = static_cast<unsigned char>(antes[i]);
    if (c != '\r' && (c & 0xC0) != 0x80) ++l.columna;
  }
  return l;
}

// The text of a character as U+XXXX.
std::string codigo(char32_t caracter) {
  char letras[16];
  std::snprintf(letras, sizeof letras, "U+%04X", static_cast<unsigned>(caracter));
  return letras;
}

// Writes a whole note line on standard error, and its line end.
void escribe_nota(std::string linea, ::texto::forma f) noexcept {
  linea += f == ::texto::forma::UTF8_LF ? "\n" : "\r\n";
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

lugar lugar_de(std::string_view texto, std::size_t posicion) {
  const std::string_view antes = texto.substr(0, posicion);
  lugar l;
  l.linea += static_cast<std::size_t>(std::count(antes.begin(), antes.end(), '\n'));
  const std::size_t inicio = antes.rfind('\n');
  l.columna += inicio == std::string_view::npos ? antes.size() : antes.size() - inicio - 1;
  return l;
}

lugar entrada::lugar_en(std::size_t posicion) const {
  lugar l = lugar_de(texto_, posicion);
  if (ajeno_ != 0) {
    const std::size_t fin = std::min(posicion, texto_.size());
    const std::string_view linea = std::string_view(texto_).substr(fin - (l.columna - 1), l.columna - 1);
    l.columna -= static_cast<std::size_t>(std::count_if(
        linea.begin(), linea.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
  }
  return l;
}

std::string nota(std::string_view nombre, lugar l, std::string_view que, ::texto::forma f) {
  std::string r(nombre);
  r += ':' + std::to_string(l.linea) + ':' + std::to_string(l.columna) + ": ";
  if (f == ::texto::forma::CP437_CRLF)
    r += que;
  else
    ::texto::anade_utf8(r, que);
  return r;
}

void avisa(std::string_view nombre, lugar l, std::string_view que) noexcept try {
  if (nombre.empty()) return;
  const ::texto::forma f = ::texto::forma_de(STDERR_FILENO);
  escribe_nota(nota(nombre, l, que, f), f);
} catch (...) {
}

void avisa(const entrada& f, std::size_t posicion, std::string_view que) noexcept {
  if (f.nombre().empty()) return;
  try {
    avisa(f.nombre(), f.lugar_en(posicion), que);
  } catch (...) {
  }
}

std::string muestra(int c) {
  // clang-format off
  if (c < 0) return "el fin del fichero";
  if (c == '\n') return "el fin de la l\xA1" "nea";
  // clang-format on
  if (c < 0x20 || c == 0x7F) {
    char letras[16];
    std::snprintf(letras, sizeof letras, "el byte 0x%02X", static_cast<unsigned>(c));
    return letras;
  }
  return std::string("\xAE") + static_cast<char>(c) + "\xAF";
}

void libera_bloque::operator()(char* p) const noexcept {
  if (bytes >= (std::size_t{4} << 20) && plataforma::varios_procesadores()) {
    try {
      std::thread([p] { std::free(p); }).detach();
      return;
    } catch (...) {
      // No thread to be had: given back here.
    }
  }
  std::free(p);
}

entrada::entrada(std::string_view bytes) {
  std::string texto(bytes.substr(0, bytes.find('\x1A')));
  quita_cr(texto);
  texto_ = bytes_texto(std::move(texto));
}

bool entrada::abre(const char* nombre, entrada& f, std::size_t pieza) {
  f = entrada();
  const descriptor fichero{::open(nombre, O_RDONLY | O_CLOEXEC)};
  if (fichero.n < 0) return false;
  // A regular file is read into a block of its size (and one byte more,
  // for the read that finds the end), so the text costs its size once; a
  // pipe or a device grows the block as it delivers.
  struct stat info {};
  std::size_t tamano = 0;
  if (::fstat(fichero.n, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    tamano = static_cast<std::size_t>(info.st_size);
  lectura l;
  l.empieza(tamano > 0 ? tamano + 1 : std::size_t{1} << 16);
  const std::size_t trozo = std::max<std::size_t>(pieza, 1);
  bool al_final = false;
  while (!al_final && !l.exacta()) {
    const std::ptrdiff_t leidos = l.lee(fichero.n, trozo);
    if (leidos < 0) return false;
    al_final = leidos == 0;
  }
  if (al_final) l.termina();
  if (l.exacta()) {
    // The bytes as they stand, the rest of them read whole, for the exact
    // conversions.
    std::string bytes;
    l.pasa_a_cadena(bytes);
    if (!al_final && !lee_todo(fichero.n, bytes, l.capacidad())) return false;
    f = de_fichero(std::move(bytes), nombre);
    return true;
  }
  f.texto_ = l.texto();
  f.nombre_ = nombre;
  return true;
}

entrada entrada::de_fichero(std::string bytes, std::string_view nombre) {
  corta_en_ctrl_z(bytes);
  entrada f;
  f.utf8_ = texto::convierte_desde_utf8(bytes);
  if (!f.utf8_) {
    if (const std::optional<texto::ajeno> a = texto::primer_ajeno(bytes)) {
      f.ajeno_ = a->caracter;
      f.lugar_ajeno_ = lugar_en_bytes(bytes, a->posicion);
      f.caracter_utf8_ = bytes.substr(a->posicion, a->largo);
    }
  }
  quita_cr(bytes);
  f.texto_ = bytes_texto(std::move(bytes));
  f.nombre_ = nombre;
  if (f.ajeno_ != 0 && !nombre.empty()) {
    // A note the console's form can show: the character itself only on a
    // UTF-8 console.
    // clang-format off
    const std::string que =
        "el fichero est\xA0 en UTF-8 pero tiene caracteres que los programas no pueden representar "
        "(no est\xA0n en el c\xA2" "digo 437); el primero es ";
    // clang-format on
    try {
      const ::texto::forma forma = ::texto::forma_de(STDERR_FILENO);
      std::string linea;
      if (forma != ::texto::forma::CP437_CRLF) {
        linea = nota(f.nombre_, f.lugar_ajeno_, que + "\xAE", forma);
        linea += f.caracter_utf8_;
        ::texto::anade_utf8(linea, "\xAF (" + codigo(f.ajeno_) + ")");
      } else {
        linea = nota(f.nombre_, f.lugar_ajeno_, que + codigo(f.ajeno_), forma);
      }
      escribe_nota(std::move(linea), forma);
    } catch (...) {
    }
  }
  return f;
}

void detalle::destino_erroneo() { throw std::logic_error("scan destinations do not fit the pattern's conversions"); }

int explora(entrada& flujo, const patron& p, std::span<const destino> destinos) {
  detalle::llamada ll{flujo.toma_cursor(), destinos};
  int r = detalle::sigue;
  for (const directiva& d : p.directivas()) {
    r = detalle::paso(d, ll);
    if (r != detalle::sigue) break;
  }
  flujo.deja_cursor(ll.f);
  if (ll.desbordado) flujo.marca_desbordado();
  return r == detalle::sigue ? ll.cuenta : r;
}

}  // namespace scan
