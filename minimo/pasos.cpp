// The trace of the refinement: the full story from the literal passes, the
// story of what changed from the passes by changes, and the partitions of
// every pass from either.
#include "pasos.h"

#include <algorithm>
#include <utility>

#include "por_cambios.h"

namespace minimo {

namespace {

// "0, 1, 2"
void pon_lista(std::string& t, const estados_de_bloque& e) {
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (i > 0) t += ", ";
    t += std::to_string(e[i]);
  }
}

// "{0, 1, 2}"
void pon_bloque(std::string& t, const estados_de_bloque& e) {
  t += '{';
  pon_lista(t, e);
  t += '}';
}

// "{4}, {3}, {0, 1, 2}"
void pon_particion(std::string& t, const std::vector<estados_de_bloque>& bloques) {
  for (std::size_t i = 0; i < bloques.size(); ++i) {
    if (i > 0) t += ", ";
    pon_bloque(t, bloques[i]);
  }
}

// "1 estado", "5 estados"
std::string estados_en(std::size_t n) { return std::to_string(n) + (n == 1 ? " estado" : " estados"); }

bool existe(const automata& DFA, std::int32_t s) { return s >= 0 && s < DFA.num_estados; }

// Why state s leaves: its target t on a is out of the partition.
// clang-format off
void pon_salida(std::string& t, const automata& DFA, std::int32_t s, char a, std::int32_t destino,
                std::string_view sangria) {
  t += sangria;
  t += "sale " + std::to_string(s) + ": su destino por ";
  t += a;
  t += ", " + std::to_string(destino);
  t += existe(DFA, destino) ? ", ya no est\xA0" " en ning\xA3" "n bloque\n" : ", no es un estado del aut\xA2" "mata\n";
}
// clang-format on

// The first-match target of s on a, -1 for none.
std::int32_t destino_de(const automata& DFA, std::int32_t s, char a) {
  for (const transicion& t : DFA.de(s))
    if (t.simb == a) return t.destino;
  return -1;
}

// The initial partition told: which block holds what.
// clang-format off
void pon_inicial(std::string& t, const std::vector<estados_de_bloque>& bloques) {
  if (bloques.size() == 1 && bloques[0].empty()) {
    t += "  (el aut\xA2" "mata no tiene estados)\n";
  } else if (bloques.size() == 1) {
    t += "  (todos los estados son finales: un solo bloque)\n";
  } else if (bloques[0].empty()) {
    t += "  (ning\xA3" "n estado es final: el bloque 0 est\xA0" " vac\xA1" "o; el bloque 1 tiene todos los estados)\n";
  } else {
    t += "  (el bloque 0 tiene los estados finales; el bloque 1, los dem\xA0" "s)\n";
  }
}
// clang-format on

// The states of the minimal automaton, one per non-empty block of the final
// partition, and which of them is initial.
// clang-format off
void pon_minimo(std::string& t, const automata& DFA, const std::vector<estados_de_bloque>& bloques) {
  t += "Estados del aut\xA2" "mata m\xA1" "nimo:\n";
  std::size_t q = 0;
  std::int32_t inicial = -1;
  for (std::size_t b = 0; b < bloques.size(); ++b) {
    if (bloques[b].empty()) {
      t += "  (el bloque " + std::to_string(b) + ", vac\xA1" "o, no da ning\xA3" "n estado)\n";
      continue;
    }
    t += "  q" + std::to_string(q) + " = ";
    pon_bloque(t, bloques[b]);
    t += '\n';
    if (std::binary_search(bloques[b].begin(), bloques[b].end(), DFA.inicial)) inicial = static_cast<std::int32_t>(q);
    ++q;
  }
  if (inicial >= 0)
    t += "Estado inicial: q" + std::to_string(inicial) + ", el que contiene el " + std::to_string(DFA.inicial) + ".\n";
  else
    t += "El estado inicial, " + std::to_string(DFA.inicial) + ", no est\xA0" " en ning\xA3" "n bloque.\n";
}
// clang-format on

// The full story, from the literal passes as they go.
class narrador_literal : public observador_literal {
 public:
  narrador_literal(const automata& DFA, std::string_view alfa, traza_de_refinado& traza)
      : DFA_(DFA), traza_(traza), sin_simbolos_(alfa.empty()) {}

