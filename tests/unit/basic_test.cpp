#include "basic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Runs f as a program under ejecuta with the console captured; returns the
// exit status and what was written.
struct corrida {
  int estado;
  std::string texto;
};

// The capture is created before the program starts and read while it is still alive, so the text
// holds what ejecuta itself prints for an ending routine too. The program receives argc 0 and a
// null argv and must not look at its arguments.
corrida corre(int (*programa)(int, char**)) {
  basic::captura c;
  int estado = basic::ejecuta(programa, 0, nullptr);
  return {estado, c.texto()};
}

TEST(Ejecuta, EndingRoutinesWriteTheirMessageAndStatus) {
  struct caso {
    const char* nombre;
    int (*programa)(int, char**);
    const char* texto;
    int estado;
  };
  // Each program is a lambda without captures, because only those convert to the plain function
  // pointer in caso.
  const caso casos[] = {
      {"error", [](int, char**) -> int { basic::error("abc"); }, "Error: abc\r\n", 255},
      {"memory_error", [](int, char**) -> int { basic::memory_error(); }, "Imposible alojar memoria.", 255},
      {"error_fichero", [](int, char**) -> int { basic::error_fichero("x.in"); },
       "Error: Imposible abrir el fichero x.in", 254},
      {"error_formato", [](int, char**) -> int { basic::error_formato(); }, "Error de formato.\r\n", 253},
      // What was written before the end, without a line end, is kept in full.
      {"pending output",
       [](int, char**) -> int {
         basic::consola().escribe("parcial");
         basic::error_formato();
       },
       "parcialError de formato.\r\n", 253},
      {"bad_alloc", [](int, char**) -> int { throw std::bad_alloc(); }, "Imposible alojar memoria.", 255},
      {"normal return",
       [](int, char**) -> int {
         // "%30s" pads "ab" with 28 spaces on the left, and both line ends of the format come out
         // as CR LF. The status 3 shows that a returned value passes through ejecuta unchanged.
         basic::consola().imprime("%d\n%30s|\n", 7, "ab");
         return 3;
       },
       "7\r\n                            ab|\r\n", 3},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    corrida r = corre(c.programa);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_EQ(r.texto, c.texto);
  }
}

TEST(Salida, LineEndsBecomeCrLfAndBytesPassUnchanged) {
  basic::salida s;
  s.escribe("a\nb\n\n");
  // The length 4 is given because the text holds a NUL, where a plain C string would stop. The
  // lone CR must stay a lone CR.
  s.escribe(std::string_view("\xA2\xEE\0\r", 4));
  s.imprime("%c|%s", 0, "x\ny");
  // 18 counts the NULs in: 8 bytes from the first write, 4 from the second and 6 from the third,
  // whose "%c" with 0 must emit a real NUL byte.
  EXPECT_EQ(s.texto(), std::string("a\r\nb\r\n\r\n\xA2\xEE\0\r\0|x\r\ny", 18));
}

TEST(Salida, LongTextsAndManySmallWritesReachTheFile) {
  std::string nombre = testing::TempDir() + "salida_test.txt";
  {
    std::unique_ptr<basic::salida> s = basic::salida::abre(nombre.c_str());
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 100000; ++i) s->escribe("ab\n");
    // One formatted argument of 300000 bytes, so imprime cannot rely on a small fixed buffer for
    // its result.
    s->imprime("%s", std::string(300000, 'z').c_str());
    EXPECT_TRUE(s->cierra());
  }
  std::FILE* f = std::fopen(nombre.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string leido;
  char trozo[4096];
  for (std::size_t n; (n = std::fread(trozo, 1, sizeof trozo, f)) > 0;) leido.append(trozo, n);
  std::fclose(f);
  std::remove(nombre.c_str());
  // Each "ab\n" grows from 3 bytes to 4 by its CR, which makes 700000 bytes in all.
  EXPECT_EQ(leido.size(), 100000U * 4 + 300000);
  EXPECT_EQ(leido.substr(0, 8), "ab\r\nab\r\n");
  EXPECT_EQ(leido.back(), 'z');
}

