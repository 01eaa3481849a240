// gomix: the rules summarised and walked once (see resumen.h).
#include "resumen.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gomix {

namespace {

constexpr bool little = std::endian::native == std::endian::little;
constexpr std::uint64_t unos = 0x0101010101010101ULL;
constexpr std::uint64_t bajos = 0x7F7F7F7F7F7F7F7FULL;

// The bytes of x that are zero, each marked by its top bit: exact per
// byte, as no carry crosses from one byte to the next.
inline std::uint64_t ceros(std::uint64_t x) { return ~(((x & bajos) + bajos) | x | bajos); }

// Eight bytes from p, as a word whose lowest byte is the first.
inline std::uint64_t carga(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

constexpr auto fin = static_cast<unsigned char>(fin_alternativa);

// The key of the alternative d[inicio, e), of at most max_corta symbols,
// whose terminator is d[e]: its bytes, the first lowest, and its length
// plus one in the top byte, so that no key is 0 and no two alternatives
// share one.
inline std::uint64_t clave(const char* d, std::size_t inicio, std::size_t e) {
  const std::size_t largo = e - inicio;
  std::uint64_t v = 0;
  if (little && e >= 7) {
    // The eight bytes that end with the terminator, less it and what
    // stands before the alternative.
    v = (carga(d + e - 7) & (~std::uint64_t{0} >> 8)) >> (8 * (7 - largo));
  } else {
    for (std::size_t i = 0; i < largo; ++i) v |= std::uint64_t{static_cast<unsigned char>(d[inicio + i])} << (8 * i);
  }
  return v | (std::uint64_t{largo + 1} << 56);
}

// The short alternatives seen in one rule, told apart three ways: those
// of at most two symbols by a bit each, those of up to max_corta symbols
// by a key of their bytes, longer ones by a hash and their bytes; both
// tables by open addressing, at most half full.
class vistas {
 public:
  enum resultado {
    NUEVA,     // not seen before: recorded now
    REPETIDA,  // seen before
    LLENA      // not seen before, and not recorded: there is no room
  };

  // Whether the alternative of index i (corta) was seen, by the bits of
  // marcas(), which stay where they are.
  static bool vista_corta(const std::uint64_t* marcas, std::size_t i) { return (marcas[i / 64] >> (i % 64) & 1) != 0; }
  const std::uint64_t* marcas() const { return marcas_.data(); }

  // Each records an alternative unless it was seen before, or unless
  // `cabe` is false. By its index (corta):
  resultado anota_corta(std::size_t i, bool cabe) {
    std::uint64_t& palabra = marcas_[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if ((palabra & bit) != 0) return REPETIDA;
    if (!cabe) return LLENA;
    palabra |= bit;
    ++cuantas_;
    con_marcas_ = true;
    return NUEVA;
  }
  // By its key (clave):
  resultado anota(std::uint64_t k, bool cabe) {
    std::size_t h = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> desplaza_);
    const std::size_t mascara = t_.size() - 1;
    for (; t_[h] != 0; h = (h + 1) & mascara)
      if (t_[h] == k) return REPETIDA;
    if (!cabe) return LLENA;
    t_[h] = k;
    if (2 * ++cuantas_ > t_.size()) crece();
    return NUEVA;
  }
  // Whole with its terminator, as it would be written at the end of
  // propias, where the earlier ones are:
  resultado anota_mediana(std::string_view alt, const std::string& propias, bool cabe) {
    const std::uint64_t k = huella(alt);
    std::size_t h = static_cast<std::size_t>(k >> desplaza_medianas_);
    const std::size_t mascara = medianas_.size() - 1;
    for (; medianas_[h].huella != 0; h = (h + 1) & mascara) {
      const mediana& m = medianas_[h];
      if (m.huella == k && std::string_view(propias).substr(m.donde, m.largo) == alt) return REPETIDA;
    }
    if (!cabe) return LLENA;
    medianas_[h] = {k, static_cast<std::uint32_t>(propias.size()), static_cast<std::uint32_t>(alt.size())};
    ++cuantas_;
    if (2 * ++num_medianas_ > medianas_.size()) crece_medianas();
    return NUEVA;
  }
  std::size_t size() const { return cuantas_; }

  // Empty again, for the next rule, at the first size.
  void vacia() {
    if (t_.size() == inicial)
      std::fill(t_.begin(), t_.end(), 0);
    else
      t_.assign(inicial, 0);
    desplaza_ = 64 - std::countr_zero(inicial);
    cuantas_ = 0;
    if (con_marcas_) std::fill(marcas_.begin(), marcas_.end(), 0);
    con_marcas_ = false;
    if (num_medianas_ > 0) medianas_.assign(inicial_medianas, {});
    desplaza_medianas_ = 64 - std::countr_zero(inicial_medianas);
    num_medianas_ = 0;
  }

  // The index of the alternative d[inicio, e), of at most two symbols:
  // 0 for the empty one, then one per symbol, then one per pair.
  static std::size_t corta(const char* d, std::size_t inicio, std::size_t e) {
    const auto b = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(d[i])); };
    if (e == inicio) return 0;
    if (e == inicio + 1) return 1 + b(inicio);
    return 257 + (b(inicio) << 8 | b(inicio + 1));
  }