  void inicial(const std::vector<estados_de_bloque>& bloques) override {
    std::string t = "Partici\xA2n inicial: ";
    pon_particion(t, bloques);
    t += '\n';
    pon_inicial(t, bloques);
    traza_.pasos.push_back(std::move(t));
    previa_ = bloques;
  }

  // clang-format off
  void parte(const estados_de_bloque& x, char a, const std::vector<pieza_literal>& piezas,
             const estados_de_bloque& salen) override {
    if (x.size() <= 1 && salen.empty()) return;  // a single state stays as it is
    std::string& t = lineas_;
    t += "  ";
    pon_bloque(t, x);
    t += " por ";
    t += a;
    t += ':';
    if (piezas.empty()) {
      t += " ning\xA3" "n estado queda";
    } else if (piezas.size() == 1 && salen.empty()) {
      if (piezas[0].bloque_destino >= 0)
        t += " todos van al bloque " + std::to_string(piezas[0].bloque_destino);
      else
        t += " ninguno tiene transici\xA2" "n";
    } else {
      for (std::size_t i = 0; i < piezas.size(); ++i) {
        const pieza_literal& p = piezas[i];
        t += i == 0 ? " " : "; ";
        pon_lista(t, p.estados);
        const bool uno = p.estados.size() == 1;
        if (p.bloque_destino >= 0)
          t += (uno ? " va al bloque " : " van al bloque ") + std::to_string(p.bloque_destino);
        else
          t += uno ? " no tiene transici\xA2" "n" : " no tienen transici\xA2" "n";
      }
      if (piezas.size() >= 2) {
        t += " -> ";
        for (std::size_t i = 0; i < piezas.size(); ++i) {
          if (i > 0) t += ", ";
          pon_bloque(t, piezas[i].estados);
        }
        ++cortes_;
      }
    }
    t += '\n';
    for (std::int32_t s : salen) pon_salida(t, DFA_, s, a, destino_de(DFA_, s, a), "    ");
  }

  void descompuesto(std::size_t b, const std::vector<estados_de_bloque>& piezas) override {
    const estados_de_bloque& B = previa_[b];
    std::string& t = paso_;
    if (piezas.size() == 1 && piezas[0] == B) {
      t += "  ";
      pon_bloque(t, B);
      t += " queda entero\n";
    } else if (B.empty()) {
      t += "  el bloque " + std::to_string(b) + ", vac\xA1" "o, no da ninguna pieza\n";
    } else {
      t += lineas_;
      if (piezas.empty()) {
        t += "  de ";
        pon_bloque(t, B);
        t += " no queda ning\xA3" "n estado\n";
      } else if (cortes_ > 1) {
        t += "  ";
        pon_bloque(t, B);
        t += " da ";
        pon_particion(t, piezas);
        t += '\n';
      }
    }
    lineas_.clear();
    cortes_ = 0;
  }

  void pasada(const std::vector<estados_de_bloque>& bloques, bool igual) override {
    const std::size_t k = traza_.pasos.size();
    std::string t = "Pasada " + std::to_string(k) + ":";
    if (igual) {
      if (sin_simbolos_) t += " no hay s\xA1" "mbolos, as\xA1" " que";
      t += " ning\xA3" "n bloque se divide y ning\xA3" "n estado sale.\n";
      t += "  Resultado: ";
      pon_particion(t, bloques);
      t += ", igual que antes: es la partici\xA2" "n final.\n";
      t += "\n";
      pon_minimo(t, DFA_, bloques);
    } else {
      t += '\n';
      t += paso_;
      t += "  Resultado: ";
      pon_particion(t, bloques);
      t += " (" + std::to_string(bloques.size()) + (bloques.size() == 1 ? " bloque" : " bloques") + "; antes " +
           std::to_string(previa_.size()) + ")\n";
    }
    traza_.pasos.push_back(std::move(t));
    paso_.clear();
    previa_ = bloques;
  }
  // clang-format on

 private:
  const automata& DFA_;
  traza_de_refinado& traza_;
  bool sin_simbolos_;                      // alfa is empty: every pass copies the blocks
  std::vector<estados_de_bloque> previa_;  // the partition before the pass
  std::string paso_;                       // the current pass's text so far
  std::string lineas_;                     // the current block's splits so far
  int cortes_ = 0;                         // how many of them split a piece
};

// Every partition, from the literal passes as they go.
class recolector_literal : public observador_literal {
 public:
  explicit recolector_literal(std::vector<pasada_de_refinado>& pasadas) : pasadas_(pasadas) {}

