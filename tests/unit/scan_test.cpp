#include "scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// What one scan did: its result, the destinations rendered as text
// (each in brackets, with the sentinel ? for one never written), the next
// character (-1 for the end) and the end-of-file indicator.
struct hecho {
  int resultado;
  std::string destinos;
  int siguiente;
  bool eof;
};

// Runs one scan of `texto` with `patron`; `tipos` has one letter per
// destination: d (int32), u (uint32), c (char), s (string).
hecho escanea(std::string_view texto, const char* patron, std::string_view tipos) {
  scan::entrada f(texto);
  std::vector<std::int32_t> enteros(tipos.size(), 12345);
  std::vector<std::uint32_t> naturales(tipos.size(), 12345);
  std::vector<char> caracteres(tipos.size(), '?');
  std::vector<std::string> textos(tipos.size(), "?");
  std::vector<scan::destino> destinos;
  for (std::size_t i = 0; i < tipos.size(); ++i) {
    switch (tipos[i]) {
      case 'd': destinos.push_back({scan::destino::ENTERO, &enteros[i]}); break;
      case 'u': destinos.push_back({scan::destino::NATURAL, &naturales[i]}); break;
      case 'c': destinos.push_back({scan::destino::CARACTER, &caracteres[i]}); break;
      default: destinos.push_back({scan::destino::TEXTO, &textos[i]}); break;
    }
  }
  hecho h{scan::explora(f, scan::patron(patron), destinos), "", 0, false};
  for (std::size_t i = 0; i < tipos.size(); ++i) {
    h.destinos += '[';
    switch (tipos[i]) {
      case 'd': h.destinos += enteros[i] == 12345 ? "?" : std::to_string(enteros[i]); break;
      case 'u': h.destinos += naturales[i] == 12345 ? "?" : std::to_string(naturales[i]); break;
      case 'c': h.destinos += caracteres[i]; break;
      default: h.destinos += textos[i]; break;
    }
    h.destinos += ']';
  }
  h.eof = f.eof();  // before the peek below, which would set it
  h.siguiente = f.lee();
  return h;
}

struct caso {
  const char* texto;
  const char* patron;
  const char* tipos;
  hecho esperado;
};

