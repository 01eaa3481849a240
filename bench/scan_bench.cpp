// Throughput of the pattern scan on a large automaton-like text, next to a
// plain std::from_chars loop over the same bytes. Prints medians and the
// ratio; asserts nothing.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "medida.h"
#include "scan.h"

namespace {

// Builds the input text: a header of two numbers, then one line per state with its number, a 0 or
// 1 flag, a count from 0 to 3 and that many symbol and target pairs, such as 5 1 2 a 17 b 40. The
// fixed seed gives the same text in each run, so timings compare.
std::string genera(std::size_t bytes) {
  std::mt19937 azar(7);
  std::string t;
  t.reserve(bytes + 256);
  const std::uint32_t estados = 2'000'000;
  t += std::to_string(estados) + "\n0\n";
  // Size, not estados, ends the loop; it is tested before each line, so the text passes bytes by
  // at most one line, which the 256 spare characters cover.
  for (std::uint32_t i = 0; t.size() < bytes; ++i) {
    int num = static_cast<int>(azar() % 4);
    t += std::to_string(i) + (azar() % 2 ? " 1 " : " 0 ") + std::to_string(num);
    for (int k = 0; k < num; ++k) {
      t += ' ';
      t += static_cast<char>('a' + k);
      t += ' ';
      t += std::to_string(azar() % estados);
    }
    t += "\n";
  }
  return t;
}

// The reader's scans, minus building the automaton; with the patterns
// built at run time (once) or compiled into the code.
template <bool fijo>
std::int64_t con_scan(const std::string& texto) {
  scan::entrada f(texto);
  std::int32_t n = 0, ini = 0, s = 0, fin = 0, t = 0, destino = 0;
  char simb = 0;
  std::string lineas;
  std::int64_t suma = 0;
  // Both branches must run the same patterns in the same order, or their times and sums no longer
  // compare. The static patterns of the run-time branch are built during its first call, so the
  // first timed round includes that cost.
  if constexpr (fijo) {
    scan::fscanf<"%d%d%*[ \t\n]">(f, n, ini);
    while (true) {
      if (scan::fscanf<"%[\n]">(f, lineas) == 1 || f.eof()) break;
      scan::fscanf<"%d">(f, s);
      scan::fscanf<"%d">(f, fin);
      scan::fscanf<"%d">(f, t);
      suma += s + fin + t;
      while (true) {
        if (scan::fscanf<"%*[ \t]%[\n]">(f, lineas) == 1 || f.eof()) break;
        scan::fscanf<"%*[ \t\n]%c%d">(f, simb, destino);
        suma += simb + destino;
      }
    }
  } else {
    // Patterns built at run time, once, and scanned through explora.
    static const scan::patron cabecera("%d%d%*[ \t\n]"), salto("%[\n]"), numero("%d"), fin_de_linea("%*[ \t]%[\n]"),
        transicion("%*[ \t\n]%c%d");
    scan::fscanf(f, cabecera, n, ini);
    while (true) {
      if (scan::fscanf(f, salto, lineas) == 1 || f.eof()) break;
      scan::fscanf(f, numero, s);
      scan::fscanf(f, numero, fin);
      scan::fscanf(f, numero, t);
      suma += s + fin + t;
      while (true) {
        if (scan::fscanf(f, fin_de_linea, lineas) == 1 || f.eof()) break;
        scan::fscanf(f, transicion, simb, destino);
        suma += simb + destino;
      }
    }
  }
  return suma;
}

std::int64_t con_from_chars(const std::string& texto) {
  const char* p = texto.data();
  const char* fin = p + texto.size();
  std::int64_t suma = 0;
  while (p < fin) {
    char c = *p;
    if (c == ' ' || c == '\n') {
      ++p;
    } else if ((c >= '0' && c <= '9') || c == '-') {
      std::int32_t v = 0;
      p = std::from_chars(p, fin, v).ptr;
      suma += v;
    } else {
      suma += c;
      ++p;
    }
  }
  return suma;
}

// Leaves the last result of f in resultado, where main can print it. veces must be at least 1;
// main passes 1 and takes its medians over the rounds instead.
template <class F>
double mediana_ms(F&& f, int veces, std::int64_t& resultado) {
  std::vector<double> t;
  for (int i = 0; i < veces; ++i) {
    auto a = std::chrono::steady_clock::now();
    resultado = f();
    auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main() {
  std::string texto = genera(50'000'000);
  double mb = static_cast<double>(texto.size()) / 1e6;
  std::int64_t r1 = 0, r2 = 0, r3 = 0;
  std::vector<double> texto_ms, fijo_ms, fc_ms, cociente_texto, cociente_fijo;
  // Interleave the three so that all see the same machine load.
  for (int ronda = 0; ronda < 5; ++ronda) {
    double a = mediana_ms([&] { return con_scan<false>(texto); }, 1, r1);
    double b = mediana_ms([&] { return con_scan<true>(texto); }, 1, r2);
    double c = mediana_ms([&] { return con_from_chars(texto); }, 1, r3);
    texto_ms.push_back(a);
    fijo_ms.push_back(b);
    fc_ms.push_back(c);
    // Dividing within a round evens out load that slowed both runs; the median of these ratios
    // need not equal the ratio of the medians.
    cociente_texto.push_back(a / c);
    cociente_fijo.push_back(b / c);
  }
  std::printf("text: %.1f MB, medians of 5 interleaved rounds\n", mb);
  std::printf("scan, patterns built at run time: %4.0f ms (%4.0f MB/s), ratio to from_chars %.2f\n",
              medida::mediana(texto_ms), mb / medida::mediana(texto_ms) * 1000, medida::mediana(cociente_texto));
  std::printf("scan, patterns compiled in:       %4.0f ms (%4.0f MB/s), ratio to from_chars %.2f\n",
              medida::mediana(fijo_ms), mb / medida::mediana(fijo_ms) * 1000, medida::mediana(cociente_fijo));
  std::printf("std::from_chars loop:             %4.0f ms (%4.0f MB/s)\n", medida::mediana(fc_ms),
              mb / medida::mediana(fc_ms) * 1000);
  // Printing the sums keeps the results in use, so the optimizer cannot drop the timed work.
  std::printf("(checksums %lld %lld %lld)\n", static_cast<long long>(r1), static_cast<long long>(r2),
              static_cast<long long>(r3));
  return 0;
}