  void inicial(const std::vector<estados_de_bloque>& bloques) override {
    pasada_de_refinado p;
    p.bloques = bloques;
    for (std::uint32_t b = 0; b < bloques.size(); ++b) p.origen.push_back(b);
    p.partido.assign(bloques.size(), false);
    pasadas_.push_back(std::move(p));
  }
  void descompuesto(std::size_t b, const std::vector<estados_de_bloque>& piezas) override {
    for (std::size_t i = 0; i < piezas.size(); ++i) origen_.push_back(static_cast<std::uint32_t>(b));
    if (piezas.size() >= 2) partidos_.push_back(static_cast<std::uint32_t>(b));
  }
  void pasada(const std::vector<estados_de_bloque>& bloques, bool igual) override {
    pasada_de_refinado p;
    p.bloques = bloques;
    p.origen = std::move(origen_);
    for (std::uint32_t o : p.origen)
      p.partido.push_back(std::find(partidos_.begin(), partidos_.end(), o) != partidos_.end());
    std::vector<bool> esta;
    for (const estados_de_bloque& b : bloques)
      for (std::int32_t s : b) {
        if (esta.size() <= static_cast<std::size_t>(s)) esta.resize(static_cast<std::size_t>(s) + 1, false);
        esta[static_cast<std::size_t>(s)] = true;
      }
    for (const estados_de_bloque& b : pasadas_.back().bloques)
      for (std::int32_t s : b)
        if (static_cast<std::size_t>(s) >= esta.size() || !esta[static_cast<std::size_t>(s)]) p.salen.push_back(s);
    std::sort(p.salen.begin(), p.salen.end());
    p.final = igual;
    pasadas_.push_back(std::move(p));
    origen_.clear();
    partidos_.clear();
  }

 private:
  std::vector<pasada_de_refinado>& pasadas_;
  std::vector<std::uint32_t> origen_;    // the origin of each piece of the current pass so far
  std::vector<std::uint32_t> partidos_;  // the blocks split in the current pass so far
};

// The partition of r now, with the origins of its blocks in the partition
// whose ids in order were `antes`.
pasada_de_refinado foto(const refinado_por_cambios& r, const std::vector<std::uint32_t>& antes) {
  std::vector<std::int64_t> lugar(r.ids(), -1);
  for (std::size_t i = 0; i < antes.size(); ++i) lugar[antes[i]] = static_cast<std::int64_t>(i);
  std::vector<std::int64_t> padre(r.ids(), -1);
  std::vector<bool> partido(r.ids(), false);
  for (const refinado_por_cambios::division& d : r.divisiones())
    for (std::uint32_t id : d.piezas) {
      padre[id] = d.bloque;
      partido[id] = d.piezas.size() >= 2;
    }
  pasada_de_refinado p;
  p.bloques = r.bloques();
  for (std::uint32_t id : r.ids_en_orden()) {
    const std::int64_t de = padre[id] >= 0 ? padre[id] : id;
    p.origen.push_back(static_cast<std::uint32_t>(lugar[static_cast<std::size_t>(de)]));
    p.partido.push_back(partido[id]);
  }
  for (const refinado_por_cambios::salida& s : r.salidas()) p.salen.push_back(s.estado);
  return p;
}

pasada_de_refinado foto_inicial(const refinado_por_cambios& r) {
  pasada_de_refinado p;
  p.bloques = r.bloques();
  for (std::uint32_t b = 0; b < p.bloques.size(); ++b) p.origen.push_back(b);
  p.partido.assign(p.bloques.size(), false);
  return p;
}

// What one split of a pass by changes left behind, for the story told once
// the whole refinement is known (the numbers of the blocks come from it).
struct division_contada {
  refinado_por_cambios::division d;
  std::vector<std::uint32_t> tamanos;        // of each piece
  std::vector<estados_de_bloque> nombrados;  // of each piece: its states, or none for the one given by its size
  std::vector<bool> nombrada;                // of each piece: its states are named
};
struct pasada_contada {
  std::vector<division_contada> divisiones;
  std::vector<refinado_por_cambios::salida> salidas;
};

// Counts of live blocks over the leaves of the tree of splits, so that a
// block's number in its partition is the count before its first leaf.
class cuenta_de_bloques {
 public:
  explicit cuenta_de_bloques(std::size_t n) : arbol_(n + 1, 0) {}
  void suma(std::size_t i, std::int32_t v) {
    for (++i; i < arbol_.size(); i += i & (~i + 1)) arbol_[i] += v;
  }
  std::int64_t antes_de(std::size_t i) const {  // the sum over [0, i)
    std::int64_t r = 0;
    for (; i > 0; i -= i & (~i + 1)) r += arbol_[i];
    return r;
  }