// "·" in the comments stands for a blank, "⏎" for a line end, "▮" for the end.
const caso casos[] = {
    // %[ with newlines: a run, none (no failure), the end.
    {"\n\n\nx", "%[\n]", "s", {1, "[\n\n\n]", 'x', false}},
    {"x", "%[\n]", "s", {0, "[]", 'x', false}},
    {"", "%[\n]", "s", {-1, "[?]", -1, true}},
    // Optional blanks then a line end.
    {"  \t\nA", "%*[ \t]%[\n]", "s", {1, "[\n]", 'A', false}},
    {"  A", "%*[ \t]%[\n]", "s", {0, "[]", 'A', false}},
    {"  ", "%*[ \t]%[\n]", "s", {-1, "[?]", -1, true}},
    // The header pattern.
    {"3 0\n\n1", "%d%d%*[ \t\n]", "dd", {2, "[3][0]", '1', false}},
    {"3 x", "%d%d%*[ \t\n]", "dd", {1, "[3][?]", 'x', false}},
    {"x", "%d%d%*[ \t\n]", "dd", {0, "[?][?]", 'x', false}},
    {"", "%d%d%*[ \t\n]", "dd", {-1, "[?][?]", -1, true}},
    {"3 0", "%d%d%*[ \t\n]", "dd", {2, "[3][0]", -1, true}},
    {"3 0 \n", "%d%d%*[ \t\n]", "dd", {2, "[3][0]", -1, true}},
    {"3", "%d%d%*[ \t\n]", "dd", {1, "[3][?]", -1, true}},
    // A transition: symbol then target.
    // clang-format off
    {" \n a 1", "%*[ \t\n]%c%d", "cd", {2, "[a][1]", -1, true}},
    {"a", "%*[ \t\n]%c%d", "cd", {1, "[a][?]", -1, true}},
    {"a\x0B" "5", "%*[ \t\n]%c%d", "cd", {2, "[a][5]", -1, true}},
    {"\x0B" "5", "%*[ \t\n]%c%d", "cd", {2, "[\x0B][5]", -1, true}},  // VT is a symbol, not a blank
    {"51", "%*[ \t\n]%c%d", "cd", {2, "[5][1]", -1, true}},
    // clang-format on
    {" \n ", "%*[ \t\n]%c%d", "cd", {-1, "[?][?]", -1, true}},
    // Numbers: sign rules, leading zeros, whitespace classes.
    {"- 5", "%d", "d", {0, "[?]", ' ', false}},
    {"007", "%d", "d", {1, "[7]", -1, true}},
    {"-12x", "%d", "d", {1, "[-12]", 'x', false}},
    {"+4", "%d", "d", {1, "[4]", -1, true}},
    {"\v\f\r 9", "%d", "d", {1, "[9]", -1, true}},
    {"-", "%d", "d", {-1, "[?]", -1, true}},
    {"", "%d", "d", {-1, "[?]", -1, true}},
    {"-2147483648", "%d", "d", {1, "[-2147483648]", -1, true}},
    {"2147483647 ", "%d", "d", {1, "[2147483647]", ' ', false}},
    // Unsigned with the whitespace directive after it.
    {"5\n\n  A", "%u\n", "u", {1, "[5]", 'A', false}},
    {"5", "%u\n", "u", {1, "[5]", -1, true}},
    {"x", "%u\n", "u", {0, "[?]", 'x', false}},
    {"", "%u\n", "u", {-1, "[?]", -1, true}},
    {"4294967295", "%u", "u", {1, "[4294967295]", -1, true}},
    {"-1", "%u", "u", {1, "[4294967295]", -1, true}},
    // The arrow: the result only tells whether blanks came first.
    {"  -> x", "%[ \t]->", "s", {1, "[  ]", ' ', false}},
    {"-> x", "%[ \t]->", "s", {0, "[]", ' ', false}},
    {"  -x", "%[ \t]->", "s", {1, "[  ]", 'x', false}},
    {"  -", "%[ \t]->", "s", {1, "[  ]", -1, true}},
    {"-", "%[ \t]->", "s", {-1, "[]", -1, true}},
    // Runs of bars and newlines.
    {"|\n|a", "%[|\n]", "s", {1, "[|\n|]", 'a', false}},
    {"a", "%[|\n]", "s", {0, "[]", 'a', false}},
    {"", "%[|\n]", "s", {-1, "[?]", -1, true}},
    // A character then blanks, and blanks then a character.
    {"\nA", "%c%[ \t]", "cs", {1, "[\n][]", 'A', false}},
    {"a  b", "%c%[ \t]", "cs", {2, "[a][  ]", 'b', false}},
    {"a", "%c%[ \t]", "cs", {1, "[a][?]", -1, true}},
    {"", "%c%[ \t]", "cs", {-1, "[?][?]", -1, true}},
    {"x", "%[ \t]%c", "sc", {1, "[][x]", -1, false}},
    {"  x", "%[ \t]%c", "sc", {2, "[  ][x]", -1, false}},
    {"  ", "%[ \t]%c", "sc", {1, "[  ][?]", -1, true}},
    {"", "%[ \t]%c", "sc", {-1, "[?][?]", -1, true}},
    // Words.
    {"  abc def", "%s", "s", {1, "[abc]", ' ', false}},
    {"abc", "%s", "s", {1, "[abc]", -1, true}},
    {" \n\t", "%s", "s", {-1, "[?]", -1, true}},
    {"\xA2\xEE|x y", "%s", "s", {1, "[\xA2\xEE|x]", ' ', false}},
    // An ordinary byte that does not match ends the call; earlier ones stay consumed.
    {"ab", "ax", "", {0, "", 'b', false}},
    {"", "a", "", {-1, "", -1, true}},
    // Sets: ranges, complement, ] first, widths, unclosed.
    {"abcz9", "%[a-c]", "s", {1, "[abc]", 'z', false}},
    {"]]a", "%[]]", "s", {1, "[]]]", 'a', false}},
    {"xy\n", "%[^\n]", "s", {1, "[xy]", '\n', false}},
    {"a-b", "%[a-]", "s", {1, "[a-]", 'b', false}},
    {"aaaa", "%2[a]", "s", {1, "[aa]", 'a', false}},
    {"abcdef", "%3s", "s", {1, "[abc]", 'd', false}},
    {"12 3", "%d%[a", "ds", {1, "[12][?]", ' ', false}},
    {"abc", "%2c", "s", {1, "[ab]", 'c', false}},
};