 private:
  struct mediana {
    std::uint64_t huella = 0;  // its hash; 0 for a free slot
    std::uint32_t donde = 0;   // where it starts in propias
    std::uint32_t largo = 0;   // its bytes, with its terminator
  };

  // A hash of the bytes of alt, never 0.
  static std::uint64_t huella(std::string_view alt) {
    std::uint64_t h = alt.size() * 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    auto mezcla = [&h](std::uint64_t w) {
      h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
      h ^= h >> 31;
    };
    for (; alt.size() - i >= 8; i += 8) mezcla(carga(alt.data() + i));
    std::uint64_t resto = 0;
    std::memcpy(&resto, alt.data() + i, alt.size() - i);
    mezcla(resto);
    return (h * 0x94D049BB133111EBULL) | 1;
  }

  void crece_medianas() {
    std::vector<mediana> antes(medianas_.size() * 2);
    antes.swap(medianas_);
    --desplaza_medianas_;
    const std::size_t mascara = medianas_.size() - 1;
    for (const mediana& m : antes) {
      if (m.huella == 0) continue;
      std::size_t h = static_cast<std::size_t>(m.huella >> desplaza_medianas_);
      while (medianas_[h].huella != 0) h = (h + 1) & mascara;
      medianas_[h] = m;
    }
  }

  void crece() {
    std::vector<std::uint64_t> antes(t_.size() * 2, 0);
    antes.swap(t_);
    --desplaza_;
    const std::size_t mascara = t_.size() - 1;
    for (std::uint64_t k : antes) {
      if (k == 0) continue;
      std::size_t h = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> desplaza_);
      while (t_[h] != 0) h = (h + 1) & mascara;
      t_[h] = k;
    }
  }

  static constexpr std::size_t inicial = 1024;                             // slots of a new table, a power of two
  std::vector<std::uint64_t> t_ = std::vector<std::uint64_t>(inicial, 0);  // the slots: 0 is free
  int desplaza_ = 64 - std::countr_zero(inicial);                          // a hash's top bits pick the slot
  std::size_t cuantas_ = 0;                                                // alternatives recorded
  std::vector<std::uint64_t> marcas_ = std::vector<std::uint64_t>((257 + 65536 + 63) / 64, 0);  // by index
                                                                                                // (corta): seen
  bool con_marcas_ = false;                                                 // some bit of marcas_ is set
  static constexpr std::size_t inicial_medianas = 64;                       // the same for the longer ones
  std::vector<mediana> medianas_ = std::vector<mediana>(inicial_medianas);  // their slots
  int desplaza_medianas_ = 64 - std::countr_zero(inicial_medianas);         // a hash's top bits pick the slot
  std::size_t num_medianas_ = 0;                                            // the longer ones recorded
};

// Summarises the rule text s: its new short alternatives go to propias,
// the rest, as stretches of s, to trozos. `quedan` is what propias may
// still take, in bytes, for all the rules.
class resumidor {
 public:
  resumidor(std::string_view s, std::string& propias, std::vector<std::string_view>& trozos, vistas& v,
            const limites& l, std::size_t& quedan)
      : s_(s), propias_(propias), trozos_(trozos), v_(v), l_(l), quedan_(quedan) {}

