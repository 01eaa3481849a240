// gomix: the nullable nonterminals, FIRST and FOLLOW, each a fixpoint over
// the tables that LeeGram filled.
#include "gomix.h"
#include "resumen.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string_view>

namespace gomix {

using sets::cnjini;
using sets::cnjins;
using sets::cnjper;
using sets::cnjuni;
using sets::cnjvac;

namespace {

bool es_terminal(simbolo s) { return static_cast<std::uint32_t>(s) < g.num_term; }

// The rule of the nonterminal at position nt; null without a rule line.
const regla* regla_de(std::uint32_t nt) { return g.gram[g.no_terminales_vivos[nt]].get(); }

// How many of the leading symbols of sim are nonterminals known to be
// nullable: the index of its first other symbol, or of its terminator.
std::size_t salta_anulables(alternativa sim) {
  for (std::size_t i = 0;; ++i) {
    const auto c = static_cast<unsigned char>(sim[i]);
    if (c == fin_alternativa || g.terminal[c] || cnjper(*g.anulables, g.posicion[c]) == 0) return i;
  }
}

// Whether alt is equal to anterior, the alternative before it. Most
// alternatives are a few bytes long: comparing them here costs less than
// a call of memcmp.
bool repite(alternativa alt, alternativa anterior) {
  if (alt.size() != anterior.size()) return false;
  if (alt.size() > 16) return alt == anterior;
  for (std::size_t i = 0; i < alt.size(); ++i)
    if (alt[i] != anterior[i]) return false;
  return true;
}

// A new empty set for num_ele elements (at least one), or memory_error.
sets::set_ptr crea(std::uint32_t num_ele) {
  sets::set_ptr cj = cnjini(std::max<std::uint32_t>(num_ele, 1));
  if (cj == nullptr) basic::memory_error();
  return cj;
}

}  // namespace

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
    const auto letra = static_cast<unsigned char>(g.alfabeto[static_cast<std::uint32_t>(s)]);
    std::uint32_t& pos = g.posicion[letra];
    g.terminal[letra] = es_terminal(s);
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

  g.resumen.reset();  // summarised by busca_anulables, for these rules
  g.anulables = crea(num_nt);
  cnjvac(*g.anulables);
  g.primeros.clear();
  g.primeros.resize(num_nt);
  g.pri_def.assign(num_nt, 0);
  g.visitados = crea(num_nt);
  for (auto* tabla : {&g.iniciales, &g.iniciales_nt, &g.siguientes, &g.siguientes_nt}) {
    tabla->clear();
    tabla->reserve(num_nt);
  }
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) {
    g.iniciales.push_back(crea(num_t));
    g.iniciales_nt.push_back(crea(num_nt));
    g.siguientes.push_back(crea(num_t + 1));  // used without emptying: a new set is empty
    g.siguientes_nt.push_back(crea(num_nt));
  }
}

boolean es_anulable_alt(alternativa sim) { return sim[salta_anulables(sim)] == fin_alternativa ? TRUE : FALSE; }

boolean es_anulable_nt(std::uint32_t nt) {
  for (alternativa alt : alternativas(regla_de(nt)))
    if (es_anulable_alt(alt) == TRUE) return TRUE;
  return FALSE;
}

namespace {

// The alternatives that wait on each nonterminal position, as places in
// the live rules laid end to end (`lugar`: 32 bits while the rules fit,
// 64 beyond). Each list is a chain of small blocks from one pool, so that
// moving an alternative from one list to another never copies a list, and
// the blocks of a list that has been woken serve the others.
template <class lugar>
class esperas {
 public:
  esperas() { cabeza_.fill(ninguno); }

  void espera(std::uint32_t x, lugar l) {
    std::uint32_t h = cabeza_[x];
    if (h == ninguno || bloques_[h].cuantos == capacidad) {
      std::uint32_t nuevo;
      if (!libres_.empty()) {
        nuevo = libres_.back();
        libres_.pop_back();
        bloques_[nuevo] = bloque{};
      } else {
        nuevo = static_cast<std::uint32_t>(bloques_.size());
        bloques_.emplace_back();
      }
      bloques_[nuevo].siguiente = h;
      cabeza_[x] = h = nuevo;
    }
    bloque& b = bloques_[h];
    b.lugares[b.cuantos++] = l;
  }

