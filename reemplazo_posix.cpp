// reemplazo on any POSIX system but Linux (the web page's WebAssembly
// included): new files are named from the start, and the fsync that
// completes one does all its disk writes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "reemplazo_plataforma.h"

namespace reemplazo::plataforma {

int abre_carpeta(int desde, const char* ruta) { return openat(desde, ruta, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int abre_sin_nombre(int, unsigned) { return -1; }

bool da_nombre(int, int, const char*) {
  errno = ENOTSUP;
  return false;
}

void empieza_a_guardar(int, std::uint64_t, std::uint64_t) {}

void suelta_guardado(int, std::uint64_t, std::uint64_t) {}

const int* senales_que_terminan(std::size_t& n) {
  static const int senales[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
  n = std::size(senales);
  return senales;
}

}  // namespace reemplazo::plataforma