  void resume() {
    const char* d = s_.data();
    const std::size_t n = s_.size();
    std::size_t i = 0;
    std::size_t inicio = 0;  // where the current alternative starts
    const std::uint64_t* marcas = v_.marcas();
    if constexpr (little) {
      while (n - i >= 8) {
        for (std::uint64_t m = ceros(carga(d + i) ^ (unos * fin)); m != 0; m &= m - 1) {
          const std::size_t e = i + static_cast<std::size_t>(std::countr_zero(m)) / 8;
          // The common case inline: a repeat of at most two symbols.
          if (e - inicio > 2 || !vistas::vista_corta(marcas, vistas::corta(d, inicio, e))) termina(inicio, e);
          inicio = e + 1;
        }
        i += 8;
        if (i - inicio > 2 * 8 && i < n) {
          // A long alternative: its end is found in one search.
          const void* q = std::memchr(d + i, fin, n - i);
          if (q == nullptr) break;  // no terminator: not a rule's text
          const auto e = static_cast<std::size_t>(static_cast<const char*>(q) - d);
          termina(inicio, e);
          inicio = e + 1;
          i = e + 1;
        }
      }
    }
    for (; i < n; ++i)
      if (static_cast<unsigned char>(d[i]) == fin) {
        termina(inicio, i);
        inicio = i + 1;
      }
    if (hasta_ > desde_) trozos_.push_back(s_.substr(desde_, hasta_ - desde_));
  }

 private:
  // The alternative s[inicio, e), whose terminator is s[e]: left out as a
  // repeat, kept apart as new, or walked where it stands.
  [[gnu::noinline]] void termina(std::size_t inicio, std::size_t e) {
    const char* d = s_.data();
    if (e - inicio <= max_mediana) {
      const bool cabe = v_.size() < l_.por_regla && quedan_ > e - inicio;
      const auto r = e - inicio <= 2           ? v_.anota_corta(vistas::corta(d, inicio, e), cabe)
                     : e - inicio <= max_corta ? v_.anota(clave(d, inicio, e), cabe)
                                               : v_.anota_mediana(s_.substr(inicio, e + 1 - inicio), propias_, cabe);
      if (r == vistas::REPETIDA) return;
      if (r == vistas::NUEVA) {
        propias_.append(d + inicio, e + 1 - inicio);
        quedan_ -= e + 1 - inicio;
        return;
      }
    }
    guarda(inicio, e + 1);
  }

  // s[a, b), whole alternatives, is to be walked where it stands. Stretches
  // closer than `hueco` are joined, the alternatives between them walked
  // again: at most one stretch per `hueco` bytes of the rule.
  void guarda(std::size_t a, std::size_t b) {
    constexpr std::size_t hueco = 64;
    if (hasta_ > desde_ && a - hasta_ <= hueco) {
      hasta_ = b;
      return;
    }
    if (hasta_ > desde_) trozos_.push_back(s_.substr(desde_, hasta_ - desde_));
    desde_ = a;
    hasta_ = b;
  }

  std::string_view s_;                     // the rule's text
  std::string& propias_;                   // its distinct short alternatives
  std::vector<std::string_view>& trozos_;  // its stretches to walk
  vistas& v_;                              // its short alternatives seen
  const limites& l_;                       // what may be kept apart
  std::size_t& quedan_;                    // bytes propias may still take, for all the rules
  std::size_t desde_ = 0, hasta_ = 0;      // the stretch being gathered, s[desde_, hasta_); none while equal
};

}  // namespace

resumen_reglas resume(const limites& l) {
  const std::size_t num_nt = g.no_terminales_vivos.size();
  resumen_reglas r;
  r.propias.resize(num_nt);
  r.trozos.resize(num_nt);
  vistas v;
  std::size_t quedan = std::min<std::size_t>(l.en_total, 0xFFFFFFFF);  // places in propias are 32-bit
  std::vector<std::string_view> tramos;                                // the stretches of the current rule
  for (std::size_t a = 0; a < num_nt; ++a) {
    const regla* regla = g.gram[g.no_terminales_vivos[a]].get();
    if (regla == nullptr) continue;
    tramos.clear();
    v.vacia();
    resumidor(regla->simbolos, r.propias[a], tramos, v, l, quedan).resume();
    r.propias[a].shrink_to_fit();
    if (!r.propias[a].empty()) r.trozos[a].push_back(r.propias[a]);
    r.trozos[a].insert(r.trozos[a].end(), tramos.begin(), tramos.end());
  }
  return r;
}

