#include "scan.h"

#include <cstdio>
#include <limits>
#include <memory>

namespace scan {

entrada::entrada(std::string_view bytes) {
  std::size_t fin = bytes.find('\x1A');
  if (fin != std::string_view::npos) bytes = bytes.substr(0, fin);
  texto_.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t cr = bytes.find('\r', i);
    if (cr == std::string_view::npos) cr = bytes.size();
    texto_.append(bytes.substr(i, cr - i));
    i = cr + 1;
  }
}

bool entrada::abre(const char* nombre, entrada& f) {
  f = entrada();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fichero(std::fopen(nombre, "rb"), &std::fclose);
  if (!fichero) return false;
  std::string bytes;
  std::size_t usados = 0;
  std::size_t leidos = 0;
  do {
    if (bytes.size() - usados < (1 << 16)) bytes.resize(bytes.size() < (1 << 16) ? (1 << 17) : bytes.size() * 2);
    leidos = std::fread(bytes.data() + usados, 1, bytes.size() - usados, fichero.get());
    usados += leidos;
  } while (leidos != 0);
  if (std::ferror(fichero.get())) return false;
  bytes.resize(usados);
  // Apply the conventions in place: cut at Ctrl-Z, then drop every CR.
  std::size_t fin = bytes.find('\x1A');
  if (fin != std::string::npos) bytes.resize(fin);
  std::size_t destino = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != '\r') bytes[destino++] = bytes[i];
  bytes.resize(destino);
  bytes.shrink_to_fit();
  f.texto_ = std::move(bytes);
  return true;
}

namespace {

// Skips whitespace; returns the first other byte, already read, or -1.
inline int salta_blancos(entrada::cursor& f) {
  int c;
  do c = f.lee();
  while (c >= 0 && es_blanco(c));
  return c;
}

template <class T>
T& como(const destino* d, destino::clase tipo) {
  if (d == nullptr || d->tipo != tipo) throw std::logic_error("scan destination does not fit its conversion");
  return *static_cast<T*>(d->p);
}

}  // namespace

