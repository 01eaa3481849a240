#include "ordena_claves.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <limits>
#include <utility>

namespace minimo {

namespace {

// Gives the memory of v back (assigning {} to a vector keeps its capacity).
template <class T>
void suelta(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

namespace {

// Sorts v by the bits of numero(x) from `bit0` up to `bits`, keeping equal
// ones in the order they came: a radix sort, least significant digit
// first, of `digito` bits a digit, through the second buffer `otro`. A
// digit that is the same in every number is skipped, which is common:
// keys that share their blocks share their high bits.
template <class T, class Numero>
void por_digitos(std::vector<T>& v, std::vector<T>& otro, std::vector<std::uint32_t>& cuentas, std::uint32_t bit0,
                 std::uint32_t bits, std::uint32_t digito, const Numero& numero) {
  const std::size_t cuantos = v.size();
  const std::size_t cubetas = std::size_t{1} << digito;
  const std::uint64_t mascara = cubetas - 1;
  const std::uint32_t num_digitos = (bits - bit0 + digito - 1) / digito;
  cuentas.assign(std::size_t{num_digitos} * cubetas, 0);
  for (const T& e : v) {
    std::uint64_t x = numero(e) >> bit0;
    for (std::uint32_t d = 0; d < num_digitos; ++d, x >>= digito) ++cuentas[d * cubetas + (x & mascara)];
  }
  otro.resize(cuantos);
  T* de = v.data();
  T* a = otro.data();
  for (std::uint32_t d = 0; d < num_digitos; ++d) {
    const std::uint32_t corrimiento = bit0 + d * digito;
    std::uint32_t* c = cuentas.data() + std::size_t{d} * cubetas;
    if (c[(numero(de[0]) >> corrimiento) & mascara] == cuantos) continue;  // one value of this digit
    std::uint32_t suma = 0;
    for (std::size_t k = 0; k < cubetas; ++k) suma += std::exchange(c[k], suma);
    for (std::size_t i = 0; i < cuantos; ++i) a[c[(numero(de[i]) >> corrimiento) & mascara]++] = de[i];
    std::swap(de, a);
  }
  if (de != v.data()) v.swap(otro);  // the sorted numbers are in the second buffer
}

}  // namespace

// Sorts numbers by their bits from `bit0` up to `bits`, keeping equal
// ones in the order they came, by digits. Under 128 numbers are sorted
// whole instead, which is the same order when the bits below bit0 already
// increase. (From 128 to 511 the radix sort is the faster: on random2 at
// 10^7 states, whose fourth pass sorts blocks of about 300 keys, that
// pass took a fifth less time than under std::sort.)
void ordenador_claves::ordena_numeros(std::vector<std::uint64_t>& v, std::uint32_t bit0, std::uint32_t bits) {
  if (v.size() < 128 || bits <= bit0) {
    std::sort(v.begin(), v.end());
    return;
  }
  // Wider digits for many numbers: fewer passes, and the counts stay small
  // beside them.
  const std::uint32_t digito = v.size() >= (std::size_t{1} << 16) ? 11 : 8;
  por_digitos(v, temporal_, cuentas_, bit0, bits, digito, [](std::uint64_t x) { return x; });
}

// Sorts pares_ by their numbers, keeping equal ones in the order they
// came: by digits, over the bits in which some number differs from the
// first, with the index carried beside each number. The words of pass 1
// over many symbols differ in one bit of every two, from the first
// symbol's to the last's, which is too wide to pack with the index; this
// takes 5 digits on 26 symbols where the merge sort of std::stable_sort
// took several times as long.
void ordenador_claves::ordena_pares() {
  std::uint64_t distinto = 0;
  for (const auto& p : pares_) distinto |= p.first ^ pares_[0].first;
  if (distinto == 0) return;
  por_digitos(pares_, pares_tras_, cuentas_, static_cast<std::uint32_t>(std::countr_zero(distinto)),
              static_cast<std::uint32_t>(std::bit_width(distinto)), 11,
              [](const std::pair<std::uint64_t, std::uint32_t>& p) { return p.first; });
}

// Sorts the key indices orden[0 .. cuantos) by counting, when their keys,
// made of positions, take few values: within one block they point into
// the pieces of a few blocks only. Each component is replaced by its rank
// among the values present, the ranks of a key make one small number, and
// the indices are counted into place by it, in order. False, with nothing
// done, when there are too many values for that to pay.
bool ordenador_claves::ordena_por_rangos(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k,
                                         std::uint32_t l) {
  constexpr std::uint32_t sin_rango = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t max_cubetas = std::max<std::uint64_t>(4096, std::uint64_t{cuantos} * 2);
  if (rango_.empty()) rango_.assign(tope_, sin_rango);
  distintos_.clear();
  auto olvida = [&] {
    for (std::uint32_t v : distintos_) rango_[v] = sin_rango;
  };
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    for (std::uint32_t j = 0; j < l; ++j) {
      if (rango_[c[j]] != sin_rango) continue;
      if (distintos_.size() >= max_cubetas) {
        olvida();
        return false;
      }
      rango_[c[j]] = 0;
      distintos_.push_back(c[j]);
    }
  }
  const std::uint64_t d = distintos_.size();
  std::uint64_t cubetas = 1;
  for (std::uint32_t j = 0; j < l && cubetas <= max_cubetas; ++j) cubetas *= d;
  if (cubetas > max_cubetas) {
    olvida();
    return false;
  }
  std::sort(distintos_.begin(), distintos_.end());
  for (std::uint32_t r = 0; r < d; ++r) rango_[distintos_[r]] = r;

  cuentas_.assign(cubetas + 1, 0);
  cubeta_de_.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    std::uint32_t x = 0;
    for (std::uint32_t j = 0; j < l; ++j) x = x * static_cast<std::uint32_t>(d) + rango_[c[j]];
    cubeta_de_[i] = x;
    ++cuentas_[x + 1];
  }
  olvida();
  for (std::uint64_t b = 0; b < cubetas; ++b) cuentas_[b + 1] += cuentas_[b];
  // The sorted indices go through the second half of cubeta_de_.
  cubeta_de_.resize(std::size_t{cuantos} * 2);
  std::uint32_t* salida = cubeta_de_.data() + cuantos;
  for (std::uint32_t i = 0; i < cuantos; ++i) salida[cuentas_[cubeta_de_[i]]++] = orden[i];
  std::copy(salida, salida + cuantos, orden);
  return true;
}

// Sorts the key indices orden[0 .. cuantos) by their keys in k, of l
// components each. Keys are compared as numbers where they can be, which
// is several times faster than component by component: a short key packed
// with its index, or else its first two components. The indices come in
// increasing order, so equal keys keep that order. Keys of block positions
// (`posiciones`) that take few values are counted instead.
void ordenador_claves::ordena(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l,
                              bool posiciones) {
  if (cuantos < 2) return;
  assert(std::is_sorted(orden, orden + cuantos) && "indices in the order of their states");
  if (posiciones && cuantos >= 512 && ordena_por_rangos(orden, cuantos, k, l)) return;
  if (l <= 2 && ordena_empaquetadas(orden, cuantos, k, l)) return;
  // The first two components as one number, the rest looked up on a tie.
  pares_.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    pares_[i] = {std::uint64_t{c[0]} << 32 | c[1], orden[i]};
  }
  // Two components are the whole key: many are sorted by digits, which
  // is the same order.
  if (l == 2 && cuantos >= 512) {
    ordena_pares();
    for (std::uint32_t i = 0; i < cuantos; ++i) orden[i] = pares_[i].second;
    return;
  }
  // A stable sort keeps equal keys in the order of their indices. Ties
  // broken by the index under std::sort instead make the refinement of a
  // chain over 26 symbols (10^6 states) a fifth slower.
  std::stable_sort(pares_.begin(), pares_.end(), [&](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return menor(k + std::size_t{x.second} * l + 2, k + std::size_t{y.second} * l + 2, l - 2);
  });
  for (std::uint32_t i = 0; i < cuantos; ++i) orden[i] = pares_[i].second;
}