TEST(Fscanf, FollowsTheSystemRules) {
  for (const caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "pattern \"" << c.patron << "\" on \"" << c.texto << "\"");
    hecho h = escanea(c.texto, c.patron, c.tipos);
    EXPECT_EQ(h.resultado, c.esperado.resultado);
    EXPECT_EQ(h.destinos, c.esperado.destinos);
    EXPECT_EQ(h.siguiente, c.esperado.siguiente);
    EXPECT_EQ(h.eof, c.esperado.eof);
  }
}

// The compile-time form of a pattern scans exactly as the run-time one.
template <scan::patron P, class... D>
void mismo_resultado(const char* texto_patron, std::string_view texto) {
  SCOPED_TRACE(testing::Message() << "pattern \"" << texto_patron << "\" on "
                                  << testing::PrintToString(std::string(texto)));
  scan::entrada f1(texto), f2(texto);
  std::tuple<D...> d1{}, d2{};
  int r1 = std::apply([&](auto&... d) { return scan::fscanf(f1, scan::patron(texto_patron), d...); }, d1);
  int r2 = std::apply([&](auto&... d) { return scan::fscanf<P>(f2, d...); }, d2);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(f1.eof(), f2.eof());
  EXPECT_EQ(f1.desbordado(), f2.desbordado());
  EXPECT_EQ(f1.resto(), f2.resto());
}

TEST(Fscanf, CompileTimePatternsScanAlike) {
  const char* textos[] = {"",      " ",       "\n\n x", "3 0\n\n1",    "3 x",          "-",    "- 5",
                          "a1",    " \n a 1", "a",      "  \t\nA",     "  -> x",       "-> x", "  -x",
                          "|\n|a", "\nA",     "a  b",   "99999999999", "-2147483649 ", "\xEE|"};
  for (const char* t : textos) {
    mismo_resultado<"%d%d%*[ \t\n]", std::int32_t, std::int32_t>("%d%d%*[ \t\n]", t);
    mismo_resultado<"%d", std::int32_t>("%d", t);
    mismo_resultado<"%[\n]", std::string>("%[\n]", t);
    mismo_resultado<"%*[ \t]%[\n]", std::string>("%*[ \t]%[\n]", t);
    mismo_resultado<"%*[ \t\n]%c%d", char, std::int32_t>("%*[ \t\n]%c%d", t);
    mismo_resultado<"%u\n", std::uint32_t>("%u\n", t);
    mismo_resultado<"%[ \t]", std::string>("%[ \t]", t);
    mismo_resultado<"%c%[ \t]", char, std::string>("%c%[ \t]", t);
    mismo_resultado<"%[ \t]%c", std::string, char>("%[ \t]%c", t);
    mismo_resultado<"%[ \t]->", std::string>("%[ \t]->", t);
    mismo_resultado<"%[|\n]", std::string>("%[|\n]", t);
    mismo_resultado<"%s", std::string>("%s", t);
  }
}

