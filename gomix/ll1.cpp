// gomix LL(1): the table built from the sets, its conflicts and their
// causes, and the texts of --tabla.
#include "ll1.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace gomix {

using sets::cnjins;
using sets::cnjper;
using sets::cnjuni;
using sets::cnjvac;

namespace {

constexpr std::uint32_t ninguna = std::numeric_limits<std::uint32_t>::max();  // no alternative

std::uint32_t num_no_terminales() { return static_cast<std::uint32_t>(g.no_terminales_vivos.size()); }

const regla* regla_de_fila(std::uint32_t f) { return g.gram[g.no_terminales_vivos[f]].get(); }

sets::set_ptr crea(std::uint32_t num_ele) {
  sets::set_ptr cj = sets::cnjini(std::max<std::uint32_t>(num_ele, 1));
  if (cj == nullptr) basic::memory_error();
  return cj;
}

// FIRST of alt into `s`, emptied first; true when alt derives ε.
bool primeros_de(alternativa alt, sets::set& s) {
  cnjvac(s);
  for (char letra : alt) {
    const auto c = static_cast<unsigned char>(letra);
    if (c == fin_alternativa) break;
    if (g.terminal[c]) {
      cnjins(s, g.posicion[c]);
      return false;
    }
    const std::uint32_t x = g.posicion[c];
    cnjuni(s, *g.primeros[x]);
    if (cnjper(*g.anulables, x) == 0) return false;
  }
  return true;
}

// The prediction set of alternative alt of row f into `s`.
void prediccion(std::uint32_t f, alternativa alt, sets::set& s) {
  if (primeros_de(alt, s)) cnjuni(s, *g.siguientes[f]);
}

// Calls f(e) for every element e of s, in ascending order.
template <class F>
void por_elemento(const sets::set& s, F&& f) {
  for (std::uint32_t i = 0; i < s.longitud; ++i)
    for (sets::palabra w = s.conj[i]; w != 0; w &= w - 1) f(i * 32 + static_cast<std::uint32_t>(std::countr_zero(w)));
}

// Calls f(x) for every left corner x of alt: each nonterminal that stands
// after nullable nonterminals only.
template <class F>
void por_esquina(alternativa alt, F&& f) {
  for (char letra : alt) {
    const auto c = static_cast<unsigned char>(letra);
    if (c == fin_alternativa || g.terminal[c]) return;
    f(g.posicion[c]);
    if (cnjper(*g.anulables, g.posicion[c]) == 0) return;
  }
}

// The symbols of alt separated by blanks, or ε when it has none.
std::string texto_simbolos(alternativa alt) {
  std::string s;
  for (char letra : alt) {
    if (letra == fin_alternativa) break;
    if (!s.empty()) s += ' ';
    s += letra;
  }
  return s.empty() ? std::string("\xEE") : s;
}

// The left-corner relation (X -> Y when Y is a left corner of an
// alternative of X), which explains left recursion: an alternative of A is
// left-recursive when one of its left corners leads back to A.
class esquinas {
 public:
  explicit esquinas(const tabla_ll1& t) : t_(t), n_(t.num_filas), etiqueta_(std::size_t{n_} * n_, ninguna) {
    for (std::uint32_t f = 0; f < n_; ++f) {
      std::uint32_t a = t.primera[f];
      for (alternativa alt : alternativas(regla_de_fila(f))) {
        por_esquina(alt, [&](std::uint32_t y) {
          std::uint32_t& e = etiqueta_[std::size_t{f} * n_ + y];
          if (e == ninguna) e = a;
        });
        ++a;
      }
    }
    // What each nonterminal reaches, itself included.
    alcanza_.assign(n_, {});
    std::vector<std::uint32_t> cola;
    for (std::uint32_t x = 0; x < n_; ++x) {
      auto& r = alcanza_[x];
      cola.assign(1, x);
      r[x / 64] |= std::uint64_t{1} << (x % 64);
      for (std::size_t i = 0; i < cola.size(); ++i)
        for (std::uint32_t y = 0; y < n_; ++y)
          if (etiqueta_[std::size_t{cola[i]} * n_ + y] != ninguna && (r[y / 64] >> (y % 64) & 1) == 0) {
            r[y / 64] |= std::uint64_t{1} << (y % 64);
            cola.push_back(y);
          }
    }
    hacia_.resize(n_);
  }