 private:
  std::vector<std::int64_t> arbol_;
};

// What one split left behind: the sizes of its pieces, and the states of
// those small enough to name and of every piece but a largest one.
division_contada cuenta_division(const refinado_por_cambios& r, const refinado_por_cambios::division& d) {
  division_contada c;
  c.d = d;
  std::size_t mayor = 0;
  for (std::size_t j = 0; j < d.piezas.size(); ++j) {
    c.tamanos.push_back(static_cast<std::uint32_t>(r.estados(d.piezas[j]).size()));
    if (c.tamanos[j] > c.tamanos[mayor]) mayor = j;
  }
  for (std::size_t j = 0; j < d.piezas.size(); ++j) {
    const bool nombrada = j != mayor || c.tamanos[j] <= piezas_nombradas_hasta;
    c.nombrada.push_back(nombrada);
    c.nombrados.emplace_back();
    if (!nombrada) continue;
    std::span<const std::int32_t> e = r.estados(d.piezas[j]);
    c.nombrados.back().assign(e.begin(), e.end());
    std::sort(c.nombrados.back().begin(), c.nombrados.back().end());
  }
  return c;
}

// Runs every pass of r that changes something, and records what each did.
std::vector<pasada_contada> registra_pasadas(refinado_por_cambios& r) {
  std::vector<pasada_contada> pasadas;
  while (r.pasada()) {
    pasada_contada p;
    p.salidas = r.salidas();
    for (const refinado_por_cambios::division& d : r.divisiones()) p.divisiones.push_back(cuenta_division(r, d));
    pasadas.push_back(std::move(p));
  }
  return pasadas;
}

// The tree of splits: the first leaf of every block, leaves in the order
// of the blocks that hold them, walked without recursion (a chain splits
// once per state); `hojas` is how many leaves there are.
std::vector<std::uint32_t> primeras_hojas(const std::vector<std::uint32_t>& iniciales,
                                          const std::vector<pasada_contada>& pasadas, std::uint32_t ids,
                                          std::size_t& hojas) {
  std::vector<std::vector<std::uint32_t>> hijos(ids);
  for (const pasada_contada& p : pasadas)
    for (const division_contada& c : p.divisiones)
      if (c.d.piezas.size() >= 2) hijos[c.d.bloque] = c.d.piezas;
  std::vector<std::uint32_t> primera_hoja(ids, 0);
  hojas = 0;
  std::vector<std::pair<std::uint32_t, bool>> pila;  // (id, children already pushed)
  for (auto i = iniciales.rbegin(); i != iniciales.rend(); ++i) pila.push_back({*i, false});
  while (!pila.empty()) {
    auto [id, hecho] = pila.back();
    pila.pop_back();
    if (hecho) {
      primera_hoja[id] = primera_hoja[hijos[id].front()];
      continue;
    }
    if (hijos[id].empty()) {
      primera_hoja[id] = static_cast<std::uint32_t>(hojas++);
      continue;
    }
    pila.push_back({id, true});
    for (auto h = hijos[id].rbegin(); h != hijos[id].rend(); ++h) pila.push_back({*h, false});
  }
  return primera_hoja;
}

// The numbers of the blocks in the partition as the passes go, from the
// live blocks over the leaves of the tree of splits.
class numeracion {
 public:
  numeracion(const std::vector<std::uint32_t>& iniciales, const std::vector<pasada_contada>& pasadas, std::uint32_t ids)
      : primera_hoja_(primeras_hojas(iniciales, pasadas, ids, hojas_)), vivos_(hojas_) {
    for (std::uint32_t id : iniciales) vivos_.suma(primera_hoja_[id], 1);
  }
  // The number of block `id` in the partition now.
  std::int64_t lugar(std::uint32_t id) const { return vivos_.antes_de(primera_hoja_[id]); }
  std::string numero(std::uint32_t id) const { return std::to_string(lugar(id)); }
  // The partition after one split: the block gone unless it only lost states, its pieces live.
  void parte(const refinado_por_cambios::division& d) {
    if (d.piezas.size() != 1) vivos_.suma(primera_hoja_[d.bloque], -1);
    if (d.piezas.size() >= 2)
      for (std::uint32_t id : d.piezas) vivos_.suma(primera_hoja_[id], 1);
  }

