// falla_llamadas: a library preloaded (LD_PRELOAD) into a program under
// test, which makes the system calls that complete an output file fail,
// or stops the program where it is about to complete it.
//
//   FALLA=fsync,close,rename,link,tmpfile   the calls that fail: fsync,
//       close, rename (rename, renameat, renameat2) and link (link,
//       linkat) with EIO; tmpfile: opening an unnamed file (O_TMPFILE)
//       with EOPNOTSUPP, as on a system or file system without them
//   PARA=fsync   the program stops (SIGSTOP) at its first fsync, before
//       the call, until it is sent SIGCONT
//
// fsync and close count only for regular files open for writing (the
// output, never the input or standard streams).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool pedido(const char* variable, const char* llamada) {
  const char* lista = std::getenv(variable);
  if (lista == nullptr) return false;
  const std::size_t n = std::strlen(llamada);
  for (const char* p = lista; (p = std::strstr(p, llamada)) != nullptr; p += n)
    if ((p == lista || p[-1] == ',') && (p[n] == '\0' || p[n] == ',')) return true;
  return false;
}

bool de_escritura(int fd) {
  struct stat st;
  const int modo = fcntl(fd, F_GETFL);
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && modo >= 0 && (modo & O_ACCMODE) != O_RDONLY;
}

template <class F>
F siguiente(const char* nombre) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, nombre));
}

int falla() {
  errno = EIO;
  return -1;
}

bool sin_nombre(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

extern "C" {

int fsync(int fd) {
  static bool parado = false;
  if (de_escritura(fd)) {
    if (!parado && pedido("PARA", "fsync")) {
      parado = true;
      raise(SIGSTOP);
    }
    if (pedido("FALLA", "fsync")) return falla();
  }
  return siguiente<int (*)(int)>("fsync")(fd);
}

int close(int fd) {
  const bool fallar = pedido("FALLA", "close") && de_escritura(fd);
  const int r = siguiente<int (*)(int)>("close")(fd);
  return fallar ? falla() : r;
}

int rename(const char* a, const char* b) {
  if (pedido("FALLA", "rename")) return falla();
  return siguiente<int (*)(const char*, const char*)>("rename")(a, b);
}

int renameat(int da, const char* a, int db, const char* b) {
  if (pedido("FALLA", "rename")) return falla();
  return siguiente<int (*)(int, const char*, int, const char*)>("renameat")(da, a, db, b);
}

int renameat2(int da, const char* a, int db, const char* b, unsigned flags) {
  if (pedido("FALLA", "rename")) return falla();
  return siguiente<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(da, a, db, b, flags);
}

int link(const char* a, const char* b) {
  if (pedido("FALLA", "link")) return falla();
  return siguiente<int (*)(const char*, const char*)>("link")(a, b);
}

int linkat(int da, const char* a, int db, const char* b, int flags) {
  if (pedido("FALLA", "link")) return falla();
  return siguiente<int (*)(int, const char*, int, const char*, int)>("linkat")(da, a, db, b, flags);
}

// Every way into openat with a mode: the plain calls and the checked ones
// of a fortified build.
#define ABRE_EN(nombre)                                                                         \
  int nombre(int carpeta, const char* ruta, int flags, ...) {                                   \
    unsigned modo = 0;                                                                          \
    if ((flags & O_CREAT) != 0 || sin_nombre(flags)) {                                          \
      std::va_list args;                                                                        \
      va_start(args, flags);                                                                    \
      modo = va_arg(args, unsigned);                                                            \
      va_end(args);                                                                             \
    }                                                                                           \
    if (sin_nombre(flags) && pedido("FALLA", "tmpfile")) {                                      \
      errno = EOPNOTSUPP;                                                                       \
      return -1;                                                                                \
    }                                                                                           \
    return siguiente<int (*)(int, const char*, int, ...)>(#nombre)(carpeta, ruta, flags, modo); \
  }
ABRE_EN(openat)
ABRE_EN(openat64)
#undef ABRE_EN

int __openat_2(int carpeta, const char* ruta, int flags) {
  if (sin_nombre(flags) && pedido("FALLA", "tmpfile")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return siguiente<int (*)(int, const char*, int)>("__openat_2")(carpeta, ruta, flags);
}

}  // extern "C"