  // Empties the list of x, calling despierta for each of its places. It
  // may add to the other lists, never to the one of x.
  template <class F>
  void despierta_a(std::uint32_t x, F&& despierta) {
    std::uint32_t h = cabeza_[x];
    cabeza_[x] = ninguno;
    while (h != ninguno) {
      const bloque& b = bloques_[h];  // a deque keeps its elements in place as it grows
      for (std::uint32_t i = 0; i < b.cuantos; ++i) despierta(b.lugares[i]);
      const std::uint32_t siguiente = b.siguiente;
      libres_.push_back(h);
      h = siguiente;
    }
  }

 private:
  static constexpr std::uint32_t ninguno = 0xFFFFFFFF;
  static constexpr std::uint32_t capacidad = (256 - 2 * sizeof(std::uint32_t)) / sizeof(lugar);
  struct bloque {
    std::array<lugar, capacidad> lugares;  // the first `cuantos` are waiting
    std::uint32_t cuantos = 0;             // places in use
    std::uint32_t siguiente = ninguno;     // next block of the same list
  };
  std::deque<bloque> bloques_;             // every block ever made
  std::vector<std::uint32_t> libres_;      // blocks of woken lists, free again
  std::array<std::uint32_t, 256> cabeza_;  // by nonterminal position: its newest block, or ninguno
};

// A piece of the summarised rules, and the rule it belongs to.
struct texto_de {
  std::uint32_t a;     // the rule's nonterminal position
  std::string_view t;  // whole alternatives of the rule
};

// By byte: 1 for a nonterminal that g.anulables holds.
std::array<unsigned char, 256> anulables_por_byte() {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c)
    if (g.primer_simbolo[c] >= 0 && !g.terminal[c])
      t[c] = static_cast<unsigned char>(cnjper(*g.anulables, g.posicion[c]));
  return t;
}

// Past the nonterminals that `salta` marks in s[p, n), which ends with a
// byte it does not mark: eight at a time while it can.
std::size_t salta_conocidas(const unsigned char* s, std::size_t n, std::size_t p,
                            const std::array<unsigned char, 256>& salta) {
  if constexpr (std::endian::native == std::endian::little) {
    while (n - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s + p, 8);
      unsigned todos = 1;
      for (int k = 0; k < 8; ++k) todos &= salta[(w >> (8 * k)) & 0xFF];
      if (todos == 0) break;
      p += 8;
    }
  }
  while (salta[s[p]] != 0) ++p;
  return p;
}

// busca_anulables with places of the type lugar, over the pieces of the
// summarised rules; inicio[k] is where piece k starts with the pieces
// laid end to end.
template <class lugar>
void propaga_anulables(const std::vector<texto_de>& textos, const std::vector<std::size_t>& inicio) {
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  esperas<lugar> lista;
  // By nonterminal position x: the rules with an alternative that waits at
  // x as its last symbol, so that x being nullable makes them nullable.
  std::vector<std::array<std::uint64_t, 4>> ultimo(num_nt);
  std::vector<std::uint32_t> nuevos;                            // nullable, whose waiting alternatives must move on
  std::array<unsigned char, 256> salta = anulables_por_byte();  // by byte: a nonterminal known nullable
  std::vector<int> byte_de(num_nt, -1);  // by position: the byte of the nonterminal, if it has one
  for (unsigned c = 0; c < 256; ++c)
    if (g.primer_simbolo[c] >= 0 && !g.terminal[c]) byte_de[g.posicion[c]] = static_cast<int>(c);

  auto hazla_anulable = [&](std::uint32_t a) {
    cnjins(*g.anulables, a);
    nuevos.push_back(a);
    if (byte_de[a] >= 0) salta[static_cast<std::size_t>(byte_de[a])] = 1;
  };
  // Moves an alternative of piece k on from byte p: past the nonterminals
  // known to be nullable, to the end (its rule is nullable), to a terminal
  // (this alternative never will be) or to a nonterminal to wait on.
  auto avanza = [&](std::size_t k, std::size_t p) {
    const std::uint32_t a = textos[k].a;
    if (cnjper(*g.anulables, a) == 1) return;  // one alternative was enough
    const auto* s = reinterpret_cast<const unsigned char*>(textos[k].t.data());
    p = salta_conocidas(s, textos[k].t.size(), p, salta);
    const unsigned char c = s[p];
    if (c == static_cast<unsigned char>(fin_alternativa)) {
      hazla_anulable(a);
    } else if (g.terminal[c]) {
      return;
    } else if (s[p + 1] == static_cast<unsigned char>(fin_alternativa)) {
      ultimo[g.posicion[c]][a / 64] |= std::uint64_t{1} << (a % 64);  // no place needed to go on from
    } else {
      lista.espera(g.posicion[c], static_cast<lugar>(inicio[k] + p));
    }
  };

  for (std::size_t k = 0; k < textos.size(); ++k) {
    const std::string_view t = textos[k].t;
    alternativa anterior;  // an alternative equal to the one before it would wait beside it
    for (std::size_t p = 0; p < t.size() && cnjper(*g.anulables, textos[k].a) == 0;) {
      const std::size_t e = t.find(fin_alternativa, p);
      const alternativa alt = t.substr(p, e + 1 - p);
      if (!repite(alt, anterior)) {
        anterior = alt;
        avanza(k, p);
      }
      p = e + 1;
    }
  }
  while (!nuevos.empty()) {
    const std::uint32_t x = nuevos.back();
    nuevos.pop_back();
    for (std::uint32_t a = 0; a < num_nt; ++a)
      if ((ultimo[x][a / 64] >> (a % 64) & 1) != 0 && cnjper(*g.anulables, a) == 0) hazla_anulable(a);
    std::size_t k = 0;  // the piece of the place before: places of one list mostly share a piece
    lista.despierta_a(x, [&](lugar l) {
      // The piece the place lies in: the last one starting at or before it.
      if (l < inicio[k] || l >= inicio[k + 1])
        k = static_cast<std::size_t>(std::upper_bound(inicio.begin(), inicio.end(), l) - inicio.begin() - 1);
      avanza(k, l - inicio[k] + 1);
    });
  }
}

}  // namespace