  // Whether alternative a, of row f, is left-recursive.
  bool recursiva(std::uint32_t f, std::uint32_t a) const {
    bool si = false;
    por_esquina(alternativa_de(t_, a), [&](std::uint32_t x) { si = si || (alcanza_[x][f / 64] >> (f % 64) & 1) != 0; });
    return si;
  }

  // The shortest way from the left-recursive alternative a of row f back to
  // f: a, then the alternative of each nonterminal on the way.
  std::vector<std::uint32_t> ciclo(std::uint32_t f, std::uint32_t a) {
    std::vector<std::uint32_t>& siguiente = hacia(f);
    std::uint32_t desde = ninguna;  // the left corner of a nearest to f
    std::uint32_t mejor = ninguna;
    por_esquina(alternativa_de(t_, a), [&](std::uint32_t x) {
      if (distancia_[f][x] < mejor) {
        mejor = distancia_[f][x];
        desde = x;
      }
    });
    std::vector<std::uint32_t> c{a};
    for (std::uint32_t x = desde; x != f;) {
      const std::uint32_t y = siguiente[x];
      c.push_back(etiqueta_[std::size_t{x} * n_ + y]);
      x = y;
    }
    return c;
  }

 private:
  // By nonterminal: the next one on a shortest way to f (a search backward
  // from f, made once per row that needs it).
  std::vector<std::uint32_t>& hacia(std::uint32_t f) {
    if (!hacia_[f].empty()) return hacia_[f];
    std::vector<std::uint32_t>& siguiente = hacia_[f];
    siguiente.assign(n_, ninguna);
    distancia_.resize(n_);
    std::vector<std::uint32_t>& d = distancia_[f];
    d.assign(n_, ninguna);
    d[f] = 0;
    std::vector<std::uint32_t> cola{f};
    for (std::size_t i = 0; i < cola.size(); ++i) {
      const std::uint32_t y = cola[i];
      for (std::uint32_t x = 0; x < n_; ++x)
        if (d[x] == ninguna && etiqueta_[std::size_t{x} * n_ + y] != ninguna) {
          d[x] = d[y] + 1;
          siguiente[x] = y;
          cola.push_back(x);
        }
    }
    return siguiente;
  }

