/*
 * Drives reemplazo::fichero against real folders and files, checking that an output appears under
 * its name only once complete. The usual path is to open a name with abre, write to descriptor(),
 * then call termina, while helpers built on plain system calls set up the old file and read back
 * the result. Names that stand for an already open descriptor take another route: the bytes go
 * through that descriptor. Folder listings are compared as well as contents, so a leftover
 * temporary name fails a test too.
 */
#include "reemplazo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test.
std::string carpeta_nueva(const char* nombre) {
  const std::string c = testing::TempDir() + nombre;
  // Files left by an interrupted run would otherwise survive, since create_directory accepts an
  // existing folder, and would upset the listings.
  fs::remove_all(c);
  fs::create_directory(c);
  return c;
}

std::string contenido(const std::string& nombre) {
  const int fd = open(nombre.c_str(), O_RDONLY);
  // A file that can't be opened gives this text rather than an empty string, so a missing file and
  // an empty one compare differently.
  if (fd < 0) return "(none)";
  std::string leido;
  char trozo[4096];
  for (ssize_t n; (n = read(fd, trozo, sizeof trozo)) > 0;) leido.append(trozo, static_cast<std::size_t>(n));
  close(fd);
  return leido;
}

void escribe(const std::string& nombre, const std::string& texto) {
  const int fd = open(nombre.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, texto.data(), texto.size()), static_cast<ssize_t>(texto.size()));
  close(fd);
}

std::string lista(const std::string& carpeta) {
  std::string nombres;
  // Each name is followed by a space, so a folder holding just o lists as "o ".
  for (const auto& e : fs::directory_iterator(carpeta)) nombres += e.path().filename().string() + " ";
  return nombres;
}

// The name of descriptor fd in a folder of descriptors.
std::string de_descriptor(const char* carpeta, int fd) {
  std::string r = carpeta;
  r += std::to_string(fd);
  return r;
}