// The least set closed under "a nonterminal with an alternative of
// nullable nonterminals only is nullable", as sweeps over the rules would
// find it, but over the summarised rules (resumen.h) and with every symbol
// looked at once: each alternative waits at its first nonterminal not yet
// known nullable and moves on only when that one is found to be.
void busca_anulables() {
  if (g.resumen == nullptr) g.resumen = std::make_shared<resumen_reglas>(resume());
  std::vector<texto_de> textos;
  std::vector<std::size_t> inicio{0};
  for (std::uint32_t a = 0; a < g.resumen->trozos.size(); ++a)
    for (std::string_view t : g.resumen->trozos[a]) {
      textos.push_back({a, t});
      inicio.push_back(inicio.back() + t.size());
    }
  if (inicio.back() <= std::numeric_limits<std::uint32_t>::max())
    propaga_anulables<std::uint32_t>(textos, inicio);
  else
    propaga_anulables<std::uint64_t>(textos, inicio);
}

// Every terminal that can begin the rest of the alternative: the walk goes
// on past nullable nonterminals only. A nonterminal already entered in this
// walk is not entered again; its first entry adds to the same accumulator.
void busca_primeros_alt(alternativa sim) {
  for (char letra : sim) {
    const auto c = static_cast<unsigned char>(letra);
    if (c == fin_alternativa) return;  // ε is not recorded in FIRST sets
    if (g.terminal[c]) {
      cnjins(*g.cnj_pri, g.posicion[c]);
      return;
    }
    const std::uint32_t x = g.posicion[c];
    if (cnjper(*g.visitados, x) == 0) busca_primeros_nt(x);
    if (cnjper(*g.anulables, x) == 0) return;
  }
}

// The alternatives of nt stand here for what begins them (iniciales and
// iniciales_nt): entering nt takes its terminals and enters each of its
// nonterminals, as a walk over the alternatives themselves would.
void busca_primeros_nt(std::uint32_t nt) {
  cnjins(*g.visitados, nt);
  if (g.pri_def[nt] == 1) {  // a finished set stands for everything below it
    cnjuni(*g.cnj_pri, *g.primeros[nt]);
    return;
  }
  cnjuni(*g.cnj_pri, *g.iniciales[nt]);
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  for (std::uint32_t x = 0; x < num_nt; ++x)
    // Depth: x enters visitados before any deeper call, so at most one
    // entry per live nonterminal (256) is ever open at once.
    if (cnjper(*g.iniciales_nt[nt], x) == 1 && cnjper(*g.visitados, x) == 0) busca_primeros_nt(x);
}

namespace {

// Closes each set of r under the relation it stands for: afterwards r[i]
// holds every position reachable from i.
void cierra(std::vector<octetos>& r) {
  for (std::size_t k = 0; k < r.size(); ++k)
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].tiene(static_cast<unsigned char>(k))) r[i] |= r[k];
}