  const tabla_ll1& t_;
  std::uint32_t n_;                                    // nonterminals
  std::vector<std::uint32_t> etiqueta_;                // by X * n + Y: first alternative of X with Y as a left corner
  std::vector<std::array<std::uint64_t, 4>> alcanza_;  // by nonterminal: what it reaches, itself included
  std::vector<std::vector<std::uint32_t>> hacia_;      // by row: see hacia
  std::vector<std::vector<std::uint32_t>> distancia_;  // by row: steps from each nonterminal to it
};

// Whether terminal column c (never $) is in FIRST of symbol character s.
bool empieza(unsigned char s, std::uint32_t c) {
  if (g.terminal[s]) return g.posicion[s] == c;
  return cnjper(*g.primeros[g.posicion[s]], c) == 1;
}

// Fills in the cause of the conflict k, whose cell is already set.
void explica(const tabla_ll1& t, esquinas& e, conflicto& k) {
  const std::size_t cel = t.celda(k.fila, k.columna);
  const std::uint32_t* primero = t.entradas.data() + t.inicio[cel];
  const std::uint32_t* fin = t.entradas.data() + t.inicio[cel + 1];
  const bool es_fin = k.columna == num_terminales();

  // Left recursion: the first left-recursive alternative of the cell.
  for (const std::uint32_t* p = primero; p != fin; ++p)
    if (e.recursiva(k.fila, *p)) {
      k.motivo = causa::RECURSION_IZQUIERDA;
      k.una = *p;
      k.ciclo = e.ciclo(k.fila, *p);
      return;
    }

  // A common prefix: the first alternative that begins with the same symbol
  // as an earlier one, the cell's terminal beginning that symbol.
  if (!es_fin) {
    std::array<std::uint32_t, 256> por_simbolo;
    por_simbolo.fill(ninguna);
    for (const std::uint32_t* p = primero; p != fin; ++p) {
      const alternativa alt = alternativa_de(t, *p);
      const auto s = static_cast<unsigned char>(alt[0]);
      if (s == fin_alternativa || !empieza(s, k.columna)) continue;
      if (por_simbolo[s] == ninguna) {
        por_simbolo[s] = *p;
        continue;
      }
      const alternativa antes = alternativa_de(t, por_simbolo[s]);
      k.una = por_simbolo[s];
      k.otra = *p;
      k.motivo = antes == alt ? causa::REPETIDA : causa::PREFIJO_COMUN;
      std::size_t n = 0;
      while (antes[n] == alt[n] && antes[n] != fin_alternativa) ++n;
      k.prefijo = n;
      return;
    }
  }

  // Otherwise the first two alternatives, by how the terminal reaches each.
  k.una = primero[0];
  k.otra = primero[1];
  const alternativa una = alternativa_de(t, k.una), otra = alternativa_de(t, k.otra);
  if (una == otra) {
    k.motivo = causa::REPETIDA;
    return;
  }
  // Each is in the cell through its FIRST set or, being nullable, through FOLLOW.
  sets::set_ptr s = crea(num_terminales() + 1);
  primeros_de(una, *s);
  const bool primero_una = !es_fin && cnjper(*s, k.columna) == 1;
  primeros_de(otra, *s);
  const bool primero_otra = !es_fin && cnjper(*s, k.columna) == 1;
  if (primero_una && primero_otra) {
    k.motivo = causa::PRIMEROS_COMUNES;
  } else if (primero_una) {  // otra is in the cell through FOLLOW
    k.motivo = causa::ANULABLE_Y_SIGUIENTES;
    std::swap(k.una, k.otra);
  } else if (primero_otra) {
    k.motivo = causa::ANULABLE_Y_SIGUIENTES;
  } else {
    k.motivo = causa::DOS_ANULABLES;
  }
}

}  // namespace

std::uint32_t fila_de(const tabla_ll1& t, std::uint32_t a) {
  return static_cast<std::uint32_t>(std::upper_bound(t.primera.begin(), t.primera.end(), a) - t.primera.begin() - 1);
}

alternativa alternativa_de(const tabla_ll1& t, std::uint32_t a) {
  const std::string& s = t.reglas[fila_de(t, a)]->simbolos;
  const std::size_t desde = t.comienzo[a];
  return alternativa(s).substr(desde, s.find(fin_alternativa, desde) - desde + 1);
}

void calcula() {
  inicializar();
  busca_anulables();
  busca_primeros();
  busca_siguientes();
}

tabla_ll1 construye_tabla() {
  tabla_ll1 t;
  const std::uint32_t num_t = num_terminales();
  t.num_filas = num_no_terminales();
  t.num_columnas = num_t + 1;

  // The alternatives, numbered.
  std::uint32_t n = 0;
  t.primera.reserve(t.num_filas + 1);
  t.reglas.reserve(t.num_filas);
  for (std::uint32_t f = 0; f < t.num_filas; ++f) {
    t.primera.push_back(n);
    const regla* r = regla_de_fila(f);
    t.reglas.push_back(r);
    for (alternativa alt : alternativas(r)) {
      const auto desde = static_cast<std::size_t>(alt.data() - r->simbolos.data());
      if (desde > std::numeric_limits<std::uint32_t>::max() || n == ninguna - 1) basic::memory_error();
      t.comienzo.push_back(static_cast<std::uint32_t>(desde));
      ++n;
    }
  }
  t.primera.push_back(n);

  // Each alternative in the cells of its prediction set: first counted,
  // then placed, so that every cell lists its alternatives in order.
  sets::set_ptr s = crea(num_t + 1);
  auto por_prediccion = [&](auto&& pon) {
    std::uint32_t a = 0;
    for (std::uint32_t f = 0; f < t.num_filas; ++f)
      for (alternativa alt : alternativas(regla_de_fila(f))) {
        prediccion(f, alt, *s);
        por_elemento(*s, [&](std::uint32_t c) { pon(t.celda(f, c), a); });
        ++a;
      }
  };
  const std::size_t num_celdas = std::size_t{t.num_filas} * t.num_columnas;
  t.inicio.assign(num_celdas + 1, 0);
  por_prediccion([&](std::size_t cel, std::uint32_t) { ++t.inicio[cel + 1]; });
  for (std::size_t cel = 0; cel < num_celdas; ++cel) t.inicio[cel + 1] += t.inicio[cel];
  t.entradas.resize(t.inicio[num_celdas]);
  std::vector<std::size_t> lugar(t.inicio.begin(), t.inicio.end() - 1);
  por_prediccion([&](std::size_t cel, std::uint32_t a) { t.entradas[lugar[cel]++] = a; });

  // The conflicts, each with its cause.
  bool alguno = false;
  for (std::size_t cel = 0; cel < num_celdas && !alguno; ++cel) alguno = t.cuantas(cel) > 1;
  if (!alguno) return t;
  esquinas e(t);
  for (std::uint32_t f = 0; f < t.num_filas; ++f)
    for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
      if (t.cuantas(t.celda(f, c)) < 2) continue;
      conflicto k;
      k.fila = f;
      k.columna = c;
      explica(t, e, k);
      t.conflictos.push_back(std::move(k));
    }
  return t;
}

