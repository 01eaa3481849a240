#include "reemplazo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "reemplazo_plataforma.h"

namespace reemplazo {

namespace {

// The signals that end a run from outside; the new file of an output being
// written is removed before the run ends by one of them.
constexpr int senales[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction anteriores[std::size(senales)];      // dispositions in force before the write
bool atrapadas[std::size(senales)] = {};              // the signals whose handler is ours now
std::atomic<const char*> temporal_en_curso{nullptr};  // the new file, while it is being written

extern "C" void al_recibir_senal(int senal) {
  if (const char* t = temporal_en_curso.load()) unlink(t);
  // Ends the run as the signal would have: it is delivered again, with its
  // default action, as soon as this handler returns.
  std::signal(senal, SIG_DFL);
  std::raise(senal);
}

// While a new file is written, the ending signals remove it first. A
// signal the run was started with ignored stays ignored.
void vigila(const std::string& temporal) {
  temporal_en_curso.store(temporal.c_str());
  for (std::size_t i = 0; i < std::size(senales); ++i) {
    struct sigaction nueva = {};
    nueva.sa_handler = al_recibir_senal;
    sigemptyset(&nueva.sa_mask);
    atrapadas[i] = sigaction(senales[i], nullptr, &anteriores[i]) == 0 && anteriores[i].sa_handler != SIG_IGN &&
                   sigaction(senales[i], &nueva, nullptr) == 0;
  }
}

void deja_de_vigilar() {
  temporal_en_curso.store(nullptr);
  for (std::size_t i = 0; i < std::size(senales); ++i)
    if (atrapadas[i]) sigaction(senales[i], &anteriores[i], nullptr);
  std::fill(std::begin(atrapadas), std::end(atrapadas), false);
}

// The ending signals held back while the new file takes its place, so that
// it is either still the new file (removed) or already the output.
class senales_retenidas {
 public:
  senales_retenidas() {
    sigset_t todas;
    sigemptyset(&todas);
    for (int s : senales) sigaddset(&todas, s);
    sigprocmask(SIG_BLOCK, &todas, &antes_);
  }
  ~senales_retenidas() { sigprocmask(SIG_SETMASK, &antes_, nullptr); }
  senales_retenidas(const senales_retenidas&) = delete;
  senales_retenidas& operator=(const senales_retenidas&) = delete;

 private:
  sigset_t antes_;
};

// The folder part of a name, with its final '/'; empty for a bare name.
std::string carpeta(const std::string& nombre) { return nombre.substr(0, nombre.rfind('/') + 1); }

// The file a name stands for, its symbolic links followed to the end, so
// that a link stays a link and the file it points to is replaced. Empty
// when the chain does not end or a link cannot be read.
std::string sigue_enlaces(std::string nombre) {
  for (int saltos = 0; saltos < 40; ++saltos) {
    struct stat st;
    if (lstat(nombre.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return nombre;
    std::string enlace(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n;
    while ((n = readlink(nombre.c_str(), enlace.data(), enlace.size())) >= static_cast<ssize_t>(enlace.size()))
      enlace.resize(enlace.size() * 2);  // links of /proc report no size
    if (n <= 0) return {};
    enlace.resize(static_cast<std::size_t>(n));
    nombre = enlace[0] == '/' ? enlace : carpeta(nombre) + enlace;
  }
  return {};
}

// The permission bits of a new file, as an ordinary creation would give.
mode_t permisos_nuevos() {
  mode_t mascara = umask(0);
  umask(mascara);
  return 0666 & ~mascara;
}

}  // namespace

apertura fichero::abre(const char* nombre) {
  abandona();
  // What the name stands for now: a regular file (replaced), nothing yet
  // (created), or something else, written directly as it is.
  struct stat antes;
  const bool existe = stat(nombre, &antes) == 0;
  std::string destino;
  if ((existe && S_ISREG(antes.st_mode)) || (!existe && errno == ENOENT)) destino = sigue_enlaces(nombre);
  struct stat final_;
  if (existe && !destino.empty() &&
      (stat(destino.c_str(), &final_) != 0 || final_.st_dev != antes.st_dev || final_.st_ino != antes.st_ino))
    destino.clear();  // a name of /proc or /dev that reads as a path
  if (destino.empty()) {
    fd_ = open(nombre, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return fd_ >= 0 ? apertura::abierto : apertura::imposible;
  }
  nombre_ = std::move(destino);
  return abre_nuevo(existe ? &antes : nullptr);
}

apertura fichero::abre_nuevo(const struct ::stat* antes) {
  const bool existe = antes != nullptr;
  // A file the user may not write is not replaced either.
  if (existe && access(nombre_.c_str(), W_OK) != 0) return apertura::imposible;

  std::string base = nombre_.substr(carpeta(nombre_).size(), 64);
  std::string temporal = carpeta(nombre_) + "." + base + ".nuevo-XXXXXX";
  senales_retenidas retenidas;  // until a signal would remove the new file
  int fd = mkstemp(temporal.data());
  if (fd < 0) {
    // The file could be written in place, but not without risking it.
    return existe ? apertura::fallida : apertura::imposible;
  }
  temporal_ = std::move(temporal);
  nuevo_ = true;
  vigila(temporal_);
  // The old file's owner (where allowed) and permission bits, or those of
  // an ordinary new file.
  if (existe && (antes->st_uid != geteuid() || antes->st_gid != getegid()) &&
      fchown(fd, antes->st_uid, antes->st_gid) != 0)
    (void)fchown(fd, static_cast<uid_t>(-1), antes->st_gid);
  fd_ = fd;
  if (fchmod(fd, existe ? antes->st_mode & 07777 : permisos_nuevos()) != 0) {
    abandona();
    return apertura::fallida;
  }
  return apertura::abierto;
}

// Asks the system to start writing to disk what a new file has received,
// so that the disk works while the rest is formatted and the fsync that
// completes the file waits for little more than the last part. The first
// MiB is sent at once, then as much as was sent before, up to 4 MiB at a
// time: a small file gets its writes started early, a large one in few
// calls. It is only a request (where the system has one): the fsync still
// checks all of it, and elsewhere the fsync does the whole work.
void fichero::han_pasado(std::uint64_t bytes) {
  constexpr std::uint64_t mib = std::uint64_t{1} << 20;
  const std::uint64_t tanda = std::clamp(enviados_, mib, 4 * mib);
  if (!nuevo_ || bytes - enviados_ < tanda) return;
  plataforma::empieza_a_guardar(fd_, enviados_, bytes - enviados_);
  enviados_ = bytes;
}

bool fichero::termina() {
  if (fd_ < 0) {
    abandona();
    return false;
  }
  if (!nuevo_) {
    const bool ok = close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  bool ok = fsync(fd_) == 0;
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  senales_retenidas retenidas;
  if (ok && std::rename(temporal_.c_str(), nombre_.c_str()) != 0) ok = false;
  if (!ok) unlink(temporal_.c_str());
  deja_de_vigilar();
  temporal_.clear();
  nuevo_ = false;
  enviados_ = 0;
  return ok;
}

bool fichero::nombra_sin_nombre() { return false; }

void fichero::abandona() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporal_.empty()) {
    senales_retenidas retenidas;
    unlink(temporal_.c_str());
    deja_de_vigilar();
    temporal_.clear();
  }
  nuevo_ = false;
  enviados_ = 0;
}

}  // namespace reemplazo
