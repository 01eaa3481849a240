// construye: the subset construction.
//
// A set is kept as its key, a run of 32-bit words: the bit map of the
// Thompson states (`palabras` words) when the set has at least that many
// members, and otherwise the list of its members in increasing order,
// which is then shorter than a bit map. Each set has exactly one key, so
// two sets are equal when their keys are, and a table of hashes finds a
// set's state. Dense sets of a small automaton (the 2^n sets of
// (a|b)*a(a|b)... take 16 bytes each) and sparse sets of a long expression
// both stay small.

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "construye.h"

namespace construye {

void afd::miembros(std::size_t s, std::vector<std::int32_t>& en) const {
  en.clear();
  const std::uint32_t* clave = claves.data() + comienzo[s];
  const std::size_t largo = static_cast<std::size_t>(comienzo[s + 1] - comienzo[s]);
  if (largo < palabras) {
    en.assign(clave, clave + largo);
    return;
  }
  for (std::size_t w = 0; w < largo; ++w)
    for (std::uint32_t bits = clave[w]; bits != 0; bits &= bits - 1)
      en.push_back(static_cast<std::int32_t>(32 * w + static_cast<std::size_t>(__builtin_ctz(bits))));
}

namespace {

std::uint64_t mezcla(const std::uint32_t* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

class construccion {
 public:
  construccion(const afn& a, std::string_view alfa, std::uint32_t limite, afd& d)
      : a_(a), limite_(limite), d_(d), visto_(a.estados.size(), 0), movidos_(alfa.size()) {
    d_ = {};
    d_.alfa = std::string(alfa);
    d_.palabras = static_cast<std::uint32_t>((a.estados.size() + 31) / 32);
    d_.comienzo.push_back(0);
    std::fill(std::begin(columna_), std::end(columna_), -1);
    for (std::size_t j = 0; j < alfa.size(); ++j) columna_[static_cast<unsigned char>(alfa[j])] = static_cast<int>(j);
    tabla_.assign(1024, 0);
  }

  resultado ejecuta() {
    semillas_.assign(1, a_.inicial);
    std::int32_t t = 0;
    if (resultado r = busca(t); r != resultado::HECHO) return r;
    const std::size_t k = d_.alfa.size();
    std::vector<std::int32_t> conjunto;
    for (std::size_t s = 0; s < d_.num_estados(); ++s) {
      d_.miembros(s, conjunto);
      // The moves of the set on each symbol, gathered in one sweep.
      for (std::int32_t x : conjunto) {
        const estado_afn& e = a_.estados[static_cast<std::size_t>(x)];
        if (e.simb == 0) continue;
        const int j = columna_[static_cast<unsigned char>(e.simb)];
        assert(j >= 0 && "every symbol of the automaton is in alfa");
        movidos_[static_cast<std::size_t>(j)].push_back(e.uno);
      }
      for (std::size_t j = 0; j < k; ++j) {
        if (movidos_[j].empty()) continue;  // the empty set is no state
        semillas_.swap(movidos_[j]);
        movidos_[j].clear();
        if (resultado r = busca(t); r != resultado::HECHO) return r;
        d_.destinos[s * k + j] = t;
      }
    }
    return resultado::HECHO;
  }

 private:
  // The state of the ε-closure of semillas_, added when new: in t.
  resultado busca(std::int32_t& t) {
    cierra();
    codifica();
    const std::uint64_t h = mezcla(clave_.data(), clave_.size());
    const std::size_t mascara = tabla_.size() - 1;
    std::size_t i = h & mascara;
    for (; tabla_[i] != 0; i = (i + 1) & mascara) {
      const std::size_t s = tabla_[i] - 1;
      const std::size_t largo = static_cast<std::size_t>(d_.comienzo[s + 1] - d_.comienzo[s]);
      if (largo == clave_.size() &&
          std::memcmp(d_.claves.data() + d_.comienzo[s], clave_.data(), largo * sizeof(std::uint32_t)) == 0) {
        t = static_cast<std::int32_t>(s);
        return resultado::HECHO;
      }
    }
    // A new state.
    const std::size_t n = d_.num_estados();
    if (n >= limite_) return resultado::DEMASIADOS_ESTADOS;
    if (d_.claves.size() + clave_.size() + d_.destinos.size() + d_.alfa.size() > maximo_de_palabras)
      return resultado::DEMASIADA_MEMORIA;
    d_.claves.insert(d_.claves.end(), clave_.begin(), clave_.end());
    d_.comienzo.push_back(d_.claves.size());
    d_.final.push_back(visto_[static_cast<std::size_t>(a_.final)] == vuelta_ ? 1 : 0);
    d_.destinos.resize(d_.destinos.size() + d_.alfa.size(), -1);
    tabla_[i] = static_cast<std::uint32_t>(n + 1);
    t = static_cast<std::int32_t>(n);
    if (2 * (n + 1) > tabla_.size()) agranda();
    return resultado::HECHO;
  }

  // miembros_: the ε-closure of semillas_, each state marked in visto_.
  void cierra() {
    if (++vuelta_ == 0) {  // the marks wrapped around: clear them all
      std::fill(visto_.begin(), visto_.end(), 0);
      vuelta_ = 1;
    }
    miembros_.clear();
    pendientes_.clear();
    for (std::int32_t x : semillas_) {
      if (visto_[static_cast<std::size_t>(x)] == vuelta_) continue;
      visto_[static_cast<std::size_t>(x)] = vuelta_;
      pendientes_.push_back(x);
    }
    while (!pendientes_.empty()) {
      const std::int32_t x = pendientes_.back();
      pendientes_.pop_back();
      miembros_.push_back(x);
      const estado_afn& e = a_.estados[static_cast<std::size_t>(x)];
      if (e.simb != 0) continue;
      for (std::int32_t y : {e.uno, e.otro}) {
        if (y < 0 || visto_[static_cast<std::size_t>(y)] == vuelta_) continue;
        visto_[static_cast<std::size_t>(y)] = vuelta_;
        pendientes_.push_back(y);
      }
    }
  }

  // clave_: the key of miembros_.
  void codifica() {
    clave_.clear();
    if (miembros_.size() >= d_.palabras) {
      clave_.assign(d_.palabras, 0);
      for (std::int32_t x : miembros_) clave_[static_cast<std::size_t>(x) / 32] |= std::uint32_t{1} << (x % 32);
      return;
    }
    std::sort(miembros_.begin(), miembros_.end());
    clave_.assign(miembros_.begin(), miembros_.end());
  }

  void agranda() {
    std::vector<std::uint32_t> nueva(2 * tabla_.size(), 0);
    const std::size_t mascara = nueva.size() - 1;
    for (std::size_t s = 0; s < d_.num_estados(); ++s) {
      const std::uint64_t h = mezcla(d_.claves.data() + d_.comienzo[s], d_.comienzo[s + 1] - d_.comienzo[s]);
      std::size_t i = h & mascara;
      while (nueva[i] != 0) i = (i + 1) & mascara;
      nueva[i] = static_cast<std::uint32_t>(s + 1);
    }
    tabla_.swap(nueva);
  }

  const afn& a_;
  const std::uint32_t limite_;
  afd& d_;
  std::vector<std::uint32_t> visto_;                // per Thompson state, the last closure that reached it
  std::uint32_t vuelta_ = 0;                        // the current closure's mark
  std::vector<std::vector<std::int32_t>> movidos_;  // per symbol, the targets of the set being expanded
  std::vector<std::int32_t> semillas_;              // the states whose closure is sought
  std::vector<std::int32_t> pendientes_;            // the closure's states still to expand
  std::vector<std::int32_t> miembros_;              // the closure found
  std::vector<std::uint32_t> clave_;                // its key
  std::vector<std::uint32_t> tabla_;                // the hash table: state + 1, or 0 for a free slot
  int columna_[256] = {};                           // the column of each symbol; -1 none
};

}  // namespace

resultado subconjuntos(const afn& a, std::string_view alfa, std::uint32_t limite, afd& d) {
  construccion c(a, alfa, limite, d);
  return c.ejecuta();
}

minimo::automata a_automata(const afd& d) {
  minimo::automata m;
  const std::size_t n = d.num_estados(), k = d.alfa.size();
  m.num_estados = static_cast<std::int32_t>(n);
  m.inicial = 0;
  m.estados.resize(n);
  for (std::size_t s = 0; s < n; ++s) {
    minimo::estado& e = m.estados[s];
    e.primera = static_cast<std::uint32_t>(m.trans.size());
    e.final = d.final[s];
    for (std::size_t j = 0; j < k; ++j) {
      const std::int32_t t = d.destino(s, j);
      if (t >= 0) m.trans.push_back({d.alfa[j], t});
    }
    e.num_trans = static_cast<std::uint32_t>(m.trans.size() - e.primera);
  }
  return m;
}

}  // namespace construye
