// gomix: the rules summarised and walked once (see resumen.h).
#include "resumen.h"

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

// The keys of the short alternatives seen in one rule: open addressing,
// at most half full.
class vistas {
 public:
  enum resultado { NUEVA, REPETIDA, LLENA };

  // Records k unless it is there already, or unless `cabe` is false.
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
  std::size_t size() const { return cuantas_; }

  // Empty again, for the next rule, at the first size.
  void vacia() {
    if (t_.size() == inicial)
      std::fill(t_.begin(), t_.end(), 0);
    else
      t_.assign(inicial, 0);
    desplaza_ = 64 - std::countr_zero(inicial);
    cuantas_ = 0;
  }

 private:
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
  std::size_t cuantas_ = 0;                                                // keys recorded
};

// Summarises the rule text s: its new short alternatives go to propias,
// the rest, as stretches of s, to trozos. `quedan` is what propias may
// still take, in bytes, for all the rules.
void resume_regla(std::string_view s, std::string& propias, std::vector<std::string_view>& trozos, vistas& v,
                  const limites& l, std::size_t& quedan) {
  // Stretches closer than this are joined, the alternatives between them
  // walked again: at most one stretch per `hueco` bytes of the rule.
  constexpr std::size_t hueco = 64;
  const char* d = s.data();
  const std::size_t n = s.size();
  std::size_t desde = 0, hasta = 0;                  // the stretch being gathered, s[desde, hasta); none while equal
  auto guarda = [&](std::size_t a, std::size_t b) {  // s[a, b), whole alternatives, is to be walked
    if (hasta > desde && a - hasta <= hueco) {
      hasta = b;
      return;
    }
    if (hasta > desde) trozos.push_back(s.substr(desde, hasta - desde));
    desde = a;
    hasta = b;
  };
  std::size_t inicio = 0;              // where the current alternative starts
  auto termina = [&](std::size_t e) {  // the current alternative ends at s[e]
    if (e - inicio <= max_corta) {
      const bool cabe = v.size() < l.por_regla && quedan > max_corta;
      switch (v.anota(clave(d, inicio, e), cabe)) {
        case vistas::REPETIDA: inicio = e + 1; return;
        case vistas::NUEVA:
          propias.append(d + inicio, e + 1 - inicio);
          quedan -= e + 1 - inicio;
          inicio = e + 1;
          return;
        case vistas::LLENA: break;
      }
    }
    guarda(inicio, e + 1);
    inicio = e + 1;
  };

  std::size_t i = 0;
  if constexpr (little) {
    while (n - i >= 8) {
      for (std::uint64_t m = ceros(carga(d + i) ^ (unos * fin)); m != 0; m &= m - 1)
        termina(i + static_cast<std::size_t>(std::countr_zero(m)) / 8);
      i += 8;
      if (i - inicio > 2 * 8 && i < n) {
        // A long alternative: its end is found in one search.
        const void* q = std::memchr(d + i, fin, n - i);
        if (q == nullptr) break;  // no terminator: not a rule's text
        const auto e = static_cast<std::size_t>(static_cast<const char*>(q) - d);
        termina(e);
        i = e + 1;
      }
    }
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(d[i]) == fin) termina(i);
  if (hasta > desde) trozos.push_back(s.substr(desde, hasta - desde));
}

}  // namespace

resumen_reglas resume(const limites& l) {
  const std::size_t num_nt = g.no_terminales_vivos.size();
  resumen_reglas r;
  r.propias.resize(num_nt);
  r.trozos.resize(num_nt);
  vistas v;
  std::size_t quedan = l.en_total;
  std::vector<std::string_view> tramos;  // the stretches of the current rule
  for (std::size_t a = 0; a < num_nt; ++a) {
    const regla* regla = g.gram[g.no_terminales_vivos[a]].get();
    if (regla == nullptr) continue;
    tramos.clear();
    v.vacia();
    resume_regla(regla->simbolos, r.propias[a], tramos, v, l, quedan);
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
// the pairs side by side in `par`, and, in a run of nullable
// nonterminals, the set of symbols that see the current one (`corrida`,
// which grows until the run ends), joined to `ven` of each symbol
// reached with each new version of the set.
void recorre(resumen_reglas& r, const std::array<unsigned char, 256>& anulable) {
  const std::size_t num_nt = r.trozos.size();
  r.comienzos.assign(num_nt, {});
  r.finales.assign(num_nt, {});
  r.siguen = {};
  std::vector<unsigned char> par(256 * 256, 0);  // par[x * 256 + y] = 1: y stands right after x
  std::array<octetos, 256> ven{};                // by byte y: the x that see y past nullable nonterminals
  std::array<std::uint64_t, 256> version_de{};   // by byte y: the version of corrida last joined to ven[y]
  std::uint64_t version = 0;
  for (std::size_t a = 0; a < num_nt; ++a) {
    for (std::string_view t : r.trozos[a]) {
      const auto* p = reinterpret_cast<const unsigned char*>(t.data());
      const auto* const tope = p + t.size();
      unsigned prev = fin;  // every piece begins an alternative
      while (p != tope) {
        unsigned char c = *p++;
        par[prev * 256 + c] = 1;
        if (anulable[c] == 0) {
          prev = c;
          continue;
        }
        // A run of nullable nonterminals from c on. It ends before the
        // alternative's terminator at the latest.
        octetos corrida;
        corrida.pon(static_cast<unsigned char>(prev));
        corrida.pon(c);
        ++version;
        while (true) {
          c = *p++;
          if (version_de[c] != version) {
            ven[c] |= corrida;
            version_de[c] = version;
          }
          if (anulable[c] == 0) break;
          if (!corrida.tiene(c)) {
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
      if (par[fin * 256 + y] != 0) comienzos.pon(b);
      par[fin * 256 + y] = 0;
      if (ven[y].tiene(fin)) comienzos.pon(b);
      ven[y].w[fin >> 6] &= ~(std::uint64_t{1} << (fin & 63));
      if (par[y * 256 + fin] != 0) finales.pon(b);
      par[y * 256 + fin] = 0;
    }
    finales |= ven[fin];
    ven[fin] = {};
  }
  for (unsigned x = 0; x < 256; ++x)
    for (unsigned y = 0; y < 256; ++y)
      if (par[x * 256 + y] != 0 || ven[y].tiene(static_cast<unsigned char>(x)))
        r.siguen[x].pon(static_cast<unsigned char>(y));
  r.recorrido = true;
}

}  // namespace gomix