std::string texto_alternativa(const tabla_ll1& t, std::uint32_t a) {
  return (std::string(1, letra_fila(fila_de(t, a))) += " -> ") += texto_simbolos(alternativa_de(t, a));
}

std::string texto_predicciones(const tabla_ll1& t) {
  std::string r = "Conjuntos de predicci\xA2n:\n";
  sets::set_ptr s = crea(num_terminales() + 1);
  std::uint32_t a = 0;
  for (std::uint32_t f = 0; f < t.num_filas; ++f)
    for (alternativa alt : alternativas(regla_de_fila(f))) {
      prediccion(f, alt, *s);
      ((r += "Predicci\xA2n(") += texto_alternativa(t, a++)) += ") = { ";
      por_elemento(*s, [&](std::uint32_t c) { (r += letra_columna(c)) += ' '; });
      r += "}\n";
    }
  return r;
}

namespace {

// The widest line the table may take in an 80-column console.
constexpr std::size_t ancho_consola = 79;

std::size_t ancho_alternativa(const tabla_ll1& t, std::uint32_t a) {
  const alternativa alt = alternativa_de(t, a);
  return alt.size() <= 1 ? 6 : 5 + 2 * (alt.size() - 1) - 1;  // "A -> ε", "A -> x y"
}

void rellena(std::string& r, std::size_t ancho) { r.append(ancho, ' '); }

// "M[A, a]".
std::string nombre_celda(std::uint32_t f, std::uint32_t c) {
  return std::string("M[") + letra_fila(f) + ", " + letra_columna(c) + "]";
}

void quita_blancos_finales(std::string& linea) {
  while (!linea.empty() && linea.back() == ' ') linea.pop_back();
}

}  // namespace

std::string texto_tabla(const tabla_ll1& t) {
  // Column widths: the widest alternative of each column, at least 1.
  std::vector<std::size_t> ancho(t.num_columnas, 1);
  bool varias = false;  // some cell holds more than one alternative
  for (std::uint32_t f = 0; f < t.num_filas; ++f)
    for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
      const std::size_t cel = t.celda(f, c);
      varias = varias || t.cuantas(cel) > 1;
      for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i)
        ancho[c] = std::max(ancho[c], ancho_alternativa(t, t.entradas[i]));
    }
  std::size_t total = 1;                       // the row's letter
  for (std::size_t w : ancho) total += 3 + w;  // " | " before each column

  std::string r;
  if (total > ancho_consola) {
    // Too wide: the non-empty cells, one line per alternative.
    r = "Tabla LL(1) (casillas no vac\xA1"
        "as):\n";
    for (std::uint32_t f = 0; f < t.num_filas; ++f)
      for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
        const std::size_t cel = t.celda(f, c);
        for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i) {
          if (i == t.inicio[cel])
            r += nombre_celda(f, c) + " = ";
          else
            rellena(r, 10);
          (r += texto_alternativa(t, t.entradas[i])) += '\n';
        }
      }
    return r;
  }

  r = "Tabla LL(1):\n";
  std::string linea = " ";
  std::string raya = "-";
  for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
    (linea += " | ") += letra_columna(c);
    rellena(linea, ancho[c] - 1);
    (raya += "-+-").append(ancho[c], '-');
  }
  quita_blancos_finales(linea);
  ((r += linea) += '\n') += raya + '\n';
  for (std::uint32_t f = 0; f < t.num_filas; ++f) {
    std::size_t alto = 1;
    for (std::uint32_t c = 0; c < t.num_columnas; ++c) alto = std::max(alto, t.cuantas(t.celda(f, c)));
    for (std::size_t k = 0; k < alto; ++k) {
      linea = k == 0 ? std::string(1, letra_fila(f)) : std::string(" ");
      for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
        const std::size_t cel = t.celda(f, c);
        linea += " | ";
        std::size_t escrito = 0;
        if (k < t.cuantas(cel)) {
          const std::string texto = texto_alternativa(t, t.entradas[t.inicio[cel] + k]);
          linea += texto;
          escrito = texto.size();
        }
        rellena(linea, ancho[c] - escrito);
      }
      quita_blancos_finales(linea);
      (r += linea) += '\n';
    }
    if (varias && f + 1 < t.num_filas) (r += raya) += '\n';
  }
  return r;
}