// Puts orden[0 .. cuantos) in the order of numero(i), numbers of `bits`
// bits, keeping equal ones in the order they came: counted into place,
// through a buffer of one index per key (the radix sort moves the number
// with the index, twice the memory).
template <class F>
void ordenador_claves::ordena_contando(std::uint32_t* orden, std::uint32_t cuantos, std::uint32_t bits,
                                       const F& numero) {
  cuentas_.assign((std::size_t{1} << bits) + 1, 0);
  for (std::uint32_t i = 0; i < cuantos; ++i) ++cuentas_[numero(i) + 1];
  for (std::size_t b = 1; b < cuentas_.size(); ++b) cuentas_[b] += cuentas_[b - 1];
  cubeta_de_.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) cubeta_de_[cuentas_[numero(i)]++] = orden[i];
  std::copy(cubeta_de_.begin(), cubeta_de_.begin() + cuantos, orden);
}

// Sorts keys of one or two components as numbers: each component less its
// least value among these keys, without the low bits they all share, in
// the bits its spread needs, then the index. The keys of one block point
// into the pieces of one earlier block, so the spread is far narrower than
// the positions, and the radix sort has fewer digits to go through; the
// words of the first pass differ only in the bits of a few symbols. Taking
// off the least value and the shared bits keeps the order of the keys.
// False, with nothing done, when that does not fit in 64 bits.
bool ordenador_claves::ordena_empaquetadas(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k,
                                           std::uint32_t l) {
  std::array<clave_t, 2> menor_valor{std::numeric_limits<clave_t>::max(), std::numeric_limits<clave_t>::max()};
  std::array<clave_t, 2> mayor_valor{0, 0};
  std::array<clave_t, 2> distinto{0, 0};  // the bits in which some key differs from the first
  const clave_t* primera = k + std::size_t{orden[0]} * l;
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    for (std::uint32_t j = 0; j < l; ++j) {
      menor_valor[j] = std::min(menor_valor[j], c[j]);
      mayor_valor[j] = std::max(mayor_valor[j], c[j]);
      distinto[j] |= c[j] ^ primera[j];
    }
  }
  std::array<std::uint32_t, 2> bajos{0, 0}, ancho{0, 0};  // the shared low bits, and the bits left
  for (std::uint32_t j = 0; j < l; ++j) {
    if (distinto[j] == 0) continue;
    bajos[j] = static_cast<std::uint32_t>(std::countr_zero(distinto[j]));
    ancho[j] = static_cast<std::uint32_t>(std::bit_width((mayor_valor[j] - menor_valor[j]) >> bajos[j]));
  }
  const std::uint32_t bits_clave = ancho[0] + ancho[1];
  if (bits_clave == 0) return true;  // all keys equal: the indices are in order already
  auto numero = [&](std::uint32_t i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    std::uint64_t v = (c[0] - menor_valor[0]) >> bajos[0];
    if (l == 2) v = v << ancho[1] | ((c[1] - menor_valor[1]) >> bajos[1]);
    return v;
  };
  if (cuantos >= 128 && bits_clave <= 11) {
    ordena_contando(orden, cuantos, bits_clave, numero);
    return true;
  }
  const auto bits_indice = static_cast<std::uint32_t>(std::bit_width(orden[cuantos - 1]));
  if (bits_clave + bits_indice > 64) return false;
  empaquetadas_.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) empaquetadas_[i] = numero(i) << bits_indice | orden[i];
  ordena_numeros(empaquetadas_, bits_indice, bits_clave + bits_indice);
  const std::uint64_t mascara = (std::uint64_t{1} << bits_indice) - 1;
  for (std::uint32_t i = 0; i < cuantos; ++i) orden[i] = static_cast<std::uint32_t>(empaquetadas_[i] & mascara);
  return true;
}

