// The reader's two ways against each other, and the writer against plain
// formatted printing. The direct parse of plain lines must give exactly
// what the exact scans give (automaton, alphabet, message and status) on
// every input: here on generated files of every layout the format allows,
// and on those files mutated byte by byte, so that every way a plain line
// can turn unusual, at every position, is met.
//
// The number of generated files can be set with MINIMO_LECTURA_CASOS.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "lectura.h"
#include "minimo.h"
#include "minimo_dos_caminos.h"
#include "minimo_escrito.h"

namespace minimo {
namespace {

long numero_de_casos() {
  const char* valor = std::getenv("MINIMO_LECTURA_CASOS");
  long n = valor == nullptr ? 0 : std::strtol(valor, nullptr, 10);
  return n > 0 ? n : 20000;
}

// A .DFA text of up to 6 states, mostly plain, with every kind of unusual
// field now and then: other blanks, signs, leading zeros, long and
// overflowing numbers, symbols that are digits, signs, high bytes or
// control bytes, wrong counts, CR and Ctrl-Z, line ends in odd places.
std::string genera(std::mt19937& azar) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  auto probable = [&](int por_mil) { return entre(1, 1000) <= por_mil; };
  const int rareza = std::array<int, 4>{0, 5, 30, 120}[static_cast<std::size_t>(entre(0, 3))];
  auto numero = [&](long v) {
    static const char* antes[] = {"+", "00", "-"};
    static const char* enteros[] = {"2147483648", "-2147483648", "1000000000", "999999999", "-"};
    std::string r;
    if (probable(rareza)) {
      const int cual = entre(0, 7);
      if (cual >= 3) return std::string(enteros[cual - 3]);
      r = antes[cual];
    }
    r += std::to_string(v);
    return r;
  };
  auto blanco = [&]() -> std::string {
    if (!probable(rareza)) return " ";
    static const char* otros[] = {"", "  ", "\t", " \t", "\n", " \n ", "\v", "\r", " \x1A"};
    return otros[entre(0, 8)];
  };
  static constexpr char simbolos[] = {'a', 'b', '7', '-', '+', '\xA2', '\xFF', '\v', '\0', 'z'};

