// The computation of the sets, told step by step (see pasos.h). It runs the
// textbook computation on its own tables, sets of at most 257 elements, so
// that every step can be told as it happens, and so that what it costs
// follows what it tells:
//
// - busca_anulables: a nonterminal becomes nullable in the sweep in which
//   its check first finds an alternative all of whose nonterminals are
//   already nullable; the checks of one sweep run from the last index to
//   the first, so a "time" (sweep, place in the sweep) orders everything.
//   The times are found in one walk, alternatives waiting at their first
//   nonterminal not yet nullable, nonterminals taken in order of time: the
//   sweeps are told without running them.
// - busca_primeros: each nonterminal's alternatives, walked once over their
//   nullable prefixes, become a list of what a pass meets there (terminals
//   and nonterminals, each at its first place only: a later one changes
//   nothing in the same pass); the passes then walk those lists.
// - recoger_siguientes: FIRST of the rest of an alternative after each
//   position, from its end; told from its start for an alternative of up
//   to a few thousand symbols, from its end for longer ones.
// - completar: as stated, each walk entering a nonterminal at most once.
//
// Recursion: the FIRST walk and completar enter each live nonterminal at
// most once per walk, so their depth is at most 257.
#include "pasos.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <queue>
#include <string_view>
#include <utility>

#include "gomix.h"

namespace gomix {

namespace {

using conjunto = std::bitset<258>;  // terminal positions, and the end marker after the last one

// Alternatives up to this long are told from their start in the collection.
constexpr std::size_t contada_desde_el_principio = 4096;

class narrador {
 public:
  explicit narrador(bool con_tablas) : con_tablas_(con_tablas) { prepara(); }

  std::vector<paso_de_conjuntos> cuenta() {
    anulables();
    primeros();
    recogida();
    completa();
    return std::move(pasos_);
  }

 private:
  // The live symbols and the rules, from what LeeGram left.
  void prepara() {
    std::vector<simbolo> primeras;
    for (simbolo s : g.primer_simbolo)
      if (s >= 0) primeras.push_back(s);
    std::sort(primeras.begin(), primeras.end());
    const bool inicial_viva = std::binary_search(primeras.begin(), primeras.end(), static_cast<simbolo>(g.num_term));
    if (g.num_no_term > 0 && !inicial_viva) indice_nt_.push_back(0);
    for (simbolo s : primeras) {
      const auto c = static_cast<unsigned char>(g.alfabeto[static_cast<std::uint32_t>(s)]);
      if (static_cast<std::uint32_t>(s) < g.num_term) {
        terminal_[c] = true;
        posicion_[c] = static_cast<std::uint32_t>(letra_t_.size());
        letra_t_.push_back(static_cast<char>(c));
      } else {
        posicion_[c] = static_cast<std::uint32_t>(indice_nt_.size());
        indice_nt_.push_back(static_cast<std::uint32_t>(s) - g.num_term);
      }
    }
    n_ = indice_nt_.size();
    fin_ = letra_t_.size();
    for (std::uint32_t i : indice_nt_) {
      letra_nt_.push_back(g.alfabeto[g.num_term + i]);
      reglas_.push_back(i < g.gram.size() ? g.gram[i].get() : nullptr);
    }
    anulable_.assign(n_, false);
    primeros_.assign(n_, {});
    pri_def_.assign(n_, false);
    siguientes_.assign(n_, {});
    siguientes_nt_.assign(n_, {});
    anulable_nuevo_.assign(n_, false);
    primeros_nuevos_.assign(n_, {});
    siguientes_nuevos_.assign(n_, {});
  }

  // ----- text -----

  std::string nt(std::size_t x) const { return std::string(1, letra_nt_[x]); }

  // "{ a b ε }", "{ z $ }"
  std::string conjunto_texto(const conjunto& c, bool epsilon) const {
    std::string t = "{ ";
    for (std::size_t i = 0; i < fin_; ++i)
      if (c[i]) (t += letra_t_[i]) += ' ';
    if (epsilon) t += "\xEE ";
    if (c[fin_]) t += "$ ";
    t += '}';
    return t;
  }
  std::string primeros_texto(std::size_t x) const { return conjunto_texto(primeros_[x], anulable_[x]); }