void ordena_bloques_de_una_vez(std::uint32_t* orden, const std::vector<std::size_t>& desde, const clave_t* k,
                               std::uint32_t bits_clave) {
  // Blocks are taken in runs of up to 2^16 keys (or one larger block), so
  // that the numbers of a run and their second buffer stay in the cache.
  constexpr std::size_t por_tanda = std::size_t{1} << 16;
  const std::uint32_t num_digitos = (bits_clave + 10) / 11;  // digits of at most 11 bits, as few as can be
  const std::uint32_t digito = num_digitos == 0 ? 0 : (bits_clave + num_digitos - 1) / num_digitos;
  std::vector<std::uint64_t> numeros, otro;
  std::vector<std::uint32_t> cuentas;
  std::vector<std::size_t> siguiente;
  const std::size_t num_bloques = desde.size() - 1;
  for (std::size_t b0 = 0, b1 = 0; b0 < num_bloques; b0 = b1) {
    b1 = b0 + 1;
    while (b1 < num_bloques && desde[b1 + 1] - desde[b0] <= por_tanda) ++b1;
    const std::size_t j0 = desde[b0], cuantos = desde[b1] - j0;
    const auto bits_indice = static_cast<std::uint32_t>(std::bit_width(cuantos - 1));
    const std::uint64_t mascara = (std::uint64_t{1} << bits_indice) - 1;
    numeros.resize(cuantos);
    for (std::size_t j = 0; j < cuantos; ++j) numeros[j] = std::uint64_t{k[j0 + j]} << bits_indice | j;
    if (digito > 0)
      por_digitos(numeros, otro, cuentas, bits_indice, bits_indice + bits_clave, digito,
                  [](std::uint64_t x) { return x; });
    // Each key to its block's part, in the sorted order: the block of
    // every index first, in orden, which the order then overwrites.
    for (std::size_t b = b0; b < b1; ++b)
      std::fill(orden + desde[b], orden + desde[b + 1], static_cast<std::uint32_t>(b - b0));
    siguiente.assign(desde.begin() + static_cast<std::ptrdiff_t>(b0), desde.begin() + static_cast<std::ptrdiff_t>(b1));
    otro.resize(cuantos);
    for (const std::uint64_t x : numeros) otro[siguiente[orden[j0 + (x & mascara)]]++ - j0] = x;
    for (std::size_t b = b0; b < b1; ++b)
      for (std::size_t j = desde[b]; j < desde[b + 1]; ++j)
        orden[j] = static_cast<std::uint32_t>((otro[j - j0] & mascara) + j0 - desde[b]);
  }
}

void ordenador_claves::libera_numeros() {
  suelta(empaquetadas_);
  suelta(temporal_);
  suelta(cubeta_de_);
  suelta(pares_);
  suelta(pares_tras_);
}

void ordenador_claves::libera() {
  suelta(empaquetadas_);
  suelta(temporal_);
  suelta(cuentas_);
  suelta(rango_);
  suelta(distintos_);
  suelta(cubeta_de_);
  suelta(pares_);
  suelta(pares_tras_);
}

}  // namespace minimo