 private:
  std::size_t hojas_ = 0;                    // leaves of the tree of splits (first: primeras_hojas sets it)
  std::vector<std::uint32_t> primera_hoja_;  // by id: its first leaf
  cuenta_de_bloques vivos_;                  // the live blocks over the leaves
};

// "Partición inicial: bloque 0, 3 estados finales; bloque 1, 5 estados no finales."
// clang-format off
std::string texto_inicial_contado(const refinado_por_cambios& r, const std::vector<std::uint32_t>& iniciales) {
  std::vector<std::size_t> tamano;
  for (std::uint32_t id : iniciales) tamano.push_back(r.estados(id).size());
  std::string t = "Partici\xA2n inicial: bloque 0, " + estados_en(tamano[0]) + (tamano[0] == 1 ? " final" : " finales");
  if (tamano.size() > 1)
    t += "; bloque 1, " + estados_en(tamano[1]) + (tamano[1] == 1 ? " no final" : " no finales");
  t += ".\n";
  return t;
}

// "3 {4, 5}" or "3 (120 estados)": a piece by its number, then its states
// or, when they are not named, its size.
void pon_pieza(std::string& t, const division_contada& c, std::size_t j, const numeracion& numeros) {
  t += numeros.numero(c.d.piezas[j]);
  t += ' ';
  if (c.nombrada[j]) {
    pon_bloque(t, c.nombrados[j]);
  } else {
    t += '(';
    t += estados_en(c.tamanos[j]);
    t += ')';
  }
}

// One split's line: the block by its number before the pass and its size,
// then what became of it.
void pon_division(std::string& t, const division_contada& c, std::int64_t lugar, const numeracion& numeros) {
  std::size_t antes = c.d.perdidos;
  for (std::uint32_t n : c.tamanos) antes += n;
  t += "  bloque " + std::to_string(lugar) + " (" + (antes == 0 ? std::string("vac\xA1" "o") : estados_en(antes)) + ")";
  if (c.d.piezas.empty()) {
    t += antes == 0 ? " no da ninguna pieza\n" : " se queda sin estados\n";
    return;
  }
  if (c.d.piezas.size() == 1) {
    t += " pierde " + estados_en(c.d.perdidos) + " -> bloque ";
    pon_pieza(t, c, 0, numeros);
    t += '\n';
    return;
  }
  t += " por ";
  for (std::size_t j = 0; j < c.d.simbolos.size(); ++j) {
    if (j > 0) t += ", ";
    t += c.d.simbolos[j];
  }
  if (c.d.perdidos > 0) t += ", pierde " + estados_en(c.d.perdidos);
  t += " ->";
  for (std::size_t j = 0; j < c.d.piezas.size(); ++j) {
    t += j == 0 ? " bloque " : ", bloque ";
    pon_pieza(t, c, j, numeros);
  }
  t += '\n';
}

// Pass k + 1 told, its splits in the order of the partition before it;
// `numeros` and `num_bloques` move on to the partition after it.
std::string texto_de_pasada(const automata& DFA, std::size_t k, const pasada_contada& p, numeracion& numeros,
                            std::size_t& num_bloques) {
  std::vector<std::pair<std::int64_t, std::size_t>> en_orden;
  for (std::size_t i = 0; i < p.divisiones.size(); ++i)
    en_orden.push_back({numeros.lugar(p.divisiones[i].d.bloque), i});
  std::sort(en_orden.begin(), en_orden.end());
  std::size_t divididos = 0;
  for (const division_contada& c : p.divisiones) {
    numeros.parte(c.d);
    if (c.d.piezas.size() >= 2) ++divididos;
    num_bloques = num_bloques + c.d.piezas.size() - 1;
  }
  std::string t = "Pasada " + std::to_string(k + 1) + " (bloques divididos: " + std::to_string(divididos) +
                  "; estados que salen: " + std::to_string(p.salidas.size()) +
                  "; bloques tras la pasada: " + std::to_string(num_bloques) + "):\n";
  for (const auto& [lugar, i] : en_orden) pon_division(t, p.divisiones[i], lugar, numeros);
  for (const refinado_por_cambios::salida& s : p.salidas) pon_salida(t, DFA, s.estado, s.simbolo, s.destino, "  ");
  return t;
}

// The story of what changed: the initial partition, each pass that
// changes something, and the last, which changes nothing.
traza_de_refinado traza_de_cambios(const automata& DFA, std::string_view alfa) {
  traza_de_refinado traza;
  refinado_por_cambios r(DFA, alfa);
  const std::vector<std::uint32_t> iniciales = r.ids_en_orden();
  traza.pasos.push_back(texto_inicial_contado(r, iniciales));
  const std::vector<pasada_contada> pasadas = registra_pasadas(r);
  numeracion numeros(iniciales, pasadas, r.ids());
  std::size_t num_bloques = iniciales.size();
  for (std::size_t k = 0; k < pasadas.size(); ++k)
    traza.pasos.push_back(texto_de_pasada(DFA, k, pasadas[k], numeros, num_bloques));
  std::string t = "Pasada " + std::to_string(pasadas.size() + 1) +
                  ": ning\xA3" "n bloque se divide y ning\xA3" "n estado sale: la partici\xA2" "n es la final, con " +
                  std::to_string(num_bloques) + (num_bloques == 1 ? " bloque.\n" : " bloques.\n");
  t += "\n";
  pon_minimo(t, DFA, r.bloques());
  traza.pasos.push_back(std::move(t));
  return traza;
}
// clang-format on

}  // namespace