std::string texto_conflictos(const tabla_ll1& t) {
  if (t.conflictos.empty()) return "Conflictos: ninguno.\n";
  std::string r = "Conflictos:\n";
  sets::set_ptr s = crea(num_terminales() + 1);
  for (const conflicto& k : t.conflictos) {
    const std::size_t cel = t.celda(k.fila, k.columna);
    const char a = letra_columna(k.columna);
    r += nombre_celda(k.fila, k.columna) + ": ";
    for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i) {
      if (i > t.inicio[cel]) r += i + 1 == t.inicio[cel + 1] ? " y " : ", ";
      r += texto_alternativa(t, t.entradas[i]);
    }
    r += "\n  Causa: ";
    const std::string una = texto_alternativa(t, k.una);
    const std::string otra = texto_alternativa(t, k.otra);
    const std::string fila(1, letra_fila(k.fila));
    const std::string columna(1, a);
    switch (k.motivo) {
      case causa::RECURSION_IZQUIERDA:
        if (k.ciclo.size() == 1) {
          r += "recursi\xA2n por la izquierda directa en " + una;
          break;
        }
        r += "recursi\xA2n por la izquierda en el ciclo ";
        for (std::size_t i = 0; i < k.ciclo.size(); ++i) r += (i > 0 ? ", " : "") + texto_alternativa(t, k.ciclo[i]);
        break;
      case causa::REPETIDA: r += "la alternativa " + una + " est\xA0 repetida"; break;
      case causa::PREFIJO_COMUN:
        r += una + " y " + otra + " empiezan por el mismo prefijo, " +
             texto_simbolos(alternativa_de(t, k.una).substr(0, k.prefijo));
        break;
      case causa::ANULABLE_Y_SIGUIENTES:
        r += una + " deriva \xEE y " + columna + " est\xA0 en Follow(" + fila + ") y en First(" +
             texto_simbolos(alternativa_de(t, k.otra)) + ")";
        break;
      case causa::DOS_ANULABLES:
        r += una + " y " + otra + " derivan \xEE las dos, y " + columna + " est\xA0 en Follow(" + fila + ")";
        break;
      case causa::PRIMEROS_COMUNES:
        r += columna + " est\xA0 en First(" + texto_simbolos(alternativa_de(t, k.una)) + ") y en First(" +
             texto_simbolos(alternativa_de(t, k.otra)) + ")";
        break;
    }
    r += '\n';
  }
  return r;
}

std::string texto_veredicto(const tabla_ll1& t) {
  if (t.conflictos.empty()) return "La gram\xA0tica es LL(1).\n";
  std::string r = "La gram\xA0tica no es LL(1): " + std::to_string(t.conflictos.size());
  return r += t.conflictos.size() == 1 ? " conflicto.\n" : " conflictos.\n";
}

std::string informe_ll1(const tabla_ll1& t) {
  return texto_predicciones(t) + '\n' + texto_tabla(t) + '\n' + texto_conflictos(t) + '\n' + texto_veredicto(t);
}

}  // namespace gomix