TEST(Fscanf, NumbersBeyond32BitsRaiseTheFlag) {
  struct numero {
    const char* texto;
    const char* patron;
    bool desborda;
  };
  const numero numeros[] = {
      {"2147483647", "%d", false},
      {"2147483648", "%d", true},
      {"-2147483648", "%d", false},
      {"-2147483649", "%d", true},
      {"4294967295", "%u", false},
      {"4294967296", "%u", true},
      {"99999999999999999999999999", "%u", true},
      {"000000000000000000000001", "%d", false},
  };
  for (const numero& n : numeros) {
    SCOPED_TRACE(n.texto);
    scan::entrada f(n.texto);
    std::int32_t d = 0;
    std::uint32_t u = 0;
    int r = n.patron[1] == 'd' ? scan::fscanf(f, n.patron, d) : scan::fscanf(f, n.patron, u);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(f.desbordado(), n.desborda);
    EXPECT_EQ(f.lee(), -1);  // every digit was consumed
  }
}

TEST(Fscanf, SuccessiveWordsAndTheIndicator) {
  scan::entrada f("abc\n");
  std::string palabra;
  EXPECT_EQ(scan::fscanf(f, "%s", palabra), 1);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(scan::fscanf(f, "%s", palabra), -1);
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(palabra, "abc");
}