// The summarised rules, walked, for the rules as they are now.
const resumen_reglas& recorridas() {
  if (g.resumen == nullptr) g.resumen = std::make_shared<resumen_reglas>(resume());
  if (!g.resumen->recorrido) recorre(*g.resumen, anulables_por_byte());
  return *g.resumen;
}

}  // namespace

// What begins the alternatives of each nonterminal past nullable ones
// (iniciales, iniciales_nt) comes from one walk of the summarised rules;
// FIRST of a nonterminal is then the union of iniciales over every
// nonterminal it reaches through iniciales_nt, itself included.
void busca_primeros() {
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  if (g.resumen != nullptr) g.resumen->recorrido = false;  // the walk needs the nullable set as it is now
  const resumen_reglas& r = recorridas();
  std::vector<octetos> alcance(num_nt);  // by position: the nonterminal positions it reaches
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) {
    alcance[nt].pon(static_cast<unsigned char>(nt));
    r.comienzos[nt].cada([&](unsigned char c) {
      if (c == static_cast<unsigned char>(fin_alternativa)) return;
      if (g.terminal[c]) {
        cnjins(*g.iniciales[nt], g.posicion[c]);
      } else {
        cnjins(*g.iniciales_nt[nt], g.posicion[c]);
        alcance[nt].pon(static_cast<unsigned char>(g.posicion[c]));
      }
    });
  }
  cierra(alcance);
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) {
    g.primeros[nt] = crea(num_t);
    alcance[nt].cada([&](unsigned char x) { cnjuni(*g.primeros[nt], *g.iniciales[x]); });
    g.pri_def[nt] = 1;
  }
}

namespace {

// FIRST of the rest of an alternative, as the sweep of recoger_siguientes
// builds it from the end, and its passing on to FOLLOW sets. Most rests
// begin with a terminal t or with a nonterminal x that is not nullable;
// their FIRST set is then {t} or FIRST(x) itself, which is named, not
// copied, and FOLLOW of a nonterminal takes FIRST(x) once per rule
// however often x follows it. Only a run of nullable nonterminals gathers
// a set of its own in cnj_pri, and it soon stops growing, so its changes
// are counted: a nonterminal that has already received this version of
// it, or whose FIRST set was already joined to it, is not joined again.
class primeros_del_resto {
 public:
  explicit primeros_del_resto(std::uint32_t num_nt) : recibida_(num_nt, 0), aportado_(num_nt, 0), tomados_(num_nt) {}

  void vacia() { modo_ = VACIO; }   // the rest is empty
  void terminal(std::uint32_t t) {  // the rest begins with terminal t
    modo_ = TERMINAL;
    quien_ = t;
  }
  void primeros(std::uint32_t x) {  // the rest begins with x, not nullable
    modo_ = cnjcmpvac(*g.primeros[x]) == 1 ? VACIO : PRIMEROS;
    quien_ = x;
  }
  void junta(std::uint32_t x) {  // the rest begins with x, nullable: FIRST(x) joins it
    if (modo_ == VACIO || (modo_ == PRIMEROS && quien_ == x)) return primeros(x);
    if (cnjcmpvac(*g.primeros[x]) == 1) return;
    if (modo_ != MEZCLA) mezcla();
    if (aportado_[x] == vaciado_) return;
    cnjuni(*g.cnj_pri, *g.primeros[x]);
    aportado_[x] = vaciado_;
    ++version_;
  }

  void da_a(std::uint32_t b) {  // FOLLOW of b receives FIRST of the rest
    switch (modo_) {
      case VACIO: return;
      case TERMINAL: cnjins(*g.siguientes[b], quien_); return;
      case PRIMEROS: {
        std::uint64_t& palabra = tomados_[b][quien_ / 64];
        const std::uint64_t bit = std::uint64_t{1} << (quien_ % 64);
        if ((palabra & bit) != 0) return;
        cnjuni(*g.siguientes[b], *g.primeros[quien_]);
        palabra |= bit;
        return;
      }
      case MEZCLA:
        if (recibida_[b] == version_) return;
        cnjuni(*g.siguientes[b], *g.cnj_pri);
        recibida_[b] = version_;
        return;
    }
  }

 private:
  // The rest named so far ({t} or FIRST(x)) becomes a set in cnj_pri.
  void mezcla() {
    cnjvac(*g.cnj_pri);
    ++vaciado_;
    ++version_;
    if (modo_ == TERMINAL) {
      cnjins(*g.cnj_pri, quien_);
    } else {
      cnjuni(*g.cnj_pri, *g.primeros[quien_]);
      aportado_[quien_] = vaciado_;
    }
    modo_ = MEZCLA;
  }