TEST(Salida, PiecesOfEverySizeReachTheFileInOrder) {
  // A file is written in blocks, large pieces straight from where they are
  // and small ones through the buffer: sizes around every block a writer
  // may use, and flushes (0) that leave the next write off the blocks.
  struct caso {
    const char* nombre;
    std::vector<std::size_t> piezas;
  };
  std::vector<std::size_t> pequenas;
  // Sizes run from 1 to 251. As 37 and 251 share no factor, any 251 pieces in a row take every
  // size once; i = 7 gives 259 % 251 + 1 = 9.
  for (std::size_t i = 0; i < 6000; ++i) pequenas.push_back(1 + i * 37 % 251);
  const caso casos[] = {
      {"small pieces over many blocks", pequenas},
      {"whole blocks", {1 << 16, 1 << 16, 1 << 18, 1 << 18, 1 << 20}},
      {"a byte past a block, then small", {(1 << 18) + 1, 3, (1 << 18) - 5, 5, 1}},
      {"large pieces off the blocks", {65535, 65536, 65537, 300000, (1 << 20) + 3, 70000, 2}},
      {"flushes in the middle", {100, 0, 1 << 18, 65537, 0, 9, 0, 0, (1 << 18) + 77, 12}},
  };
  const std::string nombre = testing::TempDir() + "salida_piezas.txt";
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string esperado;
    std::unique_ptr<basic::salida> s = basic::salida::abre(nombre.c_str());
    ASSERT_NE(s, nullptr);
    for (std::size_t n : c.piezas) {
      if (n == 0) {
        ASSERT_TRUE(s->vacia());
        continue;
      }
      std::string pieza(n, '\0');
      for (std::size_t i = 0; i < n; ++i) {  // each byte tells its place in the file
        const std::size_t k = esperado.size() + i;
        // k * 7 alone would repeat every 256 bytes, and a block written twice or in the wrong
        // place could go unnoticed. Adding k / 251 shifts the pattern: byte 0 is 0, while byte 256
        // is 1792 + 1, which is 1 modulo 256.
        pieza[i] = static_cast<char>(k * 7 + k / 251);
      }
      esperado += pieza;
      // The raw write is needed here: the pattern contains line-end bytes, and turning them into
      // CR LF would break the comparison.
      s->escribe_crudo(pieza);
    }
    EXPECT_TRUE(s->cierra());
    std::FILE* f = std::fopen(nombre.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Room for one byte more than expected, so that a file that is too long shows up as a
    // different size instead of being cut to match.
    std::string leido(esperado.size() + 1, '\0');
    leido.resize(std::fread(leido.data(), 1, leido.size(), f));
    std::fclose(f);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
    // binary data.
    EXPECT_TRUE(leido == esperado) << leido.size() << " bytes for " << esperado.size();
  }
  std::remove(nombre.c_str());
}

