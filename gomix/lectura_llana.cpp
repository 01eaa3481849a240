// gomix: the direct parse of the .GRA lines of the plain shape (see
// lectura_llana.h): what the exact scans of lectura.cpp do on them, at the
// speed of memory.
#include "lectura_llana.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>

#include "paginas.h"

namespace gomix::lectura_gra {

namespace {

constexpr std::uint64_t unos = 0x0101010101010101ULL;
constexpr std::uint64_t bajos = 0x7F7F7F7F7F7F7F7FULL;

// The bytes of x that are zero, each marked by its top bit: exact per
// byte, as no carry crosses from one byte to the next.
inline std::uint64_t ceros(std::uint64_t x) { return ~(((x & bajos) + bajos) | x | bajos); }

// The bytes of w equal to b, marked the same way.
inline std::uint64_t iguales(std::uint64_t w, unsigned char b) { return ceros(w ^ (unos * b)); }

// How many bytes of w are marked.
inline int cuenta(std::uint64_t marcas) { return static_cast<int>((((marcas >> 7) * unos) >> 56) & 0xFF); }

// Eight bytes from p, as a word whose lowest byte is the first.
inline std::uint64_t carga(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

constexpr bool little = std::endian::native == std::endian::little;

// Past a run of the bytes a and b, eight at a time where it can.
template <unsigned char a, unsigned char b>
inline const unsigned char* salta_de(const unsigned char* p, const unsigned char* fin) {
  if constexpr (little) {
    while (fin - p >= 8) {
      const std::uint64_t w = carga(p);
      const std::uint64_t otros = ~(iguales(w, a) | iguales(w, b)) & ~bajos;
      if (otros != 0) return p + std::countr_zero(otros) / 8;
      p += 8;
    }
  }
  while (p != fin && (*p == a || *p == b)) ++p;
  return p;
}

// Past a run of blanks and tabs (none, most often, looked at first).
inline const unsigned char* salta_blancos(const unsigned char* p, const unsigned char* fin) {
  if (p == fin || (*p != ' ' && *p != '\t')) return p;
  return salta_de<' ', '\t'>(p, fin);
}

// Past a run of bars and line ends.
inline const unsigned char* salta_corrida(const unsigned char* p, const unsigned char* fin) {
  return salta_de<'|', '\n'>(p, fin);
}

// The rule being written: buf's first `usados` bytes, with room after
// them up to buf.size(). The room grows with the rule (buf's capacity
// doubling, as it does for one byte at a time) and is only ever touched
// a little ahead of what is written (a page at most), so a rule costs no
// more than it did.
struct escritura {
  std::string& buf;
  char* base;
  std::size_t usados;
  std::size_t tamano;  // buf's size, kept here where the byte stores cannot reach it

  escritura(std::string& b, std::size_t u) : buf(b), base(b.data()), usados(u), tamano(b.size()) {}
  // Room for n more bytes.
  void sitio(std::size_t n) {
    if (tamano - usados >= n) return;
    std::size_t nuevo = usados + std::max(n, std::min<std::size_t>(usados + 16, 4096));
    // What the buffer holds already is never outgrown for the room ahead.
    if (nuevo > buf.capacity() && usados + n <= buf.capacity()) nuevo = buf.capacity();
    buf.resize(nuevo);
    base = buf.data();
    tamano = nuevo;
  }
  void pon(unsigned char c) { base[usados++] = static_cast<char>(c); }
};

// Ends the alternative being written: its terminator, and its count.
[[gnu::always_inline]] inline void cierra_alternativa(escritura& o, std::uint32_t& nalt) {
  o.sitio(1);
  o.pon(static_cast<unsigned char>(fin_alternativa));
  ++nalt;
}

// Where the current alternative starts, in the text, in the rule and in
// the count: what a hand-over to the exact scans goes back to.
struct inicio_alternativa {
  const unsigned char* p;
  std::size_t usados;
  std::uint32_t nalt;
};

// Where the symbols taken eight at a time leave the parse.
enum class tras_palabras { SIMBOLO, CORRIDA, UNO_A_UNO };

// Runs of symbols and single bars eight bytes at a time from p, past a
// symbol just written: each byte through `salida`, the word stored as it
// comes while it holds nothing but symbols and bars, no two side by side.
// The bulk of most rules, hence the hot loop's own step.
// Eight bytes from p through `salida` (s), the first the lowest: by pairs
// (d) when there is the table.
template <bool por_pares>
[[gnu::always_inline]] inline std::uint64_t traduce(const unsigned char* p, const unsigned char* s,
                                                    const std::uint16_t* d) {
  if constexpr (por_pares) {
    std::uint16_t i[4];
    std::memcpy(i, p, 8);
    return std::uint64_t{d[i[0]]} | std::uint64_t{d[i[1]]} << 16 | std::uint64_t{d[i[2]]} << 32 |
           std::uint64_t{d[i[3]]} << 48;
  } else {
    return std::uint64_t{s[p[0]]} | std::uint64_t{s[p[1]]} << 8 | std::uint64_t{s[p[2]]} << 16 |
           std::uint64_t{s[p[3]]} << 24 | std::uint64_t{s[p[4]]} << 32 | std::uint64_t{s[p[5]]} << 40 |
           std::uint64_t{s[p[6]]} << 48 | std::uint64_t{s[p[7]]} << 56;
  }
}

// A function of its own, so that what the loop keeps stays in registers:
// the position, the count and the rule's room are worked on in copies,
// which the byte stores cannot reach, and given back at the end.
template <bool por_pares>
[[gnu::noinline]] tras_palabras palabras_de_simbolos(const unsigned char*& p_fuera, const unsigned char* fin,
                                                     escritura& o, std::uint32_t& nalt_fuera,
                                                     inicio_alternativa& inicio, const tablas& t) {
  const unsigned char* p = p_fuera;
  std::uint32_t nalt = nalt_fuera;
  char* base = o.base;
  std::size_t usados = o.usados;
  std::size_t tamano = o.tamano;
  const unsigned char* const salida = t.salida.data();
  const std::uint16_t* const pares = t.pares.get();
  std::uint64_t barra_antes = 0;  // the top bit: the byte before p was a bar
  // The last whole word with bars, where the alternative after its last
  // bar begins: only worked out when the words stop.
  const unsigned char* con_barras = nullptr;
  std::size_t usados_con_barras = 0;
  std::uint64_t sus_barras = 0;
  auto termina = [&](tras_palabras tras) {
    if (con_barras != nullptr) {  // no bar after its word: the count is as it left it
      const int ultima = (63 - std::countl_zero(sus_barras)) / 8;
      inicio = {con_barras + ultima + 1, usados_con_barras + static_cast<std::size_t>(ultima) + 1, nalt};
    }
    p_fuera = p;
    nalt_fuera = nalt;
    o.usados = usados;
    return tras;
  };
  while (fin - p >= 8) {
    // Two whole words at a time where they are whole, the usual case.
    while (fin - p >= 16 && tamano - usados >= 16) {
      const std::uint64_t w1 = traduce<por_pares>(p, salida, pares);
      const std::uint64_t w2 = traduce<por_pares>(p + 8, salida, pares);
      const std::uint64_t barras1 = iguales(w1, static_cast<unsigned char>(fin_alternativa));
      const std::uint64_t barras2 = iguales(w2, static_cast<unsigned char>(fin_alternativa));
      const std::uint64_t malos = ceros(w1) | ceros(w2) | (barras1 & ((barras1 << 8) | (barra_antes >> 56))) |
                                  (barras2 & ((barras2 << 8) | (barras1 >> 56)));
      if (malos != 0) break;  // the word steps below find where
      std::memcpy(base + usados, &w1, 8);
      std::memcpy(base + usados + 8, &w2, 8);
      if ((barras1 | barras2) != 0) {
        nalt += static_cast<std::uint32_t>(((((barras1 >> 7) + (barras2 >> 7)) * unos) >> 56) & 0xFF);
        const bool segunda = barras2 != 0;
        con_barras = segunda ? p + 8 : p;
        usados_con_barras = segunda ? usados + 8 : usados;
        sus_barras = segunda ? barras2 : barras1;
      }
      usados += 16;
      p += 16;
      barra_antes = barras2 & ~(~std::uint64_t{0} >> 8);
    }
    // Then one word, and the words of two again.
    if (fin - p < 8) break;
    if (tamano - usados < 8) {
      o.usados = usados;
      o.sitio(8);
      base = o.base;
      tamano = o.tamano;
    }
    const std::uint64_t w = traduce<por_pares>(p, salida, pares);
    const std::uint64_t barras = iguales(w, static_cast<unsigned char>(fin_alternativa));
    const std::uint64_t malos = ceros(w) | (barras & ((barras << 8) | (barra_antes >> 56)));
    std::memcpy(base + usados, &w, 8);
    if (malos == 0) {
      // A whole word, the usual case, by a branch: the next word's place
      // then waits for nothing that this one computes.
      if (barras != 0) {
        nalt += static_cast<std::uint32_t>(cuenta(barras));
        con_barras = p;
        usados_con_barras = usados;
        sus_barras = barras;
      }
      usados += 8;
      p += 8;
      barra_antes = barras & ~(~std::uint64_t{0} >> 8);
      continue;
    }
    // Only the bytes before the first bad one count; the word is stored
    // whole, the rest to be written over.
    const int tomados = std::countr_zero(malos) / 8;
    const std::uint64_t tomadas = barras & ((std::uint64_t{1} << (8 * tomados)) - 1);
    if (tomadas != 0) {
      // The last bar taken ends an alternative; the next begins after it.
      const int ultima = (63 - std::countl_zero(tomadas)) / 8;
      nalt += static_cast<std::uint32_t>(cuenta(tomadas));
      con_barras = nullptr;
      inicio = {p + ultima + 1, usados + static_cast<std::size_t>(ultima) + 1, nalt};
    }
    usados += static_cast<std::size_t>(tomados);
    p += tomados;
    const bool en_corrida = tomados == 0 ? barra_antes != 0 : ((tomadas >> (8 * tomados - 1)) & 1) != 0;
    return termina(en_corrida ? tras_palabras::CORRIDA : tras_palabras::SIMBOLO);
  }
  return termina(barra_antes != 0 ? tras_palabras::CORRIDA : tras_palabras::UNO_A_UNO);
}

// A rule line's alternatives of the plainest shape, within its next eight
// bytes: symbols and single bars, a symbol first and last, then the line
// end. Their rule is those bytes through `salida` and the line end as the
// last terminator, stored at `destino` (room for eight bytes), `largo`
// bytes, `nalt` alternatives; p is then past the run the line end begins.
// The steps of `alternativas` on such a line, in one. False, with nothing
// changed, for any other line.
template <bool escribe = true>
[[gnu::always_inline]] inline bool linea_corta(const unsigned char*& p, const unsigned char* fin, char* destino,
                                               std::size_t& largo, std::uint32_t& nalt, const tablas& t) {
  if (fin - p < 8) return false;
  const std::uint64_t w = carga(p);
  const std::uint64_t saltos = iguales(w, '\n');
  if (saltos == 0) return false;
  const int n = std::countr_zero(saltos) / 8;  // the bytes before the line end, 0 to 7
  if (n == 0) return false;
  const std::uint64_t antes = (std::uint64_t{1} << (8 * n)) - 1;
  std::uint64_t v = 0;
  if (const std::uint16_t* d = t.pares.get(); d != nullptr) {
    std::uint16_t i[4];
    std::memcpy(i, p, 8);
    v = std::uint64_t{d[i[0]]} | std::uint64_t{d[i[1]]} << 16;
    if (n > 4) v |= std::uint64_t{d[i[2]]} << 32 | std::uint64_t{d[i[3]]} << 48;
  } else {
    const auto* s = t.salida.data();
    v = std::uint64_t{s[p[0]]} | std::uint64_t{s[p[1]]} << 8 | std::uint64_t{s[p[2]]} << 16 |
        std::uint64_t{s[p[3]]} << 24;
    if (n > 4) v |= std::uint64_t{s[p[4]]} << 32 | std::uint64_t{s[p[5]]} << 40 | std::uint64_t{s[p[6]]} << 48;
  }
  v &= antes;
  if ((ceros(v) & antes) != 0) return false;  // a byte that is no symbol or bar
  const std::uint64_t barras = iguales(v, static_cast<unsigned char>(fin_alternativa)) & antes;
  const std::uint64_t ultimo = std::uint64_t{0x80} << (8 * (n - 1));
  if ((barras & (0x80 | ultimo | (barras << 8))) != 0) return false;  // a bar first, last or beside another
  if constexpr (escribe) {
    const std::uint64_t regla = v | std::uint64_t{static_cast<unsigned char>(fin_alternativa)} << (8 * n);
    std::memcpy(destino, &regla, 8);
    largo = static_cast<std::size_t>(n) + 1;
    nalt = static_cast<std::uint32_t>(cuenta(barras)) + 1;
  }
  // The run that the line end begins: most often the line end alone, and
  // then the next line's start rests on the line end's place only.
  if (n < 7) {
    const auto siguiente = static_cast<unsigned char>(w >> (8 * (n + 1)));
    if (siguiente != '|' && siguiente != '\n') {
      p += n + 1;
      return true;
    }
  }
  p = salta_corrida(p + n, fin);
  return true;
}

}  // namespace

tablas haz_tablas(const std::array<simbolo, 256>& primer_simbolo, bool grande) {
  tablas t;
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char k = primer_simbolo[b] >= 0 ? SIMBOLO : OTRO;
    if (b == ' ' || b == '\t') k = BLANCO;
    if (b == '|') k = BARRA;
    if (b == '\n') k = SALTO;
    if (b == epsilon) k = EPSILON;
    t.clase[b] = k;
    t.salida[b] = k == SIMBOLO ? static_cast<unsigned char>(b) : k == BARRA ? fin_alternativa : 0;
  }
  if (grande && little) {
    t.pares = std::make_unique<std::uint16_t[]>(65536);
    for (unsigned i = 0; i < 65536; ++i)
      t.pares[i] = static_cast<std::uint16_t>(t.salida[i & 0xFF] | t.salida[i >> 8] << 8);
  }
  return t;
}

const unsigned char* declaraciones_llanas(const unsigned char* p, const unsigned char* fin, std::uint32_t& i_fuera,
                                          std::uint32_t n, std::string& alfa,
                                          std::array<simbolo, 256>& primer_simbolo) {
  // As "%c%[ \t]" reads them: any byte but a line end is a symbol (the
  // blanks before it were passed over). The symbols are gathered in a piece
  // of their own and appended a piece at a time; the count and the
  // alphabet's size are worked on in copies that the byte stores cannot
  // reach.
  std::uint32_t i = i_fuera;
  std::size_t tam = alfa.size();  // the alphabet's size, the piece included
  std::array<char, 256> pieza;
  std::size_t en_pieza = 0;
  auto anade = [&](unsigned char c) {
    simbolo& primero = primer_simbolo[c];
    if (primero < 0) primero = static_cast<simbolo>(tam);
    pieza[en_pieza++] = static_cast<char>(c);
    ++tam;
    ++i;
  };
  while (i < n && p != fin && *p != '\n' && tam < max_simbolos) {
    if (en_pieza > pieza.size() - 4) {
      alfa.append(pieza.data(), en_pieza);
      en_pieza = 0;
    }
    if constexpr (little) {
      // Four symbols each followed by one blank, the usual layout, at once;
      // the blanks after the fourth are passed over as after any symbol.
      if (fin - p >= 8 && n - i >= 4 && max_simbolos - tam >= 4) {
        const std::uint64_t w = carga(p);
        const std::uint64_t no_simbolo = iguales(w, ' ') | iguales(w, '\t') | iguales(w, '\n');
        if ((w & 0xFF00FF00FF00FF00ULL) == 0x2000200020002000ULL && (no_simbolo & 0x0080008000800080ULL) == 0) {
          anade(p[0]);
          anade(p[2]);
          anade(p[4]);
          anade(p[6]);
          p = salta_blancos(p + 8, fin);
          continue;
        }
      }
    }
    anade(*p++);
    p = salta_blancos(p, fin);
  }
  alfa.append(pieza.data(), en_pieza);
  i_fuera = i;
  return p;
}

[[gnu::always_inline]] inline int cabeza(const unsigned char*& p, const unsigned char* fin,
                                         const std::array<simbolo, 256>& primer_simbolo, std::uint32_t n_term,
                                         std::uint32_t n_simb) {
  const unsigned char* q = salta_blancos(p, fin);
  if (q == fin) return -1;
  const unsigned char c = *q++;
  const simbolo nt = primer_simbolo[c];
  if (nt < 0 || static_cast<std::uint32_t>(nt) < n_term || static_cast<std::uint32_t>(nt) >= n_simb) return -1;
  q = salta_blancos(q, fin);
  if (fin - q < 2 || q[0] != '-' || q[1] != '>') return -1;
  p = q + 2;
  return c;
}

// alternativas -> alternativa ("|" ("|" | salto)* alternativa)* (salto ("|" | salto)* | fin)
// alternativa  -> blancos? (simbolo blancos?)+
//
// Three places: at the start of an alternative, after a symbol (or ε),
// and inside a run that a bar began. Runs of symbols and single bars, the
// bulk of most rules, are taken eight bytes at a time: each byte through
// `salida`, and the word stored as it comes whenever it holds nothing but
// symbols and bars, no two bars side by side.
//
// `largo` bytes of buf hold the rule so far; the rest of buf is room.
[[gnu::always_inline]] inline final_llano alternativas(const unsigned char*& p_fuera, const unsigned char* fin,
                                                       std::string& buf, std::size_t& largo, std::uint32_t& nalt_fuera,
                                                       const tablas& t) {
  // The position and the count are worked on in copies of their own, which
  // the rule's byte stores cannot reach, and given back at the end.
  const unsigned char* p = p_fuera;
  std::uint32_t nalt = nalt_fuera;
  escritura o(buf, largo);
  inicio_alternativa inicio{p, o.usados, nalt};  // for a hand-over

  auto entrega = [&] {  // hands the current alternative to the exact scans
    p_fuera = inicio.p;
    nalt_fuera = inicio.nalt;
    largo = inicio.usados;
    return final_llano::EXACTA;
  };
  auto acaba = [&] {  // the rule is complete at p
    p_fuera = p;
    nalt_fuera = nalt;
    largo = o.usados;
    return final_llano::REGLA;
  };

alternativa:
  // The start of an alternative: blanks, then its first symbol.
  inicio = {p, o.usados, nalt};
  p = salta_blancos(p, fin);
  if (p == fin) return entrega();
  switch (t.clase[*p]) {
    case SIMBOLO: goto simbolos;
    case EPSILON: ++p; goto tras_simbolo;
    default: return entrega();  // a blank cannot stand here; anything else is the scans'
  }
  return entrega();

simbolos:
  // At a symbol: it, and what follows it while only symbols and single bars come.
  o.sitio(1);
  o.pon(*p++);
  if constexpr (little) {
    const tras_palabras tras = t.pares ? palabras_de_simbolos<true>(p, fin, o, nalt, inicio, t)
                                       : palabras_de_simbolos<false>(p, fin, o, nalt, inicio, t);
    if (tras == tras_palabras::SIMBOLO) goto tras_simbolo;
    if (tras == tras_palabras::CORRIDA) goto corrida;
  }
  while (p != fin && t.clase[*p] == SIMBOLO) {
    o.sitio(1);
    o.pon(*p++);
  }
  goto tras_simbolo;

tras_simbolo:
  // After a symbol: more symbols, blanks, or the run that ends the alternative.
  if (p == fin) goto final_de_texto;
  switch (t.clase[*p]) {
    case SIMBOLO: goto simbolos;
    case EPSILON: ++p; goto tras_simbolo;
    case BLANCO:
      p = salta_blancos(p, fin);
      if (p == fin) goto final_de_texto;
      switch (t.clase[*p]) {
        case SIMBOLO: goto simbolos;
        case EPSILON: ++p; goto tras_simbolo;
        case BARRA:
        case SALTO: goto nueva_corrida;
        default: return entrega();
      }
      return entrega();
    case BARRA:
    case SALTO: goto nueva_corrida;
    case OTRO: return entrega();
  }
  return entrega();

nueva_corrida : {
  // A run of bars and line ends ends the alternative; a bar first means
  // another alternative follows.
  const bool barra = *p == '|';
  cierra_alternativa(o, nalt);
  p = salta_corrida(p, fin);
  if (barra) goto alternativa;
  return acaba();
}

corrida:
  // Inside a run that a bar began, its terminator written and counted.
  p = salta_corrida(p, fin);
  goto alternativa;

final_de_texto:
  // The input ends after a symbol: so does the alternative, and the rule.
  cierra_alternativa(o, nalt);
  return acaba();
}

final_llano alternativas_llanas(const unsigned char*& p, const unsigned char* fin, std::string& buf,
                                std::uint32_t& nalt, const tablas& t) {
  std::size_t largo = buf.size();
  const final_llano f = alternativas(p, fin, buf, largo, nalt, t);
  buf.resize(largo);
  return f;
}

int cabeza_llana(const unsigned char*& p, const unsigned char* fin, const std::array<simbolo, 256>& primer_simbolo,
                 std::uint32_t n_term, std::uint32_t n_simb) {
  return cabeza(p, fin, primer_simbolo, n_term, n_simb);
}

void reglas_leidas::guarda_corta(unsigned char izquierda, simbolo nt, const char* bytes, std::size_t largo,
                                 std::uint32_t nalt) {
  // A line for a nonterminal that has a short rule already is written over
  // that rule, which it replaces.
  regla*& anterior = regla_de[izquierda];
  if (anterior != nullptr && anterior->simbolos.capacity() <= 2 * regla_corta) {
    anterior->simbolos.assign(bytes, largo);
    return;
  }
  std::string corta(bytes, largo);
  std::unique_ptr<regla> r = copia_buff(corta, nalt, corta.size());
  if (r == nullptr) basic::memory_error();
  anterior = r.get();
  gram.pon(static_cast<std::uint32_t>(nt) - n_term, std::move(r));  // replaces an earlier line for nt
}

void reglas_leidas::guarda(unsigned char izquierda, simbolo nt, std::string& buf, std::size_t largo,
                           std::uint32_t nalt) {
  // A short rule gets a block of its own size, and the buffer stays for
  // the next; a long one keeps the buffer it grew in, as copia_buff takes
  // it.
  if (largo <= regla_corta) {
    guarda_corta(izquierda, nt, buf.data(), largo, nalt);
    return;
  }
  buf.resize(largo);
  std::unique_ptr<regla> r = copia_buff(buf, nalt, buf.size());
  if (r == nullptr) basic::memory_error();
  regla_de[izquierda] = r.get();
  gram.pon(static_cast<std::uint32_t>(nt) - n_term, std::move(r));  // replaces an earlier line for nt
}

namespace {

// The rule of the last line, when it was short and is not stored yet: a
// line for the same left side right after it replaces it, and is stored
// instead; any other line stores it first. Only where its alternatives
// start is kept: the rule is made when it is stored.
struct pendiente_corta {
  int izquierda = -1;  // none
  simbolo nt = -1;
  const unsigned char* cuerpo = nullptr;