  // «A -> B x», its first symbols only when long, ε when empty.
  std::string regla_texto(std::size_t x, alternativa alt) const {
    std::string t = "\xAE";
    t += letra_nt_[x];
    t += " ->";
    const std::size_t largo = alt.size() - 1;  // without the terminator
    if (largo == 0) t += " \xEE";
    for (std::size_t i = 0; i < largo && i < alternativa_mostrada_hasta; ++i) (t += ' ') += alt[i];
    if (largo > alternativa_mostrada_hasta) t += " ...";
    t += "\xAF";
    return t;
  }

  bool es_terminal(char c) const { return terminal_[static_cast<unsigned char>(c)]; }
  std::size_t pos(char c) const { return posicion_[static_cast<unsigned char>(c)]; }

  // ----- steps -----

  void cierra_paso(std::string texto) {
    paso_de_conjuntos p;
    p.texto = std::move(texto);
    if (con_tablas_) {
      for (std::size_t x = 0; x < n_; ++x) {
        fila_de_pasos f;
        f.letra = letra_nt_[x];
        f.anulable = anulable_[x];
        f.anulable_nuevo = anulable_nuevo_[x];
        f.primeros_hechos = pri_def_[x];
        if (pri_def_[x]) f.primeros = elementos(primeros_[x]);
        f.siguientes = elementos(siguientes_[x]);
        f.primeros_nuevos = elementos(primeros_nuevos_[x]);
        f.siguientes_nuevos = elementos(siguientes_nuevos_[x]);
        p.tabla.push_back(std::move(f));
      }
    }
    std::fill(anulable_nuevo_.begin(), anulable_nuevo_.end(), false);
    std::fill(primeros_nuevos_.begin(), primeros_nuevos_.end(), conjunto{});
    std::fill(siguientes_nuevos_.begin(), siguientes_nuevos_.end(), conjunto{});
    pasos_.push_back(std::move(p));
  }

  std::string elementos(const conjunto& c) const {
    std::string t;
    for (std::size_t i = 0; i < fin_; ++i)
      if (c[i]) t += letra_t_[i];
    if (c[fin_]) t += '$';
    return t;
  }

  // ----- busca_anulables -----

  void anulables() {
    // Times: sweep * (n + 1) + place, the place of x in a sweep n - 1 - x.
    constexpr std::uint64_t nunca = ~std::uint64_t{0};
    const std::uint64_t ancho = n_ + 1;
    auto lugar = [&](std::size_t x) { return static_cast<std::uint64_t>(n_ - 1 - x); };
    std::vector<std::uint64_t> momento(n_, nunca);
    // The alternatives made of nonterminals only, each waiting at a place.
    struct espera {
      std::uint32_t x;  // whose alternative
      alternativa alt;  // the alternative
      std::uint32_t i;  // the place it waits at
    };
    std::vector<espera> esperas;
    std::vector<std::vector<std::uint32_t>> esperan(n_);  // by nonterminal: the alternatives waiting for it
    using candidato = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<candidato, std::vector<candidato>, std::greater<>> cola;
    // When an alternative of x is complete at time t: x's check finds it in
    // the same sweep if it comes later in the sweep, else in the next one.
    auto completa_en = [&](std::uint32_t x, std::uint64_t t) {
      const std::uint64_t barrido = t == 0 ? 1 : t / ancho + (t % ancho < lugar(x) ? 0 : 1);
      cola.push({barrido * ancho + lugar(x), x});
    };
    for (std::uint32_t x = 0; x < n_; ++x)
      for (alternativa alt : alternativas(reglas_[x])) {
        bool solo_no_terminales = true;
        for (std::size_t i = 0; i + 1 < alt.size() && solo_no_terminales; ++i)
          solo_no_terminales = !es_terminal(alt[i]);
        if (!solo_no_terminales) continue;
        if (alt.size() == 1) {
          completa_en(x, 0);
          continue;
        }
        esperan[pos(alt[0])].push_back(static_cast<std::uint32_t>(esperas.size()));
        esperas.push_back({x, alt, 0});
      }
    while (!cola.empty()) {
      const auto [t, y] = cola.top();
      cola.pop();
      if (momento[y] != nunca) continue;
      momento[y] = t;
      for (std::uint32_t e : esperan[y]) {
        espera& w = esperas[e];
        while (w.i + 1 < w.alt.size() && momento[pos(w.alt[w.i])] != nunca) ++w.i;
        if (w.i + 1 == w.alt.size())
          completa_en(w.x, t);
        else
          esperan[pos(w.alt[w.i])].push_back(e);
      }
      esperan[y].clear();
    }

    // The nullable ones in order of time, and for each the first of its
    // alternatives complete when its check came.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> halladas;
    for (std::uint32_t x = 0; x < n_; ++x)
      if (momento[x] != nunca) halladas.push_back({momento[x], x});
    std::sort(halladas.begin(), halladas.end());
    auto por_cual = [&](std::uint32_t x) {
      for (alternativa alt : alternativas(reglas_[x])) {
        std::uint64_t listo = 0;
        for (std::size_t i = 0; i + 1 < alt.size() && listo != nunca; ++i)
          listo = es_terminal(alt[i]) ? nunca : std::max(listo, momento[pos(alt[i])]);
        if (listo < momento[x]) return alt;
      }
      return alternativa{};
    };
    std::string t = "Anulables (cada barrido va del \xA3ltimo no terminal al primero):\n";
    std::size_t k = 0;
    const std::uint64_t barridos = halladas.empty() ? 1 : halladas.back().first / ancho + 1;
    for (std::uint64_t b = 1; b <= barridos; ++b) {
      t += "  Barrido " + std::to_string(b) + ":";
      if (k == halladas.size() || halladas[k].first / ancho != b) {
        t += " no a\xA4"
             "ade nada\n";
        cierra_paso(std::move(t));
        t.clear();
        continue;
      }
      t += '\n';
      for (; k < halladas.size() && halladas[k].first / ancho == b; ++k) {
        const std::uint32_t x = halladas[k].second;
        anulable_[x] = true;
        anulable_nuevo_[x] = true;
        t += "    " + nt(x) + " es anulable por " + regla_texto(x, por_cual(x)) + "\n";
      }
      cierra_paso(std::move(t));
      t.clear();
    }
  }