  enum { VACIO, TERMINAL, PRIMEROS, MEZCLA } modo_ = VACIO;
  std::uint32_t quien_ = 0;              // the terminal or nonterminal position that names the set
  std::uint64_t version_ = 1;            // of cnj_pri: changes whenever its elements may have changed
  std::uint64_t vaciado_ = 1;            // emptyings of cnj_pri
  std::vector<std::uint64_t> recibida_;  // by position: version of cnj_pri last joined to its FOLLOW set
  std::vector<std::uint64_t> aportado_;  // by position: emptying of cnj_pri after which its FIRST was joined
  std::vector<std::array<std::uint64_t, 4>> tomados_;  // by position: the x whose FIRST its FOLLOW set took
};

}  // namespace

// For every nonterminal B in an alternative of nt: FOLLOW of B receives
// FIRST of what comes after it, and B inherits FOLLOW of nt when that is
// nullable. FIRST of every rest is built in one sweep from the end of the
// alternative: with every FIRST set final, FIRST of B β is FIRST(B), joined
// with FIRST(β) when B is nullable.
void recoger_siguientes(std::uint32_t nt) {
  primeros_del_resto resto(static_cast<std::uint32_t>(g.no_terminales_vivos.size()));
  alternativa anterior;  // an alternative equal to the one before it adds nothing
  for (alternativa alt : alternativas(regla_de(nt))) {
    if (repite(alt, anterior)) continue;
    anterior = alt;
    resto.vacia();
    bool anulable = true;                             // the rest derives ε
    for (std::size_t p = alt.size() - 1; p-- > 0;) {  // alt.back() is the terminator
      const auto c = static_cast<unsigned char>(alt[p]);
      if (g.terminal[c]) {
        resto.terminal(g.posicion[c]);
        anulable = false;
        continue;
      }
      const std::uint32_t b = g.posicion[c];
      resto.da_a(b);
      if (anulable) cnjins(*g.siguientes_nt[b], nt);
      if (p == 0) break;  // nothing before b to receive FIRST of the rest from b on
      if (cnjper(*g.anulables, b) == 1) {
        resto.junta(b);
      } else {
        resto.primeros(b);
        anulable = false;
      }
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

// FOLLOW of B takes FIRST of every symbol that follows B past nullable
// nonterminals (siguen), and inherits FOLLOW of every nonterminal one of
// whose alternatives B ends before nullable ones only (finales); with the
// end marker for the start symbol, FOLLOW of B is the union of what the
// nonterminals it inherits from, itself included, take directly.
void busca_siguientes() {
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  const auto num_nt = static_cast<std::uint32_t>(g.no_terminales_vivos.size());
  g.cnj_pri = crea(num_t);  // the FIRST sets in primeros stay as they are
  const resumen_reglas& r = recorridas();

  // What each one takes directly.
  std::vector<sets::set_ptr> directos(num_nt);
  for (auto& d : directos) d = crea(num_t + 1);
  if (num_nt > 0) cnjins(*directos[0], num_t);  // the end marker: the start symbol is always position 0
  std::vector<octetos> alcance(num_nt);         // by position: the positions it inherits from, itself included
  for (std::uint32_t nt = 0; nt < num_nt; ++nt) alcance[nt].pon(static_cast<unsigned char>(nt));
  for (unsigned b = 0; b < 256; ++b) {
    if (g.primer_simbolo[b] < 0 || g.terminal[b]) continue;
    const std::uint32_t x = g.posicion[b];
    r.siguen[b].cada([&](unsigned char c) {
      if (c == static_cast<unsigned char>(fin_alternativa)) return;
      if (g.terminal[c])
        cnjins(*directos[x], g.posicion[c]);
      else
        cnjuni(*directos[x], *g.primeros[g.posicion[c]]);
    });
  }
  for (std::uint32_t nt = 0; nt < num_nt; ++nt)
    r.finales[nt].cada([&](unsigned char c) {
      if (c != static_cast<unsigned char>(fin_alternativa) && !g.terminal[c])
        alcance[g.posicion[c]].pon(static_cast<unsigned char>(nt));
    });
  cierra(alcance);
  for (std::uint32_t nt = 0; nt < num_nt; ++nt)
    alcance[nt].cada([&](unsigned char x) { cnjuni(*g.siguientes[nt], *directos[x]); });
  g.resumen.reset();
}

// ⏎First(X) = { a b ε }⇥⇥Follow(X) = { a $ }, per declared nonterminal.
}  // namespace gomix