// Each symbol x "sees" the symbols after it up to the first that is not a
// nullable nonterminal, that one included; the start of an alternative
// (written fin_alternativa, as the terminator before it) sees what may
// begin it, and the terminator is seen by what may end it. The walk keeps
// the pairs side by side in `par`, the pairs around one nullable
// nonterminal alone in `salto`, and, in a longer run of nullable
// nonterminals, the set of symbols that see the current one (`corrida`,
// which grows until the run ends), joined to `ven` of each symbol
// reached with each new version of the set.
void recorre(resumen_reglas& r, const std::array<unsigned char, 256>& anulable) {
  const std::size_t num_nt = r.trozos.size();
  r.comienzos.assign(num_nt, {});
  r.finales.assign(num_nt, {});
  r.siguen = {};
  std::vector<unsigned char> par(256 * 256, 0);    // par[x * 256 + y] = 1: y stands right after x
  std::vector<unsigned char> salto(256 * 256, 0);  // salto[x * 256 + y] = 1: y after x past one nullable one
  std::array<octetos, 256> ven{};                  // by byte y: the x that see y past nullable nonterminals
  std::array<std::uint64_t, 256> version_de{};     // by byte y: the version of corrida last joined to ven[y]
  std::array<std::uint64_t, 256> al_dia{};         // by byte y: a version of corrida that holds y and was
                                                   // joined to ven[y]
  std::uint64_t version = 0;
  for (std::size_t a = 0; a < num_nt; ++a) {
    for (std::string_view t : r.trozos[a]) {
      const auto* p = reinterpret_cast<const unsigned char*>(t.data());
      const auto* const tope = p + t.size();
      unsigned prev = fin;                 // every piece begins an alternative
      const unsigned char* uno_a_uno = p;  // below this, byte by byte: a word near it held a nullable one
      while (p != tope) {
        if (little && p >= uno_a_uno && tope - p >= 8) {
          // Eight pairs at a time while no nullable nonterminal comes.
          const std::uint64_t w = carga(reinterpret_cast<const char*>(p));
          std::array<unsigned, 8> b;
          unsigned alguno = 0;
          for (std::size_t k = 0; k < 8; ++k) {
            b[k] = static_cast<unsigned>(w >> (8 * k)) & 0xFF;
            alguno |= anulable[b[k]];
          }
          if (alguno == 0) {
            par[prev * 256 + b[0]] = 1;
            for (std::size_t k = 1; k < 8; ++k) par[b[k - 1] * 256 + b[k]] = 1;
            prev = b[7];
            p += 8;
            continue;
          }
          uno_a_uno = p + 64;  // where nullable ones are common, words are seldom tried
        }
        unsigned char c = *p++;
        par[prev * 256 + c] = 1;
        if (anulable[c] == 0) {
          prev = c;
          continue;
        }
        const unsigned char d = *p;  // there is one: the terminator is never nullable
        if (anulable[d] == 0) {
          // A run of c alone: prev sees d past it.
          par[c * 256 + d] = 1;
          salto[prev * 256 + d] = 1;
          prev = d;
          ++p;
          continue;
        }
        // A longer run of nullable nonterminals from c on. It ends before
        // the alternative's terminator at the latest.
        octetos corrida;
        corrida.pon(static_cast<unsigned char>(prev));
        corrida.pon(c);
        ++version;
        while (true) {
          c = *p++;
          if (al_dia[c] == version) continue;  // most of a long run: nothing new
          if (version_de[c] != version) {
            ven[c] |= corrida;
            version_de[c] = version;
          }
          if (anulable[c] == 0) break;
          if (corrida.tiene(c)) {
            al_dia[c] = version;
          } else {
            corrida.pon(c);
            ++version;
          }
        }
        prev = c;
      }
    }
    // What begins and ends an alternative belongs to this rule: taken out
    // of the pairs before the next rule.
    octetos& comienzos = r.comienzos[a];
    octetos& finales = r.finales[a];
    for (unsigned y = 0; y < 256; ++y) {
      const auto b = static_cast<unsigned char>(y);
      if (par[fin * 256 + y] != 0 || salto[fin * 256 + y] != 0) comienzos.pon(b);
      par[fin * 256 + y] = 0;
      salto[fin * 256 + y] = 0;
      if (ven[y].tiene(fin)) comienzos.pon(b);
      ven[y].w[fin >> 6] &= ~(std::uint64_t{1} << (fin & 63));
      if (par[y * 256 + fin] != 0 || salto[y * 256 + fin] != 0) finales.pon(b);
      par[y * 256 + fin] = 0;
      salto[y * 256 + fin] = 0;
    }
    finales |= ven[fin];
    ven[fin] = {};
  }
  for (unsigned x = 0; x < 256; ++x)
    for (unsigned y = 0; y < 256; ++y)
      if (par[x * 256 + y] != 0 || salto[x * 256 + y] != 0 || ven[y].tiene(static_cast<unsigned char>(x)))
        r.siguen[x].pon(static_cast<unsigned char>(y));
  r.recorrido = true;
}

}  // namespace gomix