  // ----- busca_primeros -----

  struct encuentro {
    bool terminal;    // a terminal, else a nonterminal
    std::uint32_t p;  // its position
    alternativa alt;  // the alternative it stands in
  };

  void primeros() {
    // What each nonterminal's alternatives meet over their nullable prefixes.
    encuentros_.assign(n_, {});
    for (std::size_t x = 0; x < n_; ++x) {
      conjunto visto_t, visto_nt;
      for (alternativa alt : alternativas(reglas_[x]))
        for (std::size_t i = 0; i + 1 < alt.size(); ++i) {
          const std::size_t p = pos(alt[i]);
          if (es_terminal(alt[i])) {
            if (!visto_t[p]) encuentros_[x].push_back({true, static_cast<std::uint32_t>(p), alt});
            visto_t[p] = true;
            break;
          }
          if (!visto_nt[p]) encuentros_[x].push_back({false, static_cast<std::uint32_t>(p), alt});
          visto_nt[p] = true;
          if (!anulable_[p]) break;
        }
    }
    std::string t = "First (una pasada por no terminal, del \xA3ltimo al primero):\n";
    for (std::size_t x = n_; x-- > 0;) {
      t += "  Pasada de " + nt(x) + ":\n";
      acumulado_.reset();
      visitados_.reset();
      entrados_.clear();
      entra(x, x, alternativa{}, t);
      primeros_[x] = acumulado_;
      pri_def_[x] = true;
      primeros_nuevos_[x] = acumulado_;
      t += "    First(" + nt(x) + ") = " + primeros_texto(x);
      if (entrados_.size() > 1) {
        t += entrados_.size() == 2 ? "; " : "; tambi\x82n entraron ";
        for (std::size_t i = 1; i < entrados_.size(); ++i) t += (i > 1 ? ", " : "") + nt(entrados_[i]);
        t += entrados_.size() == 2 ? " tambi\x82n entr\xA2 y no recibe conjunto en esta pasada"
                                   : ", que no reciben conjunto en esta pasada";
      }
      t += '\n';
      cierra_paso(std::move(t));
      t.clear();
    }
  }

