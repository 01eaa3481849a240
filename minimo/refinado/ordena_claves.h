// ordena_claves: the key sorts of the partition refinement.
//
// A key is `l` components of type `clave_t` stored back to back; the keys
// of a block sit in one array, key j at k + j * l. A sort puts a list of
// key indices in the order of their keys, component by component, keeping
// equal keys in the order the indices came (which is increasing): the
// order of std::stable_sort, got faster by treating keys as numbers
// wherever that can be done.
//
// Glossary: clave = key, orden = order (of key indices), cuantos = how
// many, longitud = components per key, posiciones = keys made of block
// positions, rango = rank, cubeta = bucket, empaquetada = packed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace minimo {

using clave_t = std::uint32_t;  // one component of a key

// Compares the keys x and y of `longitud` components.
inline bool menor(const clave_t* x, const clave_t* y, std::uint32_t longitud) {
  for (std::uint32_t i = 0; i < longitud; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

inline bool igual(const clave_t* x, const clave_t* y, std::uint32_t longitud) {
  for (std::uint32_t i = 0; i < longitud; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// Puts the key indices of many blocks in the order of their keys, each
// block's among its own: key j, of one component below 2^bits_clave,
// belongs to the block whose range [desde[i], desde[i + 1]) holds it, and
// orden[j] receives the index, counted from desde[i], of the key that
// takes place j of block i. Equal keys keep the order of their indices.
// One sort by digits over all the keys, then one sweep that gathers each
// block's: blocks of a few dozen keys each cost a sort call apiece
// otherwise. desde has one more entry than there are blocks, from 0.
void ordena_bloques_de_una_vez(std::uint32_t* orden, const std::vector<std::size_t>& desde, const clave_t* k,
                               std::uint32_t bits_clave);

// The sorts with the buffers they reuse from one call to the next.
class ordenador_claves {
 public:
  // `tope` bounds the components of keys of block positions: they are
  // below it.
  explicit ordenador_claves(std::uint32_t tope) : tope_(tope) {}

  // Sorts the key indices orden[0 .. cuantos), given in increasing order,
  // by their keys in k, of l components each. With `posiciones`, every
  // component is below `tope`.
  void ordena(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l, bool posiciones);

  // Gives the memory of every buffer back; of those sized by the number of keys only.
  void libera();
  void libera_numeros();

 private:
  bool ordena_empaquetadas(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l);
  bool ordena_por_rangos(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l);
  void ordena_numeros(std::vector<std::uint64_t>& v, std::uint32_t bit0, std::uint32_t bits);
  void ordena_pares();
  template <class F>
  void ordena_contando(std::uint32_t* orden, std::uint32_t cuantos, std::uint32_t bits, const F& numero);

  std::uint32_t tope_;                       // components of position keys are below it
  std::vector<std::uint64_t> empaquetadas_;  // short keys packed with their index
  std::vector<std::uint64_t> temporal_;      // the second buffer of the radix sort
  std::vector<std::uint32_t> cuentas_;       // its counts, by digit and value; or those by rank
  std::vector<std::uint32_t> rango_;         // by value: its rank among the values of a sort, or sin_rango
  std::vector<std::uint32_t> distintos_;     // the values of that sort
  std::vector<std::uint32_t> cubeta_de_;     // the number made of each key's ranks, then the sorted indices
  std::vector<std::pair<std::uint64_t, std::uint32_t>> pares_;       // longer keys: two components and the index
  std::vector<std::pair<std::uint64_t, std::uint32_t>> pares_tras_;  // the second buffer of their radix sort
};

}  // namespace minimo