  const int n = entre(0, 6);
  std::string t = numero(n) + (probable(500) ? "\n" : " ") + numero(entre(-1, n));
  t += probable(rareza) ? "" : "\n";
  for (int linea = 0; linea < n + (probable(rareza) ? entre(-1, 1) : 0); ++linea) {
    const int s = probable(300) ? entre(0, n) : linea;
    const int k = entre(0, 4);
    if (probable(rareza)) t += blanco();
    t += numero(s) + blanco() + numero(entre(0, 2)) + blanco() + numero(k + (probable(rareza) ? entre(-1, 1) : 0));
    for (int j = 0; j < k; ++j) {
      t += probable(rareza) ? blanco() : " ";
      t += simbolos[entre(0, probable(100) ? 9 : 1)];
      t += probable(200) ? "" : blanco();
      t += numero(entre(-1, n + 1));
    }
    if (probable(rareza)) t += blanco();
    if (!probable(rareza)) t += std::string(static_cast<std::size_t>(probable(100) ? entre(2, 4) : 1), '\n');
  }
  return t;
}

// A copy of `t` with a few bytes replaced, inserted or removed.
std::string muta(std::string t, std::mt19937& azar) {
  static constexpr char bytes[] = {' ', '\t', '\n', '-', '+', '0', '9', 'a', '\v', '\r', '\x1A', '\0'};
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  for (int m = entre(1, 3); m > 0; --m) {
    const auto i = static_cast<std::size_t>(entre(0, static_cast<int>(t.size())));
    const char b = bytes[entre(0, 11)];
    switch (entre(0, 2)) {
      case 0:
        if (i < t.size()) t[i] = b;
        break;
      case 1: t.insert(i, 1, b); break;
      default:
        if (i < t.size()) t.erase(i, 1);
        break;
    }
  }
  return t;
}

// Calls f(text) on the generated files and on three mutations of each,
// until f has failed (returned false) five times.
template <class F>
void por_cada_texto(std::uint32_t semilla, F&& f) {
  std::mt19937 azar(semilla);
  const long casos = numero_de_casos();
  int fallos = 0;
  for (long i = 0; i < casos && fallos < 5; ++i) {
    const std::string original = genera(azar);
    for (int variante = 0; variante < 4; ++variante)
      if (!f(variante == 0 ? original : muta(original, azar))) ++fallos;
  }
}

// Fails with the input and both results when they differ.
bool iguales(const std::string& texto, const prueba::leido& exacto, const char* otro, const prueba::leido& r) {
  if (exacto == r) return true;
  ADD_FAILURE() << "input (" << texto.size() << " bytes):\n"
                << texto << "\nexact: " << exacto.estado << " " << exacto.consola << exacto.volcado << "\n"
                << otro << ": " << r.estado << " " << r.consola << r.volcado;
  return false;
}

TEST(LeerDFA, DirectParseMatchesTheExactScans) {
  long aceptados = 0;
  por_cada_texto(20261224, [&](const std::string& texto) {
    const prueba::leido exacto = prueba::lee_por(texto, camino::EXACTO);
    if (exacto.estado == 0) ++aceptados;
    return iguales(texto, exacto, "direct", prueba::lee_por(texto, camino::RAPIDO));
  });
  // The files must exercise both outcomes a good deal.
  const long casos = numero_de_casos();
  EXPECT_GT(aceptados, casos / 2);
  EXPECT_LT(aceptados, casos * 3);
}

// The text with every LF made CR LF, as files written elsewhere have it.
std::string con_crlf(const std::string& t) {
  std::string r;
  for (char c : t) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

TEST(LeerDFA, ReadingByPiecesMatchesTheExactScans) {
  // The same files, with LF and with CR LF line ends, given to the reader
  // by pieces in pieces of a few bytes, so that lines, numbers and runs of
  // line ends are cut everywhere: wherever it takes a file, it gives what
  // the exact scans give.
  std::mt19937 azar(20261225);
  long tomados = 0;
  por_cada_texto(20261225, [&](const std::string& texto) {
    bool bien = true;
    for (const std::string& t : {texto, con_crlf(texto)}) {
      const prueba::por_piezas trozos = prueba::lee_a_trozos(t, 1 + azar() % 24, 1 + azar() % 40);
      if (!trozos.tomado) continue;
      ++tomados;
      bien = iguales(t, prueba::lee_por(t, camino::EXACTO), "by pieces", trozos.r) && bien;
    }
    return bien;
  });
  // Plain files, taken by pieces, must be a good part of them.
  EXPECT_GT(tomados, numero_de_casos() / 2);
}

TEST(LeerDFA, ReadingByPiecesCarriesLinesOver) {
  // Many plain lines with CR LF or LF ends, a state out of order, runs of
  // thousands of line ends of both kinds, no line end at the end: taken by
  // pieces of every size, the lines cut at every place.
  std::string t = "3000\r\n0\r\n";
  for (int s = 2999; s >= 0; --s) {
    t += std::to_string(s) + " " + std::to_string(s % 3) + " 2 a " + std::to_string((s * 7) % 3000) + " b" +
         std::to_string(s);
    t += s % 1000 == 0 ? std::string(5000, '\n') + con_crlf(std::string(3001, '\n')) : s % 2 ? "\n" : "\r\n";
  }
  t.resize(t.size() - 2);
  const prueba::leido exacto = prueba::lee_por(t, camino::EXACTO);
  EXPECT_EQ(exacto.estado, 0);
  for (std::size_t pieza : {1, 2, 3, 16, 100, 4096, 1 << 20}) {
    SCOPED_TRACE(pieza);
    const prueba::por_piezas trozos = prueba::lee_a_trozos(t, pieza, pieza + 5);
    EXPECT_TRUE(trozos.tomado);
    EXPECT_EQ(trozos.r, exacto);
  }
  // Something unusual far into the file, after many pieces, is declined:
  // the file is then read whole.
  for (const char* rareza : {"\xA2", "\x1A", "\r", "\t", "+"}) {
    std::string otro = t;
    otro.insert(otro.size() - 40, rareza);
    SCOPED_TRACE(otro.substr(otro.size() - 50));
    EXPECT_FALSE(prueba::lee_a_trozos(otro, 100, 100).tomado);
  }
}

TEST(LeerDFA, FilesAreReadByPiecesOrWhole) {
  // A regular file is read by pieces while it is plain and whole from the
  // start once it is not; either way it means what its whole text means,
  // and it is read as UTF-8 exactly when that text is.
  namespace fs = std::filesystem;
  const fs::path carpeta = fs::temp_directory_path() / ("minimo_lectura_" + std::to_string(::getpid()));
  fs::create_directories(carpeta);
  std::string plano = "40\r\n0\r\n";
  for (int s = 0; s < 40; ++s) plano += std::to_string(s) + " 1 2 a " + std::to_string(39 - s) + " b 0\r\n";
  auto tras = [&](std::size_t desde, const std::string& esto, const std::string& por) {
    std::string r = plano;
    return r.replace(r.find(esto, desde), esto.size(), por);
  };
  const std::string casos[] = {
      plano,
      plano.substr(0, plano.size() - 2),
      plano.substr(0, plano.size() / 2),                // cut short: an error
      plano + "\x1A junk after the end",                // Ctrl-Z late
      plano.substr(0, 600) + "\r" + plano.substr(600),  // a CR in the middle of a line
      tras(600, " b ", " \xC3\xA1 "),                   // a UTF-8 symbol late
      tras(600, " b ", " \xA0 "),                       // a code page 437 symbol
      "\xEF\xBB\xBF" + plano,                           // a byte-order mark
      "",
  };
  int n = 0;
  for (const std::string& t : casos) {
    SCOPED_TRACE(t);
    const fs::path nombre = carpeta / ("f" + std::to_string(n++) + ".DFA");
    {
      std::ofstream f(nombre, std::ios::binary);
      f << t;
    }
    const bool utf8_esperado = scan::entrada::de_fichero(t).utf8();
    const prueba::leido entero = prueba::lee_con([&] {
      scan::entrada f = scan::entrada::de_fichero(t);
      leerDFA(f, camino::EXACTO);
    });
    for (std::size_t pieza : {7, 64, 1 << 18}) {
      bool utf8 = !utf8_esperado;
      bool abierto = true;  // stays so when the read ends the run
      const prueba::leido r = prueba::lee_con([&] { abierto = leerDFA_fichero(nombre.c_str(), utf8, pieza); });
      EXPECT_TRUE(abierto);
      EXPECT_EQ(utf8, utf8_esperado);
      EXPECT_EQ(r, entero);
    }
  }
  bool utf8 = false;
  EXPECT_FALSE(leerDFA_fichero((carpeta / "none.DFA").c_str(), utf8));
  EXPECT_FALSE(leerDFA_fichero(carpeta.c_str(), utf8));  // a folder
  fs::remove_all(carpeta);
}

TEST(LeerDFA, LongPlainFilesAndLongRunsOfLineEnds) {
  // Many plain lines, a state out of order, runs of thousands of line ends
  // between lines and at the end, one unusual line in the middle.
  std::string t = "3000\n0\n";
  for (int s = 2999; s >= 0; --s) {
    t += std::to_string(s) + " " + std::to_string(s % 3) + " 2 a " + std::to_string((s * 7) % 3000) + " \xA2" +
         std::to_string(s);
    t += s == 1500 ? "  \t\n" : s % 1000 == 0 ? std::string(5000, '\n') : "\n";
  }
  const prueba::leido exacto = prueba::lee_por(t, camino::EXACTO);
  EXPECT_EQ(exacto.estado, 0);
  EXPECT_EQ(exacto, prueba::lee_por(t, camino::RAPIDO));
  t += "   ";  // a blank-only last line is a further, broken state line
  EXPECT_EQ(prueba::lee_por(t, camino::EXACTO).estado, 253);
  EXPECT_EQ(prueba::lee_por(t, camino::RAPIDO).estado, 253);
}

TEST(LeerDFA, PlainFilesFillTheRoomTheyAskForExactly) {
  // The tables are sized from the text's lines and blanks before the
  // parse: on files of plain lines, as the writer writes them, with blank
  // lines between, without a last line end, or with lines of no
  // transitions, there is no growth (a copy and up to twice the memory)
  // and no room left over.
  const std::string casos[] = {
      "3\r\n0\r\n0 0 2 a 1 b 2\r\n1 1 2 a 2 b 0\r\n2 0 2 a 0 b 1\r\n",
      "3\n0\n0 0 2 a 1 b 2\n\n\n1 1 2 a 2 b 0\n\n2 0 2 a 0 b 1\n\n\n",
      "3\n0\n0 0 1 a 1\n1 1 3 a 2 b 0 c -1\n2 0 0",
      "2\n0\n0 1 0\n\n1 0 0\n",  // shorter than the counting's 16 bytes at a time
      "2\n1\n1 1 0\n0 0 27 a 1 b 1 c 1 d 1 e 1 f 1 g 1 h 1 i 1 j 1 k 1 l 1 m 1 n 1 o 1 p 1 q 1 r 1 s 1 t 1 u 1 v "
      "1 w 1 x 1 y 1 z 1 \xA2 1\n",
  };
  for (const std::string& t : casos) {
    SCOPED_TRACE(t);
    g = {};
    scan::entrada f(t);
    leerDFA(f);
    EXPECT_EQ(g.DFA.estados.size(), static_cast<std::size_t>(g.DFA.num_estados));
    EXPECT_EQ(g.DFA.estados.capacity(), g.DFA.estados.size());
    EXPECT_EQ(g.DFA.trans.capacity(), g.DFA.trans.size());
  }
}

TEST(LeerDFA, BytesBesideTheDigitsAreNoDigits) {
  // The bytes just below '0' and just above '9', a few more beyond them,
  // and the high bytes that are digits but for their top bit, each put
  // right after every digit of a file of plain lines and right before it,
  // in place of the byte there and inserted. The numbers have one to nine
  // digits, in every field that can hold them, so each such byte meets
  // every place of the word in which the direct parse reads a number, and
  // both bytes of its one-digit test: a digit test that took one of them
  // for a digit would read another number (`1:` as 20, `:` as 10) where
  // the exact scans end the number or find none.
  const std::string plano = "4 0\n"
                            "0 123456789 2 a 1 b 12345678\n"
                            "1 1234567 3 c 123456 d 12345 e 1234\n"
                            "2 12 2 f 123 g 2\n"
                            "3 0 1 h 3\n";
  ASSERT_EQ(prueba::lee_por(plano, camino::EXACTO).estado, 0);
  const char vecinos[] = {'/', ':', ';', '<', '.', '?', '@', '\x7F', '\xAF', '\xB0', '\xB9', '\xBA', '\x10', '\x1F'};
  auto cifra = [](char c) { return c >= '0' && c <= '9'; };
  int casos = 0;
  for (std::size_t i = 0; i <= plano.size(); ++i) {
    const bool tras_cifra = i > 0 && cifra(plano[i - 1]);
    const bool ante_cifra = i < plano.size() && cifra(plano[i]);
    if (!tras_cifra && !ante_cifra) continue;
    for (char b : vecinos) {
      for (bool en_lugar : {false, true}) {
        std::string t = plano;
        if (en_lugar && i < t.size())
          t[i] = b;
        else
          t.insert(i, 1, b);
        SCOPED_TRACE(t);
        ++casos;
        const prueba::leido exacto = prueba::lee_por(t, camino::EXACTO);
        EXPECT_EQ(prueba::lee_por(t, camino::RAPIDO), exacto);
        const prueba::por_piezas trozos = prueba::lee_a_trozos(t, 4096, 4096);
        if (trozos.tomado) {
          EXPECT_EQ(trozos.r, exacto);
        }
      }
    }
  }
  EXPECT_GT(casos, 2000);
}

// Bytes whose last one stands just before a page that cannot be read, so
// that a read past the end ends the run, in every build.
class ante_la_guarda {
 public:
  explicit ante_la_guarda(std::size_t mayor) {
    pagina_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    tamano_ = (mayor + pagina_ - 1) / pagina_ * pagina_ + pagina_;
    void* p = ::mmap(nullptr, tamano_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<unsigned char*>(p);
    if (::mprotect(base_ + tamano_ - pagina_, pagina_, PROT_NONE) != 0) throw std::bad_alloc();
  }
  ante_la_guarda(const ante_la_guarda&) = delete;
  ante_la_guarda& operator=(const ante_la_guarda&) = delete;
  ~ante_la_guarda() { ::munmap(base_, tamano_); }
  const unsigned char* pon(std::string_view t) {  // where t now starts
    unsigned char* fin = base_ + tamano_ - pagina_;
    std::memcpy(fin - t.size(), t.data(), t.size());
    return fin - t.size();
  }

 private:
  unsigned char* base_ = nullptr;
  std::size_t pagina_ = 0;
  std::size_t tamano_ = 0;
};

TEST(LeerDFA, TheDirectParseReadsNothingPastTheText) {
  // Plain lines cut at every byte, each cut placed right before a page
  // that cannot be read: the rows of transitions and the heads of lines
  // end exactly where the text does, with the shortest transitions (" a1"),
  // long numbers in every field of a head and long rows, so that every read
  // that the direct parse makes without a look at the end is met where the
  // room for it is smallest. A read past the text ends the test with a
  // fault, in the release build as under the sanitizers. Each cut is also
  // read by both ways from a text of its own, with the header its lines
  // need.
  std::string lineas = "0 0 3 a1 b2 c3\n1 1 0\n2 7 2 a 12345678 b-1\r\n3 0 12";
  for (int j = 0; j < 12; ++j) lineas += " a1";
  lineas += "\n\n4 123456789 1 z-123456789\n5 123456789 12345678 a1\n6 12345678 123456789\n7 0 20";
  for (int j = 0; j < 20; ++j) lineas += " " + std::string(1, static_cast<char>('a' + j)) + std::to_string(j);
  ante_la_guarda guarda(lineas.size() + 16);
  for (std::size_t n = 0; n <= lineas.size(); ++n) {
    const std::string_view corte = std::string_view(lineas).substr(0, n);
    SCOPED_TRACE(corte);
    const unsigned char* p = guarda.pon(corte);
    for (bool crudo : {false, true}) {
      g = {};
      lectura_dfa::lectura l{g.DFA, g.alfa, {}, {}};
      const unsigned char* tras =
          crudo ? lectura_dfa::lineas_llanas<true>(p, p + n, l) : lectura_dfa::lineas_llanas<false>(p, p + n, l);
      EXPECT_TRUE(tras >= p && tras <= p + n);
    }
    g = {};
    const unsigned char* q = p;
    lectura_dfa::cabecera_cruda(q, p + n, true, g.DFA);
    const std::string t = "8\n0\n" + std::string(corte);
    EXPECT_EQ(prueba::lee_por(t, camino::RAPIDO), prueba::lee_por(t, camino::EXACTO));
  }
}

TEST(LeerDFA, TheRoomFollowsTheFieldsNotTheBlanks) {
  // However many blanks and tabs stand between the fields, the room given
  // to the tables is what the lines fill: a transition for every two fields
  // past the three of a line's head, a state for every line.
  const std::string casos[] = {
      "3\n0\n0" + std::string(60, ' ') + "0 2" + std::string(60, ' ') + "a" + std::string(60, ' ') + "1 b " +
          std::string(60, ' ') + "2\n1 1 0\n2   0  \t 1 \t a \t 0\n",
      "2\n0\n0 0 1 a " + std::string(1000, '0') + "1\n1 1 0\n",
  };
  for (const std::string& t : casos) {
    SCOPED_TRACE(t);
    g = {};
    scan::entrada f(t);
    leerDFA(f);
    EXPECT_EQ(g.DFA.estados.capacity(), g.DFA.estados.size());
    EXPECT_EQ(g.DFA.trans.capacity(), g.DFA.trans.size());
  }
}

TEST(LeerDFA, ReadingByPiecesGivesUpEarlyOnALineThatCannotBePlain) {
  // A line that cannot be plain is given up within a piece or two of its
  // start, however long it is, rather than gathered whole into a buffer
  // that the whole text must then be read beside; a plain line longer
  // than a piece is gathered and taken.
  const std::string largos[] = {
      "2\n0\n0 0 1 a " + std::string(100000, '0') + "1\n1 1 0\n",   // leading zeros
      "2\n0\n0  0 1 a 1" + std::string(100000, ' ') + "\n1 1 0\n",  // blanks
  };
  for (const std::string& t : largos) {
    std::size_t leidos = 0;
    const fuente bytes = [&](char* p, std::size_t n) -> std::ptrdiff_t {
      const std::size_t k = std::min(n, t.size() - leidos);
      std::memcpy(p, t.data() + leidos, k);
      leidos += k;
      return static_cast<std::ptrdiff_t>(k);
    };
    bool tomado = true;
    prueba::lee_con([&] { tomado = leerDFA_por_piezas(bytes, t.size(), 64); });
    EXPECT_FALSE(tomado);
    EXPECT_LE(leidos, 256U);
  }
  std::string largo = "1\n0\n0 0 30000";
  for (int j = 0; j < 30000; ++j) largo += " a 0";
  const prueba::por_piezas trozos = prueba::lee_a_trozos(largo, 64, 1000);
  EXPECT_TRUE(trozos.tomado);
  EXPECT_EQ(trozos.r, prueba::lee_por(largo, camino::EXACTO));
}

TEST(LeerDFA, AHeaderOfTenDigitsIsReadByPieces) {
  // Ten digits that fit in 32 bits are a plain header, as a count of two
  // thousand million states has; past 32 bits, or with eleven digits or a
  // minus, the exact scans decide.
  for (const std::string t : {"0000000002 0\n0 0 0\n1 1 0\n", "0000000001\r\n0000000000\r\n0 0 0\r\n"}) {
    SCOPED_TRACE(t);
    const prueba::por_piezas trozos = prueba::lee_a_trozos(t, 64, 64);
    EXPECT_TRUE(trozos.tomado);
    EXPECT_EQ(trozos.r, prueba::lee_por(t, camino::EXACTO));
  }
  for (const std::string t : {"2147483648 0\n", "00000000002 0\n0 0 0\n1 1 0\n", "-0000000002 0\n"}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(prueba::lee_a_trozos(t, 64, 64).tomado);
  }
  // A count that the lines do not match is given up at the end, after the
  // last line, and read whole for the place of its note.
  const std::string anunciados = "2000000000 0\n" + std::string(100000, '\n');
  std::size_t leidos = 0;
  const fuente bytes = [&](char* p, std::size_t n) -> std::ptrdiff_t {
    const std::size_t k = std::min(n, anunciados.size() - leidos);
    std::memcpy(p, anunciados.data() + leidos, k);
    leidos += k;
    return static_cast<std::ptrdiff_t>(k);
  };
  bool tomado = true;
  prueba::lee_con([&] { tomado = leerDFA_por_piezas(bytes, anunciados.size(), 64); });
  EXPECT_FALSE(tomado);
  EXPECT_EQ(leidos, anunciados.size());
}

TEST(LeerDFA, StreamsAreReadOnceAndMeanWhatTheirTextMeans) {
  // Through a pipe, which can be read only once: plain files, unusual ones,
  // a Ctrl-Z with much after it (all of which is read, so the writer is not
  // cut off), UTF-8 and an error, each read as its whole text is.
  std::string plano = "3000\r\n0\r\n";
  for (int s = 0; s < 3000; ++s) plano += std::to_string(s) + " 1 2 a " + std::to_string(2999 - s) + " b 0\r\n";
  const std::string casos[] = {
      plano,
      plano + std::string(1 << 20, '\n'),
      plano.substr(0, 40000) + "  " + plano.substr(40000),
      plano + "\x1A" + std::string(3 << 20, '9'),
      std::string("2\n0\n0 0 1 \xC3\xA1 1\n1 1 0\n"),
      plano.substr(0, plano.size() / 2),
      "",
  };
  for (const std::string& t : casos) {
    SCOPED_TRACE(t.substr(0, 60));
    int extremos[2];
    ASSERT_EQ(::pipe(extremos), 0);
    bool escrito = false;
    std::thread escritor([&] {
      std::size_t hecho = 0;
      while (hecho < t.size()) {
        const ssize_t r = ::write(extremos[1], t.data() + hecho, t.size() - hecho);
        if (r <= 0) break;
        hecho += static_cast<std::size_t>(r);
      }
      escrito = hecho == t.size();
      ::close(extremos[1]);
    });
    const std::string nombre = "/dev/fd/" + std::to_string(extremos[0]);
    bool utf8 = false;
    bool abierto = true;  // stays so when the read ends the run
    const prueba::leido r = prueba::lee_con([&] { abierto = leerDFA_fichero(nombre.c_str(), utf8, 4096); });
    escritor.join();
    ::close(extremos[0]);
    EXPECT_TRUE(abierto);
    EXPECT_TRUE(escrito);
    const scan::entrada entero = scan::entrada::de_fichero(t);
    EXPECT_EQ(utf8, entero.utf8());
    EXPECT_EQ(r, prueba::lee_con([&] {
                scan::entrada f = scan::entrada::de_fichero(t);
                leerDFA(f, camino::EXACTO);
              }));
  }
}

// The writer against formatted printing, in each form a writer can have,
// and to a file in each form a file is written in.
void escribe_como_printf(const automata& a) {
  using texto::forma;
  for (forma f : {forma::CP437_CRLF, forma::UTF8_CRLF, forma::UTF8_LF}) {
    SCOPED_TRACE(static_cast<int>(f));
    const std::string esperado = prueba::con_printf(a, f);
    EXPECT_TRUE(prueba::con_salvar(a, f) == esperado);
    if (f != forma::UTF8_LF) {
      const std::string nombre = testing::TempDir() + "salvar_dfa.DFA";
      EXPECT_TRUE(prueba::con_salvar_en(a, f, nombre) == esperado);
      std::remove(nombre.c_str());
    }
  }
}

TEST(SalvarDFA, MatchesFormattedPrinting) {
  // Numbers of every length and sign, lines long enough to straddle the
  // writer's pieces, and enough states that, given a second processor,
  // every other run of lines is formatted on it.
  std::mt19937 azar(7);
  automata a;
  a.num_estados = -2147483647 - 1;
  a.inicial = 2147483647;
  for (int s = 0; s < 100000; ++s) {
    const int k = s % 997 == 0 ? 9000 : s % 5;
    a.estados.push_back(
        {static_cast<std::uint32_t>(a.trans.size()), static_cast<std::uint32_t>(k), static_cast<std::int32_t>(azar())});
    for (int j = 0; j < k; ++j) {
      const auto digitos = static_cast<int>(azar() % 10);
      std::int32_t v =
          static_cast<std::int32_t>(azar() % 1000000000) / static_cast<std::int32_t>(std::pow(10, digitos));
      a.trans.push_back({static_cast<char>(33 + azar() % 223), azar() % 2 ? v : -v});  // no line end, no zero byte
    }
  }
  a.trans.push_back({'x', -2147483647 - 1});
  a.estados.push_back({static_cast<std::uint32_t>(a.trans.size() - 1), 1, 0});
  escribe_como_printf(a);
}

TEST(SalvarDFA, EdgeNumbersAndSymbols) {
  // Each number where its count of digits changes, both ends of the 32-bit
  // range, and the symbols a writer converts: a line end, a zero byte, a
  // CR and bytes above 127.
  const std::int32_t numeros[] = {0,
                                  -1,
                                  1,
                                  9,
                                  10,
                                  99,
                                  100,
                                  999,
                                  1000,
                                  9999,
                                  10000,
                                  99999,
                                  100000,
                                  999999,
                                  1000000,
                                  9999999,
                                  10000000,
                                  99999999,
                                  100000000,
                                  999999999,
                                  1000000000,
                                  2147483647,
                                  -2147483647 - 1,
                                  -9,
                                  -10,
                                  -999999999,
                                  -1000000000};
  const char simbolos[] = {'a', '\n', '\0', '\r', ' ', '\x80', '\xFF', '\xEE'};
  for (std::int32_t cabeza : {0, -1, 2147483647, -2147483647 - 1}) {
    automata a;
    a.num_estados = cabeza;
    a.inicial = ~cabeza;  // -cabeza - 1, with no overflow at the lowest
    std::size_t i = 0;
    for (std::int32_t final : numeros) {
      a.estados.push_back({static_cast<std::uint32_t>(a.trans.size()), 3, final});
      for (int j = 0; j < 3; ++j, ++i)
        a.trans.push_back({simbolos[i % std::size(simbolos)], numeros[i % std::size(numeros)]});
    }
    a.estados.push_back({static_cast<std::uint32_t>(a.trans.size()), 0, 0});  // a line with no transitions
    SCOPED_TRACE(cabeza);
    escribe_como_printf(a);
  }
}

}  // namespace
}  // namespace minimo