  // busca_primeros_nt for y, reached from the alternative alt of x (for
  // the pass's own nonterminal, x = y and no alternative).
  void entra(std::size_t y, std::size_t x, alternativa alt, std::string& t) {
    visitados_[y] = true;
    if (pri_def_[y]) {
      acumulado_ |= primeros_[y];
      t += "    toma First(" + nt(y) + ") = " + conjunto_texto(primeros_[y], false) + ", ya terminado, por " +
           regla_texto(x, alt) + "\n";
      return;
    }
    entrados_.push_back(y);
    t += "    entra en " + nt(y);
    if (y != x) t += ", por " + regla_texto(x, alt);
    t += '\n';
    for (const encuentro& e : encuentros_[y]) {
      if (e.terminal) {
        if (acumulado_[e.p]) continue;
        acumulado_[e.p] = true;
        t += "    a\xA4"
             "ade ";
        t += letra_t_[e.p];
        t += ", de " + regla_texto(y, e.alt) + "\n";
      } else if (!visitados_[e.p]) {
        entra(e.p, y, e.alt, t);
      }
    }
  }

  // ----- recoger_siguientes -----

  // FIRST of a nonterminal, or the terminal, at position i of alt.
  conjunto primero_de(char c) const {
    if (es_terminal(c)) {
      conjunto r;
      r[pos(c)] = true;
      return r;
    }
    return primeros_[pos(c)];
  }
  bool anula(char c) const { return !es_terminal(c) && anulable_[pos(c)]; }

  // One occurrence of B before β in an alternative of x: FIRST(β) and
  // whether β is nullable.
  void aporta(std::size_t x, alternativa alt, std::size_t b, const conjunto& detras, bool nulo, std::string& t) {
    const conjunto nuevo = detras & ~siguientes_[b];
    if (nuevo.any()) {
      siguientes_[b] |= detras;
      siguientes_nuevos_[b] |= nuevo;
      t += "  Follow(" + nt(b) + ") recibe " + conjunto_texto(detras, false) + " de " + regla_texto(x, alt) + "\n";
    }
    if (nulo && !siguientes_nt_[b][x]) {
      siguientes_nt_[b][x] = true;
      t += "  " + nt(b) + " hereda de " + nt(x) + ", por " + regla_texto(x, alt);
      if (b == x) t += " (de s\xA1 mismo: no cambia nada)";
      t += '\n';
    }
  }

  void recogida() {
    std::string t = "Follow, recogida (regla a regla, cada aportaci\xA2n que a\xA4"
                    "ade algo):\n";
    std::vector<conjunto> detras_de;
    std::vector<bool> nulo_de;
    for (std::size_t x = 0; x < n_; ++x) {
      for (alternativa alt : alternativas(reglas_[x])) {
        const std::size_t largo = alt.size() - 1;
        conjunto detras;
        bool nulo = true;
        if (largo <= contada_desde_el_principio) {
          // FIRST of the rest after each position, then told from the start.
          detras_de.assign(largo, {});
          nulo_de.assign(largo, false);
          for (std::size_t i = largo; i-- > 0;) {
            detras_de[i] = detras;
            nulo_de[i] = nulo;
            detras = anula(alt[i]) ? (detras | primero_de(alt[i])) : primero_de(alt[i]);
            nulo = nulo && anula(alt[i]);
          }
          for (std::size_t i = 0; i < largo; ++i)
            if (!es_terminal(alt[i])) aporta(x, alt, pos(alt[i]), detras_de[i], nulo_de[i], t);
          continue;
        }
        for (std::size_t i = largo; i-- > 0;) {
          if (!es_terminal(alt[i])) aporta(x, alt, pos(alt[i]), detras, nulo, t);
          detras = anula(alt[i]) ? (detras | primero_de(alt[i])) : primero_de(alt[i]);
          nulo = nulo && anula(alt[i]);
        }
      }
      if (!t.empty()) {
        cierra_paso(std::move(t));
        t.clear();
      }
    }
    if (n_ == 0) return;
    t += "  Follow(" + nt(0) + ") recibe $: " + nt(0) + " es el s\xA1mbolo inicial\n";
    siguientes_nuevos_[0][fin_] = !siguientes_[0][fin_];
    siguientes_[0][fin_] = true;
    t += "  Tras la recogida:";
    for (std::size_t x = 0; x < n_; ++x)
      t += (x > 0 ? ", Follow(" : " Follow(") + nt(x) + ") = " + conjunto_texto(siguientes_[x], false);
    t += '\n';
    std::string herencias;
    for (std::size_t b = 0; b < n_; ++b) {
      std::string de;
      for (std::size_t x = 0; x < n_; ++x)
        if (siguientes_nt_[b][x]) de += (de.empty() ? "" : ", ") + nt(x);
      if (!de.empty()) herencias += (herencias.empty() ? "" : "; ") + nt(b) + " de " + de;
    }
    t += "  Herencias: " + (herencias.empty() ? std::string("ninguna") : herencias) + "\n";
    cierra_paso(std::move(t));
  }