int explora(entrada& flujo, const patron& p, std::span<const destino> destinos) {
  // Scan on a local cursor and hand the position back on every way out.
  struct guarda {
    entrada& flujo;
    entrada::cursor c;
    ~guarda() { flujo.deja_cursor(c); }
  } g{flujo, flujo.toma_cursor()};
  entrada::cursor& f = g.c;
  bool desbordado = false;
  struct marca {
    entrada& flujo;
    bool& desbordado;
    ~marca() {
      if (desbordado) flujo.marca_desbordado();
    }
  } m{flujo, desbordado};
  int cuenta = 0;
  std::size_t siguiente = 0;  // next destination
  auto toma = [&](bool suprime) -> const destino* {
    if (suprime) return nullptr;
    if (siguiente == destinos.size()) throw std::logic_error("scan pattern has more conversions than destinations");
    return &destinos[siguiente++];
  };
  const int fin_entrada = -1;
  auto agotada = [&] { return cuenta == 0 ? fin_entrada : cuenta; };

  for (const directiva& d : p.directivas()) {
    switch (d.tipo) {
      case directiva::BLANCO: {
        int c = salta_blancos(f);
        if (c < 0) return agotada();
        f.devuelve(c);
        break;
      }
      case directiva::LITERAL: {
        int c = f.lee();
        if (c < 0) return agotada();
        if (c != d.byte) {
          f.devuelve(c);
          return cuenta;
        }
        break;
      }
      case directiva::INCOMPLETA:
        return cuenta;
      case directiva::CONVERSION:
        switch (d.conversion) {
          case 'd':
          case 'u': {
            int c = salta_blancos(f);
            if (c < 0) return agotada();
            bool negativo = false;
            if (c == '+' || c == '-') {
              negativo = c == '-';
              c = f.lee();
              if (c < 0) return agotada();
            }
            if (c < '0' || c > '9') {
              f.devuelve(c);
              return cuenta;
            }
            // Accumulate with saturation: past 2^32 the value no longer matters.
            std::uint64_t valor = 0;
            constexpr std::uint64_t tope = std::uint64_t{1} << 33;
            while (c >= '0' && c <= '9') {
              if (valor < tope) valor = valor * 10 + static_cast<unsigned>(c - '0');
              c = f.lee();
            }
            f.devuelve(c);
            const destino* dest = toma(d.suprime);
            if (d.conversion == 'd') {
              std::uint64_t limite = negativo ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
              if (valor > limite) {
                desbordado = true;
                valor = limite;
              }
              std::int64_t v = negativo ? -static_cast<std::int64_t>(valor) : static_cast<std::int64_t>(valor);
              if (dest != nullptr) como<std::int32_t>(dest, destino::ENTERO) = static_cast<std::int32_t>(v);
            } else {
              if (valor > std::numeric_limits<std::uint32_t>::max()) {
                desbordado = true;
                valor = std::numeric_limits<std::uint32_t>::max();
              }
              // As in C, a minus sign negates in unsigned arithmetic.
              auto v = static_cast<std::uint32_t>(valor);
              if (negativo) v = static_cast<std::uint32_t>(0U - v);
              if (dest != nullptr) como<std::uint32_t>(dest, destino::NATURAL) = v;
            }
            if (dest != nullptr) ++cuenta;
            break;
          }
          case 'c': {
            const destino* dest = toma(d.suprime);
            std::uint32_t n = d.ancho == 0 ? 1 : d.ancho;
            std::string* texto = nullptr;
            char* caracter = nullptr;
            if (dest != nullptr) {
              if (n == 1 && dest->tipo == destino::CARACTER)
                caracter = &como<char>(dest, destino::CARACTER);
              else
                (texto = &como<std::string>(dest, destino::TEXTO))->clear();
            }
            for (std::uint32_t i = 0; i < n; ++i) {
              int c = f.lee();
              if (c < 0) return agotada();
              if (caracter != nullptr) *caracter = static_cast<char>(c);
              if (texto != nullptr) texto->push_back(static_cast<char>(c));
            }
            if (dest != nullptr) ++cuenta;
            break;
          }
          case 's': {
            int c = salta_blancos(f);
            if (c < 0) return agotada();
            const destino* dest = toma(d.suprime);
            std::string* texto = dest != nullptr ? &como<std::string>(dest, destino::TEXTO) : nullptr;
            if (texto != nullptr) {
              texto->clear();
              ++cuenta;
            }
            std::uint32_t leidos = 0;
            while (c >= 0 && !es_blanco(c)) {
              if (texto != nullptr) texto->push_back(static_cast<char>(c));
              if (++leidos == d.ancho) break;
              c = f.lee();
            }
            if (leidos != d.ancho || d.ancho == 0) f.devuelve(c);
            break;
          }
          case '[': {
            const destino* dest = toma(d.suprime);
            std::string* texto = dest != nullptr ? &como<std::string>(dest, destino::TEXTO) : nullptr;
            std::uint32_t leidos = 0;
            int c = 0;
            bool al_limite = false;
            while (true) {
              c = f.lee();
              if (c < 0 || !d.en_conjunto(c)) break;
              if (texto != nullptr) {
                if (leidos == 0) texto->clear();
                texto->push_back(static_cast<char>(c));
              }
              if (++leidos == d.ancho) {
                al_limite = true;
                break;
              }
            }
            if (leidos > 0 && texto != nullptr) ++cuenta;
            if (al_limite) break;
            if (c < 0) return agotada();  // an empty match leaves the destination as it was
            f.devuelve(c);
            if (leidos == 0 && texto != nullptr) texto->clear();
            break;
          }
          default:
            return cuenta;  // a conversion no reader uses
        }
        break;
    }
  }
  return cuenta;
}

}  // namespace scan