std::vector<pasada_de_refinado> pasadas_literales(const automata& DFA, std::string_view alfa) {
  std::vector<pasada_de_refinado> pasadas;
  recolector_literal recolector(pasadas);
  refina_literal(DFA, alfa, recolector);
  return pasadas;
}

std::vector<pasada_de_refinado> pasadas_por_cambios(const automata& DFA, std::string_view alfa) {
  refinado_por_cambios r(DFA, alfa);
  std::vector<pasada_de_refinado> pasadas{foto_inicial(r)};
  for (;;) {
    const std::vector<std::uint32_t> antes = r.ids_en_orden();
    const bool cambia = r.pasada();
    pasadas.push_back(foto(r, antes));
    if (!cambia) break;
  }
  pasadas.back().final = true;
  return pasadas;
}

pasada_de_refinado pasada_numero(const automata& DFA, std::string_view alfa, std::uint32_t k, std::uint32_t& ultima) {
  refinado_por_cambios r(DFA, alfa);
  ultima = 0;
  if (k == 0) return foto_inicial(r);
  for (;;) {
    const bool ultima_antes = r.pasadas() + 1 == k;
    std::vector<std::uint32_t> antes;
    if (ultima_antes) antes = r.ids_en_orden();
    const bool cambia = r.pasada();
    if (!cambia) {
      ultima = r.pasadas();
      if (!ultima_antes) antes = r.ids_en_orden();  // nothing changed: the same blocks, from themselves
      pasada_de_refinado p = foto(r, antes);
      p.final = true;
      return p;
    }
    if (ultima_antes) return foto(r, antes);
  }
}

std::string traza_de_refinado::texto() const {
  std::string t;
  for (std::size_t i = 0; i < pasos.size(); ++i) {
    if (i > 0) t += '\n';
    t += pasos[i];
  }
  return t;
}

traza_de_refinado traza_refinado(const automata& DFA, std::string_view alfa) {
  return traza_refinado(DFA, alfa, DFA.num_estados <= traza_completa_hasta);
}

traza_de_refinado traza_refinado(const automata& DFA, std::string_view alfa, bool completa) {
  if (!completa) return traza_de_cambios(DFA, alfa);
  traza_de_refinado traza;
  traza.completa = true;
  narrador_literal narrador(DFA, alfa, traza);
  refina_literal(DFA, alfa, narrador);
  return traza;
}

}  // namespace minimo