  // ----- completar -----

  void completa() {
    std::string t = "Follow, compleci\xA2n (un turno por no terminal, del primero al \xA3ltimo):\n";
    for (std::size_t x = 0; x < n_; ++x) {
      t += "  Turno de " + nt(x) + ":\n";
      visitados_.reset();
      entrados_.clear();
      t += "    entra en " + nt(x) + "\n";
      completar(x, t);
      siguientes_nt_[x].reset();
      t += "    se vac\xA1"
           "a la herencia de " +
           nt(x) + "\n";
      t += "    Tras el turno:";
      for (std::size_t i = 0; i < entrados_.size(); ++i)
        t += (i > 0 ? ", Follow(" : " Follow(") + nt(entrados_[i]) +
             ") = " + conjunto_texto(siguientes_[entrados_[i]], false);
      t += '\n';
      cierra_paso(std::move(t));
      t.clear();
    }
  }

  void completar(std::size_t x, std::string& t) {
    visitados_[x] = true;
    entrados_.push_back(x);
    for (std::size_t i = 0; i < n_; ++i) {
      if (i == x || !siguientes_nt_[x][i]) continue;
      if (visitados_[i]) {
        t += "    " + nt(x) + " hereda de " + nt(i) + ", que ya ha entrado: nada que hacer por " + nt(i) + "\n";
      } else {
        t += "    " + nt(x) + " hereda de " + nt(i) + ": entra en " + nt(i);
        if (siguientes_nt_[i].none() || (siguientes_nt_[i].count() == 1 && siguientes_nt_[i][i]))
          t += ", que ya no hereda de nadie";
        t += '\n';
        completar(i, t);
      }
      const conjunto nuevo = siguientes_[i] & ~siguientes_[x];
      siguientes_[x] |= siguientes_[i];
      siguientes_nuevos_[x] |= nuevo;
      t += "    " + nt(x) + " toma Follow(" + nt(i) + ") = " + conjunto_texto(siguientes_[i], false) + ": " +
           (nuevo.any() ? "queda " + conjunto_texto(siguientes_[x], false) : std::string("no cambia")) + "\n";
    }
  }

  bool con_tablas_;
  std::array<bool, 256> terminal_{};           // by byte: a live terminal
  std::array<std::uint32_t, 256> posicion_{};  // by byte: its position among the live symbols of its class
  std::vector<char> letra_t_;                  // by terminal position
  std::vector<std::uint32_t> indice_nt_;       // by nonterminal position: its index
  std::vector<char> letra_nt_;                 // by nonterminal position
  std::vector<const regla*> reglas_;           // by nonterminal position; null: no alternatives
  std::size_t n_ = 0;                          // live nonterminals
  std::size_t fin_ = 0;                        // live terminals: the end marker's position

  std::vector<bool> anulable_;
  std::vector<conjunto> primeros_;
  std::vector<bool> pri_def_;
  std::vector<conjunto> siguientes_;
  std::vector<conjunto> siguientes_nt_;  // by nonterminal: the positions it inherits from
  std::vector<std::vector<encuentro>> encuentros_;
  conjunto acumulado_;  // cnj_pri
  conjunto visitados_;
  std::vector<std::size_t> entrados_;  // entered in the current walk, in order

  std::vector<bool> anulable_nuevo_;
  std::vector<conjunto> primeros_nuevos_;
  std::vector<conjunto> siguientes_nuevos_;
  std::vector<paso_de_conjuntos> pasos_;
};

}  // namespace

std::vector<paso_de_conjuntos> pasos_de_conjuntos(bool con_tablas) { return narrador(con_tablas).cuenta(); }

void imprime_pasos() {
  basic::salida& s = basic::consola();
  s.escribe("\n\nPaso a paso:\n");
  for (const paso_de_conjuntos& p : pasos_de_conjuntos(false)) {
    if (p.texto.rfind("  ", 0) != 0) s.escribe("\n");  // a phase begins
    s.escribe(p.texto);
  }
}

bool quita_opcion_pasos(int& argc, char**& argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--pasos") return false;
  argv[1] = argv[0];
  --argc;
  ++argv;
  return true;
}

}  // namespace gomix