  void guarda(reglas_leidas& leidas, const unsigned char* fin, const tablas& t) {
    if (izquierda < 0) return;
    char bytes[8];
    std::size_t largo = 0;
    std::uint32_t nalt = 0;
    [[maybe_unused]] const bool corta = linea_corta(cuerpo, fin, bytes, largo, nalt, t);
    assert(corta);
    leidas.guarda_corta(static_cast<unsigned char>(izquierda), nt, bytes, largo, nalt);
    izquierda = -1;
  }
  void deja(reglas_leidas& leidas, const unsigned char* fin, const tablas& t, int c, simbolo s,
            const unsigned char* q) {
    if (izquierda != c) guarda(leidas, fin, t);
    izquierda = c;
    nt = s;
    cuerpo = q;
  }
};

// Rule lines of the plainest head (a nonterminal and "->" with no blanks,
// in one word) and of the shape linea_corta takes, from p on while `linea`
// < n_no_term, each one's rule left pending: what cabeza and linea_corta
// do on them, in a loop of its own (the registers it needs are all its
// own). Gives where the first other line starts.
[[gnu::noinline]] const unsigned char* lineas_cortas(const unsigned char* p, const unsigned char* fin,
                                                     std::uint32_t& linea_fuera, std::uint32_t n_no_term,
                                                     std::uint32_t n_simb, const tablas& t, reglas_leidas& leidas,
                                                     pendiente_corta& pendiente_fuera) {
  const std::array<simbolo, 256>& primer_simbolo = g.primer_simbolo;
  const std::uint32_t n_term = leidas.n_term;
  std::uint32_t linea = linea_fuera;
  pendiente_corta pendiente = pendiente_fuera;
  while (linea < n_no_term && fin - p >= 11) {
    const std::uint64_t w = carga(p);
    const auto c = static_cast<unsigned char>(w);
    const auto nt = static_cast<std::uint32_t>(primer_simbolo[c]);  // -1 wraps above every index
    if ((w & 0xFFFF00) != 0x3E2D00 || nt < n_term || nt >= n_simb) break;
    const unsigned char* q = p + 3;
    std::size_t largo = 0;
    std::uint32_t nalt = 0;
    if (!linea_corta<false>(q, fin, nullptr, largo, nalt, t)) break;
    if (pendiente.izquierda != c) {
      pendiente.guarda(leidas, fin, t);
      pendiente.izquierda = c;
      pendiente.nt = static_cast<simbolo>(nt);
    }
    pendiente.cuerpo = p + 3;
    p = q;
    ++linea;
  }
  linea_fuera = linea;
  pendiente_fuera = pendiente;
  return p;
}

}  // namespace

bool lineas_llanas(const unsigned char*& p, const unsigned char* fin, std::uint32_t& linea, std::uint32_t n_no_term,
                   std::uint32_t n_simb, const tablas& t, reglas_leidas& leidas, regla_en_curso& r) {
  const std::array<simbolo, 256>& primer_simbolo = g.primer_simbolo;
  std::optional<plataforma::adelanta_paginas> paginas;  // the room of the last long line, faulted in ahead of its rule
  pendiente_corta pendiente;
  for (; linea < n_no_term; ++linea) {
    if constexpr (little) {
      p = lineas_cortas(p, fin, linea, n_no_term, n_simb, t, leidas, pendiente);
      if (linea == n_no_term) break;
    }
    const int c = cabeza(p, fin, primer_simbolo, leidas.n_term, n_simb);
    if (c < 0) break;
    if constexpr (little) {
      const unsigned char* cuerpo = p;
      std::size_t largo = 0;
      std::uint32_t nalt = 0;
      if (linea_corta<false>(p, fin, nullptr, largo, nalt, t)) {
        pendiente.deja(leidas, fin, t, c, primer_simbolo[static_cast<unsigned char>(c)], cuerpo);
        continue;
      }
    }
    pendiente.guarda(leidas, fin, t);
    r.izquierda = static_cast<char>(c);
    r.nt = primer_simbolo[static_cast<unsigned char>(c)];
    std::size_t largo = 0;  // r.buf beyond it is room, kept from line to line
    r.nalt = 0;
    // A long line gets the room it needs at once: a rule stores at most a
    // byte for each byte of its line and one more, and it would otherwise
    // grow by copies, each leaving its pages behind.
    const auto resto = static_cast<std::size_t>(fin - p);
    if (resto > regla_corta && iguales(carga(p), '\n') == 0 && std::memchr(p, '\n', regla_corta) == nullptr) {
      const void* salto = std::memchr(p, '\n', resto);
      const std::size_t de_la_linea =
          salto == nullptr ? resto : static_cast<std::size_t>(static_cast<const unsigned char*>(salto) - p);
      r.buf.reserve(de_la_linea + 8);  // and the eight bytes that a step stores at once
      paginas.reset();
      paginas.emplace(r.buf.data(), r.buf.capacity(), std::size_t{1} << 18);
    }
    if (alternativas(p, fin, r.buf, largo, r.nalt, t) == final_llano::EXACTA) {
      r.buf.resize(largo);
      return true;
    }
    leidas.guarda(static_cast<unsigned char>(c), r.nt, r.buf, largo, r.nalt);
  }
  pendiente.guarda(leidas, fin, t);
  return false;
}

}  // namespace gomix::lectura_gra