// Writes `texto` to the output `nombre` and completes it.
bool escribe_salida(const std::string& nombre, const std::string& texto) {
  reemplazo::fichero f;
  if (f.abre(nombre.c_str()) != reemplazo::apertura::abierto) return false;
  const bool escrito = write(f.descriptor(), texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
  // termina comes first in the condition, so the output is completed even after a short write,
  // which still makes the result false.
  return f.termina() && escrito;
}

TEST(Reemplazo, ANameOfAnOpenDescriptorIsWrittenThroughItAtItsOffset) {
  const std::string c = carpeta_nueva("reemplazo_descriptor");
  const std::string registro = c + "/registro";
  struct caso {
    const char* nombre;
    int modo;  // how the descriptor was opened
  };
  const caso casos[] = {
      {"/dev/fd/", O_WRONLY | O_APPEND},
      {"/proc/self/fd/", O_WRONLY | O_APPEND},
      {"/dev/fd/", O_WRONLY},  // not appending: at its offset, and what follows stays
      {"link", O_WRONLY | O_APPEND},
  };
  for (const caso& k : casos) {
    SCOPED_TRACE(std::string(k.nombre) + ((k.modo & O_APPEND) != 0 ? " appending" : ""));
    escribe(registro, "HEADER\nTRAILER");
    const int fd = open(registro.c_str(), k.modo);
    ASSERT_GE(fd, 0);
    // Offset 7 is just past "HEADER\n". An appending descriptor ignores it, as each write goes to
    // the end of the file.
    ASSERT_EQ(lseek(fd, 7, SEEK_SET), 7);
    std::string nombre = de_descriptor(k.nombre, fd);
    // Here the name is a symbolic link to the descriptor's entry, remade each time because the
    // descriptor number may change.
    if (std::string(k.nombre) == "link") {
      fs::remove(c + "/enlace");
      fs::create_symlink(de_descriptor("/dev/fd/", fd), c + "/enlace");
      nombre = c + "/enlace";
    }
    EXPECT_TRUE(escribe_salida(nombre, "new\n"));
    EXPECT_TRUE(escribe_salida(nombre, "more\n"));  // the offset moved on
    // F_GETFD gives 0 for an open descriptor without close-on-exec, and -1 had it been closed.
    EXPECT_EQ(fcntl(fd, F_GETFD), 0) << "the descriptor itself stays open";
    close(fd);
    // Without O_APPEND, "new\n" fills bytes 7 to 10 and "more\n" bytes 11 to 15, which covers the
    // whole of TRAILER (7 to 13).
    EXPECT_EQ(contenido(registro), (k.modo & O_APPEND) != 0 ? "HEADER\nTRAILERnew\nmore\n" : "HEADER\nnew\nmore\n");
    EXPECT_EQ(lista(c), fs::is_symlink(c + "/enlace") ? "enlace registro " : "registro ");
  }
  fs::remove_all(c);
}

TEST(Reemplazo, ADescriptorOpenForReadingOnlyIsNotWritten) {
  const std::string c = carpeta_nueva("reemplazo_lectura");
  escribe(c + "/f", "old");
  const int fd = open((c + "/f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  reemplazo::fichero f;
  // The file's own permissions would allow writing; the refusal comes from the mode of the
  // descriptor.
  EXPECT_EQ(f.abre((de_descriptor("/dev/fd/", fd)).c_str()), reemplazo::apertura::imposible);
  close(fd);
  EXPECT_EQ(contenido(c + "/f"), "old");
  EXPECT_EQ(lista(c), "f ");
  fs::remove_all(c);
}

TEST(Reemplazo, ChainsOfLinksOfAnyLengthReplaceTheFileAtTheirEnd) {
  const std::string c = carpeta_nueva("reemplazo_cadena");
  // Linux follows at most 40 links when resolving a path, so these lengths fall on both sides of
  // that limit.
  for (int largo : {1, 39, 40, 41, 100}) {
    SCOPED_TRACE(largo);
    fs::remove_all(c);
    fs::create_directory(c);
    escribe(c + "/t", "old");
    std::string anterior = "t";
    for (int i = 1; i <= largo; ++i) {
      // Targets are relative: l1 points to t, l2 to l1, and so on, leaving the last link in
      // anterior.
      fs::create_symlink(anterior, c + "/" + de_descriptor("l", i));
      anterior = de_descriptor("l", i);
    }
    {  // given up: nothing changes
      reemplazo::fichero f;
      ASSERT_EQ(f.abre((c + "/" + anterior).c_str()), reemplazo::apertura::abierto);
      ASSERT_EQ(write(f.descriptor(), "x", 1), 1);
      EXPECT_EQ(contenido(c + "/t"), "old");
    }
    EXPECT_EQ(contenido(c + "/t"), "old");
    // The links plus t: one entry more would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), largo + 1);
    EXPECT_TRUE(escribe_salida(c + "/" + anterior, "new"));
    EXPECT_EQ(contenido(c + "/t"), "new");
    EXPECT_TRUE(fs::is_symlink(c + "/" + anterior));
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), largo + 1);
  }
  // A loop leads nowhere: refused, nothing created.
  fs::remove_all(c);
  fs::create_directory(c);
  fs::create_symlink("b", c + "/a");
  fs::create_symlink("a", c + "/b");
  reemplazo::fichero f;
  EXPECT_EQ(f.abre((c + "/a").c_str()), reemplazo::apertura::imposible);
  // Two names of one letter, each with its space, whatever order the folder gives them in.
  EXPECT_EQ(lista(c).size(), 4U);
  fs::remove_all(c);
}

TEST(Reemplazo, AFolderRenamedDuringTheWriteGetsTheFileAndNothingElse) {
  const std::string c = carpeta_nueva("reemplazo_movida");
  fs::create_directory(c + "/antes");
  escribe(c + "/antes/o", "old");
  reemplazo::fichero f;
  ASSERT_EQ(f.abre((c + "/antes/o").c_str()), reemplazo::apertura::abierto);
  ASSERT_EQ(write(f.descriptor(), "new", 3), 3);
  // The path given to abre no longer exists from here on, so completing by that path would fail.
  fs::rename(c + "/antes", c + "/despues");
  EXPECT_TRUE(f.termina());
  EXPECT_EQ(lista(c), "despues ");
  EXPECT_EQ(lista(c + "/despues"), "o ");
  EXPECT_EQ(contenido(c + "/despues/o"), "new");
  fs::remove_all(c);
}

TEST(Reemplazo, ANewFileKeepsNoNameUntilItIsComplete) {
  // Where the system has unnamed files; elsewhere a hidden name is seen.
  const std::string c = carpeta_nueva("reemplazo_sin_nombre");
  escribe(c + "/o", "old");
  reemplazo::fichero f;
  ASSERT_EQ(f.abre((c + "/o").c_str()), reemplazo::apertura::abierto);
#ifdef __linux__
  EXPECT_EQ(lista(c), "o ");
#endif
  EXPECT_TRUE(f.termina());
  EXPECT_EQ(lista(c), "o ");
  fs::remove_all(c);
}

// A file of hundreds of MiB, whose written parts are given back to the
// system's cache as it goes, is whole once complete, and the old file
// stays as it was until then.
TEST(Reemplazo, ALargeFileWrittenInPiecesIsWholeOnceComplete) {
  const std::string c = carpeta_nueva("reemplazo_grande");
  // 272 MiB: past 256 MiB, where the first 192 MiB are given back.
  constexpr std::size_t trozo = std::size_t{1} << 20, trozos = 272;
  // The old file stays until completion, and 544 MiB of free space leaves a margin over the 272
  // MiB written.
  if (fs::space(c).available < 2 * trozo * trozos) GTEST_SKIP() << "no room for the file twice over";
  escribe(c + "/o", "old");
  std::string bytes(trozo, '\0');
  reemplazo::fichero f;
  ASSERT_EQ(f.abre((c + "/o").c_str()), reemplazo::apertura::abierto);
  std::uint64_t escritos = 0;
  for (std::size_t i = 0; i < trozos; ++i) {
    // One byte in every 4096 is marked. The value wraps at 256, so piece 256 carries the same mark
    // as piece 0.
    for (std::size_t j = 0; j < trozo; j += 4096) bytes[j] = static_cast<char>(i);  // each piece told apart
    ASSERT_EQ(write(f.descriptor(), bytes.data(), trozo), static_cast<ssize_t>(trozo));
    // han_pasado is given the running total, not the size of this piece: 2 MiB after the second
    // one.
    f.han_pasado(escritos += trozo);
  }
  EXPECT_EQ(contenido(c + "/o"), "old");
  ASSERT_TRUE(f.termina());
  const std::string leido = contenido(c + "/o");
  // Must stop the test on a mismatch, because the loops below index up to this size.
  ASSERT_EQ(leido.size(), trozo * trozos);
  std::size_t distintos = 0;
  for (std::size_t i = 0; i < trozos; ++i)
    for (std::size_t j = 0; j < trozo; j += 4096) distintos += leido[i * trozo + j] != static_cast<char>(i) ? 1 : 0;
  // Mismatches are counted over 272 × 256 marks and reported once, instead of one failure per
  // byte.
  EXPECT_EQ(distintos, 0U);
  EXPECT_EQ(lista(c), "o ");
  fs::remove_all(c);
}

}  // namespace
