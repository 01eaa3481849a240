// reemplazo on Linux: new files without a name (O_TMPFILE) until they are
// complete, named through /proc (or by their descriptor where /proc is
// missing), and their disk writes started early (sync_file_range).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "reemplazo_plataforma.h"

namespace reemplazo::plataforma {

int abre_carpeta(int desde, const char* ruta) { return openat(desde, ruta, O_PATH | O_DIRECTORY | O_CLOEXEC); }

int abre_sin_nombre(int carpeta, unsigned modo) {
  // Older kernels and some file systems (EOPNOTSUPP, EISDIR) have none.
  return openat(carpeta, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(modo));
}

bool da_nombre(int fd, int carpeta, const char* nombre) {
  char ruta[40];
  std::snprintf(ruta, sizeof ruta, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, ruta, carpeta, nombre, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: by the descriptor itself, which needs more privileges.
  return linkat(fd, "", carpeta, nombre, AT_EMPTY_PATH) == 0;
}

void empieza_a_guardar(int fd, std::uint64_t desde, std::uint64_t bytes) {
  (void)sync_file_range(fd, static_cast<off_t>(desde), static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
}

void suelta_guardado(int fd, std::uint64_t desde, std::uint64_t bytes) {
  constexpr unsigned todo = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  if (sync_file_range(fd, static_cast<off_t>(desde), static_cast<off_t>(bytes), todo) == 0)
    (void)posix_fadvise(fd, static_cast<off_t>(desde), static_cast<off_t>(bytes), POSIX_FADV_DONTNEED);
}

const int* senales_que_terminan(std::size_t& n) {
  static const std::vector<int> senales = [] {
    std::vector<int> s = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                          SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int r = SIGRTMIN; r <= SIGRTMAX; ++r) s.push_back(r);  // the real-time signals end it too
    return s;
  }();
  n = senales.size();
  return senales.data();
}

}  // namespace reemplazo::plataforma