// A device whose every write fails (ENOSPC), for the writers to fail on.
// Where the test may (as root), it makes its own, so that no fault of a
// writer can replace a device of the system; otherwise it takes
// /dev/full, which a user other than root cannot replace. Either way the
// device must still be the same device at the end, or the test fails.
class dispositivo_lleno {
 public:
  dispositivo_lleno() {
    // One of its own for each process: the tests run side by side.
    const std::string propio = testing::TempDir() + "dispositivo_lleno." + std::to_string(getpid());
    unlink(propio.c_str());
    if (mknod(propio.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0 && falla_al_escribir(propio)) {
      nombre_ = propio;
      propio_ = true;
    } else {
      unlink(propio.c_str());
    }
    hay_ = stat(nombre_.c_str(), &antes_) == 0 && S_ISCHR(antes_.st_mode);
  }
  ~dispositivo_lleno() {
    struct stat despues;
    if (hay_ &&
        (stat(nombre_.c_str(), &despues) != 0 || !S_ISCHR(despues.st_mode) || despues.st_rdev != antes_.st_rdev))
      ADD_FAILURE() << nombre_ << " IS NO LONGER THE DEVICE IT WAS";
    if (propio_) unlink(nombre_.c_str());
  }
  dispositivo_lleno(const dispositivo_lleno&) = delete;
  dispositivo_lleno& operator=(const dispositivo_lleno&) = delete;
  bool hay() const { return hay_; }
  const char* nombre() const { return nombre_.c_str(); }

 private:
  static bool falla_al_escribir(const std::string& nombre) {  // a file system mounted nodev opens no device
    const int fd = open(nombre.c_str(), O_WRONLY);
    const bool falla = fd >= 0 && write(fd, "x", 1) < 0 && errno == ENOSPC;
    if (fd >= 0) close(fd);
    return falla;
  }
  std::string nombre_ = "/dev/full";
  bool propio_ = false;
  bool hay_ = false;
  struct stat antes_ = {};
};

TEST(Salida, AFailedWriteIsReported) {
  const dispositivo_lleno lleno;
  if (!lleno.hay()) GTEST_SKIP() << "no full device here";
  std::unique_ptr<basic::salida> s = basic::salida::abre(lleno.nombre());
  ASSERT_NE(s, nullptr);
  s->escribe("abc\n");
  EXPECT_FALSE(s->cierra());
  EXPECT_TRUE(s->fallo());
}

// What a folder holds, and the text of one of its files.
std::string lista(const std::string& carpeta) {
  std::string nombres;
  // The iteration order is unspecified, so the result can be compared with a fixed text only while
  // the folder holds at most one file.
  for (const auto& e : std::filesystem::directory_iterator(carpeta)) nombres += e.path().filename().string() + " ";
  return nombres;
}
std::string contenido(const std::string& nombre) {
  std::FILE* f = std::fopen(nombre.c_str(), "rb");
  // A missing file gives a text of its own, distinct from the empty text of an empty file.
  if (f == nullptr) return "(none)";
  std::string leido;
  char trozo[4096];
  for (std::size_t n; (n = std::fread(trozo, 1, sizeof trozo, f)) > 0;) leido.append(trozo, n);
  std::fclose(f);
  return leido;
}

TEST(Salida, AFileIsReplacedOnlyWhenClosedWithSuccess) {
  const std::string carpeta = testing::TempDir() + "salida_sitio";
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directory(carpeta);
  const std::string nombre = carpeta + "/f.txt";
  struct caso {
    const char* nombre;
    bool existe;        // an old file is there
    bool cierra;        // the writer is closed, not abandoned (an error ends the run)
    const char* queda;  // the file's text afterwards
  };
  const caso casos[] = {
      {"abandoned over an old file", true, false, "viejo"},
      {"abandoned, no old file", false, false, "(none)"},
      {"closed over an old file", true, true, "nuevo\r\n"},
      {"closed, no old file", false, true, "nuevo\r\n"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Every case starts without the file, whatever the previous one left.
    std::filesystem::remove(nombre);
    if (c.existe) {
      std::FILE* f = std::fopen(nombre.c_str(), "wb");
      std::fputs("viejo", f);
      std::fclose(f);
    }
    {
      std::unique_ptr<basic::salida> s = basic::salida::abre(nombre.c_str());
      ASSERT_NE(s, nullptr);
      s->escribe("nuevo\n");
      // Pushes the text out of the writer's buffer first; otherwise the next check would pass
      // merely because nothing had been written yet.
      ASSERT_TRUE(s->vacia());
      EXPECT_EQ(contenido(nombre), c.existe ? "viejo" : "(none)");  // nothing changes while writing
      if (c.cierra) {
        EXPECT_TRUE(s->cierra());
      }
    }
    // The writer has been destroyed by now, so in the cases without cierra this sees what
    // abandoning it leaves behind.
    EXPECT_EQ(contenido(nombre), c.queda);
    EXPECT_EQ(lista(carpeta), std::string(c.existe || c.cierra ? "f.txt " : ""));  // no new file left beside it
  }
  std::filesystem::remove_all(carpeta);
  // The folder has just been removed, so the path has no parent to create a file in, and abre must
  // answer with null.
  EXPECT_EQ(basic::salida::abre((carpeta + "/no/such/folder").c_str()), nullptr);
}

TEST(Salida, TheConsoleEndsTheRunAtItsFirstFailedWrite) {
  const dispositivo_lleno dispositivo;
  if (!dispositivo.hay()) GTEST_SKIP() << "no full device here";
  std::FILE* lleno = std::fopen(dispositivo.nombre(), "ab");
  ASSERT_NE(lleno, nullptr);
  basic::salida consola(lleno);
  int estado = -1;
  try {
    consola.escribe("abc");
    consola.vacia();
  } catch (const basic::fin_programa& fin) {
    estado = fin.estado;
  }
  EXPECT_EQ(estado, 254);
  EXPECT_FALSE(consola.vacia());  // failed once: no second end
  std::fclose(lleno);
}

TEST(Salida, UtfFormsConvertEveryByteAndChooseTheLineEnd) {
  struct caso {
    const char* nombre;
    texto::forma forma;
    std::string esperado;
  };
  // The same input is expected in three forms: bytes A2, EE and B3 become UTF-8 characters in the
  // first two and stay as they are in the third. The literals are split after a hex escape because
  // a following "a" would be read as another hex digit.
  const caso casos[] = {
      // clang-format off
      {"terminal", texto::forma::UTF8_LF, "posici\u00F3n \u03B5\n\u2502a\tb\n7|\n"},
      {"file read as UTF-8", texto::forma::UTF8_CRLF, "posici\u00F3n \u03B5\r\n\u2502a\tb\r\n7|\r\n"},
      {"as today", texto::forma::CP437_CRLF, "posici\xA2" "n \xEE\r\n\xB3" "a\tb\r\n7|\r\n"},
      // clang-format on
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    basic::salida s;
    s.cambia_forma(c.forma);
    // clang-format off
    s.escribe("posici\xA2" "n \xEE\n\xB3" "a\tb\n");
    // clang-format on
    s.imprime("%d|\n", 7);
    EXPECT_EQ(s.texto(), c.esperado);
  }
}

TEST(AyudaOVersion, OnlyTheOptionAloneIsTaken) {
  // Arrays and not literals, because argv holds pointers to modifiable char.
  static char programa[] = "prog", ayuda[] = "--help", version[] = "--version", otro[] = "x", h[] = "-h";
  struct caso {
    const char* nombre;
    std::vector<char*> argv;
    bool tomada;
    std::string texto;
  };
  const caso casos[] = {
      {"help", {programa, ayuda}, true, "uso\r\n"},
      {"version", {programa, version}, true, "prog " + std::string(basic::version()) + "\r\n"},
      {"no argument", {programa}, false, ""},
      {"help and a file", {programa, ayuda, otro}, false, ""},
      {"a file then help", {programa, otro, ayuda}, false, ""},
      {"short form is a file name", {programa, h}, false, ""},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    basic::captura cap;
    // A copy, since the case is const and its data() would not convert to char**.
    std::vector<char*> argv = c.argv;
    EXPECT_EQ(basic::ayuda_o_version(static_cast<int>(argv.size()), argv.data(), "prog", "uso\n"), c.tomada);
    EXPECT_EQ(cap.texto(), c.texto);
  }
  // The version row builds its expected text from version() itself and would also match an empty
  // one, so this is checked apart.
  EXPECT_FALSE(basic::version().empty());
}

}  // namespace