TEST(Fscanf, FieldsOfAnyLengthAreReadWhole) {
  std::string largo(1'000'000, 'x');
  scan::entrada f(largo + " " + std::string(300'000, '\n') + "y");
  std::string palabra, lineas;
  EXPECT_EQ(scan::fscanf(f, "%s%*[ ]%[\n]", palabra, lineas), 2);
  EXPECT_EQ(palabra.size(), largo.size());
  EXPECT_EQ(lineas.size(), 300'000U);
  EXPECT_EQ(f.lee(), 'y');
}

TEST(Fscanf, DestinationsMustFitTheirConversions) {
  std::string texto;
  scan::entrada f("12");
  EXPECT_THROW(scan::fscanf(f, "%d", texto), std::logic_error);
  scan::entrada g("12");
  EXPECT_THROW(scan::fscanf(g, "%d%d"), std::logic_error);
}

TEST(Entrada, TextConventions) {
  struct conv {
    std::string bytes, texto;
  };
  const conv casos_texto[] = {
      // clang-format off
      {"A\r\n", "A\n"},
      {std::string("A\x1A" "B", 3), "A"},
      // clang-format on
      {"\r\r\rx\r", "x"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {std::string("\x1A"), ""},
      {"", ""},
  };
  for (const conv& c : casos_texto) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    scan::entrada f(c.bytes);
    std::string leido;
    for (int ch; (ch = f.lee()) >= 0;) leido += static_cast<char>(ch);
    EXPECT_EQ(leido, c.texto);
    EXPECT_TRUE(f.eof());

    // The same bytes from a file.
    std::string nombre = testing::TempDir() + "scan_entrada.txt";
    std::ofstream(nombre, std::ios::binary) << c.bytes;
    scan::entrada g;
    ASSERT_TRUE(scan::entrada::abre(nombre.c_str(), g));
    EXPECT_EQ(g.resto(), c.texto);
    std::remove(nombre.c_str());
  }
}

TEST(Entrada, DropsEveryCrWhereverItFallsInAWord) {
  // The CR bytes are taken out several bytes at a time: CRs alone, in
  // pairs and in runs, at every offset and near the end, against a plain
  // byte-by-byte removal.
  std::mt19937 azar(11);
  for (int caso = 0; caso < 3000; ++caso) {
    std::string bytes(azar() % 40, 'x');
    for (char& c : bytes) c = "\r\r\nab"[azar() % (caso % 2 == 0 ? 5 : 3)];
    std::string esperado;
    for (char c : bytes)
      if (c != '\r') esperado += c;
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(scan::entrada(bytes).resto(), esperado);
  }
}

TEST(Entrada, Utf8FilesReachTheReadersAsCodePage437) {
  struct caso {
    const char* nombre;
    std::string bytes, texto;
    bool utf8;
  };
  const caso casos[] = {
      // clang-format off
      {"code page 437 stays", "X -> \xEE\r\n", "X -> \xEE\n", false},
      {"UTF-8 epsilon", "X -> \u03B5\r\n", "X -> \xEE\n", true},
      {"mark dropped", "\xEF\xBB\xBF" "1 0\r\n", "1 0\n", true},
      // clang-format on
      // What follows a Ctrl-Z is never read, so it cannot decide the encoding.
      {"bytes after Ctrl-Z", "\u00E9\r\n\x1A\xFF", "\x82\n", true},
      {"only ASCII before Ctrl-Z", "ab\x1A\u00E9", "ab", false},
      {"one byte outside UTF-8", "\u00E9\xA2", "\u00E9\xA2", false},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string nombre = testing::TempDir() + "scan_utf8.txt";
    std::ofstream(nombre, std::ios::binary) << c.bytes;
    scan::entrada f;
    ASSERT_TRUE(scan::entrada::abre(nombre.c_str(), f));
    std::remove(nombre.c_str());
    EXPECT_EQ(f.resto(), c.texto);
    EXPECT_EQ(f.utf8(), c.utf8);
    EXPECT_EQ(scan::entrada::de_fichero(c.bytes).resto(), c.texto);
  }
}

TEST(Entrada, UnreadableFilesAreRefused) {
  scan::entrada f;
  EXPECT_FALSE(scan::entrada::abre("/nonexistent/file", f));
  EXPECT_FALSE(scan::entrada::abre(".", f));  // a directory opens but cannot be read
}

// What opening a file gives: the text, the encoding found, the first
// character outside the code page and its place, and the note on standard
// error.
std::string abierto(const scan::entrada& f, const std::string& nota) {
  return testing::PrintToString(std::string(f.texto())) + (f.utf8() ? " utf8 " : " bytes ") +
         std::to_string(f.ajeno()) + " " + std::to_string(f.lugar_ajeno().linea) + ":" +
         std::to_string(f.lugar_ajeno().columna) + " " + testing::PrintToString(nota);
}

// The bytes of a file as the exact conversions make them.
std::string como_de_fichero(const std::string& bytes, const std::string& nombre) {
  testing::internal::CaptureStderr();
  const scan::entrada f = scan::entrada::de_fichero(bytes, nombre);
  return abierto(f, testing::internal::GetCapturedStderr());
}

// The same file opened by name, read in pieces of `pieza` bytes.
std::string como_abierto(const std::string& nombre, std::size_t pieza) {
  scan::entrada f;
  testing::internal::CaptureStderr();
  const bool bien = scan::entrada::abre(nombre.c_str(), f, pieza);
  const std::string nota = testing::internal::GetCapturedStderr();
  return bien ? abierto(f, nota) : "unreadable";
}

// Opening a file, which brings each piece to the text conventions as it is
// read while the text is plain, against the conversions of the whole bytes:
// the same text, encoding, character outside the code page, place and
// note, for files of CR LF and LF lines, Ctrl-Z, code page 437 bytes,
// UTF-8 of the code page and beyond it, byte-order marks and broken
// sequences, wherever they fall against the pieces.
TEST(Entrada, OpeningAFileInPiecesMatchesTheConversionsOfItsWholeBytes) {
  setenv(texto::variable_consola, "cp437", 1);
  // clang-format off
  const std::string fijos[] = {
      "", "\r", "\r\r\r", "\x1A", "ab\r\ncd\r\n", "\r\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a\r\n",
      "\r\r\xC3\xA9", "x\r\xC3\xA9", "\xC3\r\xA9", "\xC3", "\xE2\x82", "ab\xC3\x1A\xA9", "\xF0\x9F\x98\x80\r\n",
      "S->a|\xEE\r\n", "x \xCE\xB5 \xC3\x81\r\n", "\xED\xA0\x80", "\xC0\xAF", "abcdefg\r\x1A\r\xC3\xA9",
      "\xC3\xA9\x1A\xC3", "1234567\xC3\xA9", "12345678\r\n\xC3\xA9\xFF",
  };
  // clang-format on
  std::vector<std::string> casos(std::begin(fijos), std::end(fijos));
  // Random files of pieces that matter here, long enough to cross words
  // and pieces.
  const char* trozos[] = {"a",        "S->aA|", " ",    "\n",           "\r\n",
                          "\r",       "\x1A",   "\xEE", "\xC3\xA9",     "\xCE\xB5",
                          "\xC3\x81", "\xC3",   "\xA9", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80",
                          "\xE2\x82"};
  std::mt19937 azar(31);
  for (int caso = 0; caso < 400; ++caso) {
    std::string bytes;
    const bool sin_altos = caso % 4 == 0;  // the plain files of most grammars
    const bool con_cr = caso % 4 == 1;     // CR bytes close together, alone and in runs
    for (auto n = azar() % 60; n > 0; --n) {
      const std::size_t k = azar() % (sin_altos ? 6 : std::size(trozos));
      if (con_cr)
        bytes += "\r\r\nab"[azar() % 5];
      else
        bytes += azar() % 8 == 0 ? trozos[k] : trozos[azar() % 2];
    }
    casos.push_back(bytes);
  }
  const std::string nombre = testing::TempDir() + "scan_piezas.txt";
  for (const std::string& bytes : casos) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::ofstream(nombre, std::ios::binary) << bytes;
    const std::string esperado = como_de_fichero(bytes, nombre);
    for (std::size_t pieza : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{9},
                              std::size_t{64}, scan::entrada::pieza_de_lectura})
      EXPECT_EQ(como_abierto(nombre, pieza), esperado) << "pieces of " << pieza;
  }
  std::remove(nombre.c_str());
  unsetenv(texto::variable_consola);
}

// A pipe is read as it delivers, into a block that grows: the same text.
TEST(Entrada, APipeIsReadAsAFileOfTheSameBytes) {
  setenv(texto::variable_consola, "cp437", 1);
  std::string grande;
  for (int i = 0; i < 40000; ++i) grande += "S->aA|b\r\n";
  // clang-format off
  const std::string casos[] = {grande, grande + "\x1A" + grande, grande + "\xC3\xA9\r\n", "x\xEE\r\n" + grande,
                               "\xEF\xBB\xBF" "a\r\n", ""};
  // clang-format on
  const std::string nombre = testing::TempDir() + "scan_tubo";
  for (const std::string& bytes : casos) {
    SCOPED_TRACE(bytes.size());
    std::remove(nombre.c_str());
    ASSERT_EQ(mkfifo(nombre.c_str(), 0600), 0);
    std::thread escritor([&] { std::ofstream(nombre, std::ios::binary) << bytes; });
    const std::string leido = como_abierto(nombre, 4096);
    escritor.join();
    EXPECT_EQ(leido, como_de_fichero(bytes, nombre));
  }
  std::remove(nombre.c_str());
  unsetenv(texto::variable_consola);
}

TEST(Lugar, LinesAndColumnsOfTheTextCountFromOne) {
  const std::string_view t = "ab\ncd\n\n\te";
  EXPECT_EQ(scan::lugar_de(t, 0), (scan::lugar{1, 1}));
  EXPECT_EQ(scan::lugar_de(t, 1), (scan::lugar{1, 2}));
  EXPECT_EQ(scan::lugar_de(t, 2), (scan::lugar{1, 3}));  // the line end itself
  EXPECT_EQ(scan::lugar_de(t, 3), (scan::lugar{2, 1}));
  EXPECT_EQ(scan::lugar_de(t, 6), (scan::lugar{3, 1}));
  EXPECT_EQ(scan::lugar_de(t, 8), (scan::lugar{4, 2}));    // a tab is one column
  EXPECT_EQ(scan::lugar_de(t, 100), (scan::lugar{4, 3}));  // beyond the end: the end
  // The text after the conventions: CRs take no column, a UTF-8 character
  // is one code page 437 byte.
  const scan::entrada f = scan::entrada::de_fichero("x\r\n\u00E9\u00E9y");
  EXPECT_EQ(f.lugar_en(f.texto().find('y')), (scan::lugar{2, 3}));
}

TEST(Nota, NameAsItCameThenTheTextInTheConsolesForm) {
  // clang-format off
  const std::string que = "s\xA1" "mbolo \xAE" "b\xAF";
  // clang-format on
  EXPECT_EQ(scan::nota("caf\xC3\xA9.GRA", {4, 7}, que, texto::forma::CP437_CRLF), "caf\xC3\xA9.GRA:4:7: " + que);
  EXPECT_EQ(scan::nota("caf\xC3\xA9.GRA", {4, 7}, que, texto::forma::UTF8_LF),
            "caf\xC3\xA9.GRA:4:7: s\u00EDmbolo \u00AB"
            "b\u00BB");
  EXPECT_EQ(scan::muestra('a'), "\xAE"
                                "a\xAF");
  EXPECT_EQ(scan::muestra('\n'), "el fin de la l\xA1nea");
  EXPECT_EQ(scan::muestra(1), "el byte 0x01");
  EXPECT_EQ(scan::muestra(-1), "el fin del fichero");
}

// A UTF-8 file with characters outside code page 437 is read as its bytes,
// as before, and noted once, when it is opened, with the first of them.
TEST(Entrada, AUtf8FileOutsideTheCodePageIsNotedWhereItsFirstSuchCharacterIs) {
  setenv(texto::variable_consola, "cp437", 1);
  const std::string bytes = "6\r\na b\r\nS \u00C1 \u00CD\r\n";
  const std::string nombre = testing::TempDir() + "acentos.GRA";
  std::ofstream(nombre, std::ios::binary) << bytes;
  scan::entrada f;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(scan::entrada::abre(nombre.c_str(), f));
  std::string nota = testing::internal::GetCapturedStderr();
  EXPECT_EQ(f.resto(), "6\na b\nS \u00C1 \u00CD\n");  // the bytes as they stand
  EXPECT_FALSE(f.utf8());
  EXPECT_EQ(f.ajeno(), U'\u00C1');
  EXPECT_EQ(f.lugar_ajeno(), (scan::lugar{3, 3}));
  // Places in such a file count its characters, as its editor shows them.
  EXPECT_EQ(f.lugar_en(f.texto().find("\u00CD")), (scan::lugar{3, 5}));
  EXPECT_EQ(f.lugar_en(1000), (scan::lugar{4, 1}));  // beyond the end: the end
  EXPECT_EQ(nota, nombre + ":3:3: el fichero est\xA0 en UTF-8 pero tiene caracteres que los programas no pueden "
                           "representar (no est\xA0n en el c\xA2"
                           "digo 437); el primero es U+00C1\r\n");
  setenv(texto::variable_consola, "utf8", 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(scan::entrada::abre(nombre.c_str(), f));
  nota = testing::internal::GetCapturedStderr();
  EXPECT_NE(nota.find(":3:3: el fichero est\u00E1 en UTF-8"), std::string::npos) << nota;
  EXPECT_NE(nota.find("el primero es \u00AB\u00C1\u00BB (U+00C1)\n"), std::string::npos) << nota;
  unsetenv(texto::variable_consola);
  // A file of code page characters, or of no UTF-8, notes nothing.
  for (const char* otro : {"S \u00E9\r\n", "S \xB5\r\n", "S\r\n"}) {
    std::ofstream(nombre, std::ios::binary) << otro;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(scan::entrada::abre(nombre.c_str(), f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.ajeno(), 0U);
  }
  std::remove(nombre.c_str());
}

TEST(Entrada, PushBackDeliversTheSameByteAgain) {
  scan::entrada f("xy");
  int c = f.lee();
  f.devuelve(c);
  EXPECT_EQ(f.lee(), 'x');
  EXPECT_EQ(f.lee(), 'y');
  c = f.lee();
  f.devuelve(c);  // the end is not pushed back
  EXPECT_EQ(f.lee(), -1);
}

}  // namespace
