#include "reemplazo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "reemplazo_plataforma.h"

namespace reemplazo {

namespace {

// ---- Signals

// The named new file being written, for the handler to remove: the
// folder's descriptor and the name in it.
std::atomic<int> carpeta_en_curso{-1};
std::atomic<const char*> temporal_en_curso{nullptr};

constexpr int senales_posibles = 128;           // above every signal's number
struct sigaction anteriores[senales_posibles];  // dispositions in force before the write
bool atrapadas[senales_posibles] = {};          // the signals whose handler is ours now

extern "C" void al_recibir_senal(int senal) {
  if (const char* t = temporal_en_curso.load()) unlinkat(carpeta_en_curso.load(), t, 0);
  // Ends the run as the signal would have: it is delivered again, with the
  // disposition it had before, as soon as this handler returns.
  sigaction(senal, &anteriores[senal], nullptr);
  raise(senal);
}

// The signals that end the process and a handler may catch.
template <class F>
void por_cada_senal(F f) {
  std::size_t n = 0;
  const int* senales = plataforma::senales_que_terminan(n);
  for (std::size_t i = 0; i < n; ++i)
    if (senales[i] > 0 && senales[i] < senales_posibles) f(senales[i]);
}

sigset_t que_terminan() {
  sigset_t todas;
  sigemptyset(&todas);
  por_cada_senal([&](int s) { sigaddset(&todas, s); });
  return todas;
}

// While a named new file is written, every signal that would end the run
// removes it first. A signal the run was started with ignored (nohup, a
// background job) stays ignored.
void vigila(int carpeta, const char* temporal) {
  carpeta_en_curso.store(carpeta);
  temporal_en_curso.store(temporal);
  struct sigaction nueva = {};
  nueva.sa_handler = al_recibir_senal;
  nueva.sa_mask = que_terminan();  // one removal at a time
  por_cada_senal([&](int s) {
    atrapadas[s] = sigaction(s, nullptr, &anteriores[s]) == 0 && anteriores[s].sa_handler != SIG_IGN &&
                   sigaction(s, &nueva, nullptr) == 0;
  });
}

void deja_de_vigilar() {
  temporal_en_curso.store(nullptr);
  carpeta_en_curso.store(-1);
  por_cada_senal([](int s) {
    if (atrapadas[s]) sigaction(s, &anteriores[s], nullptr);
    atrapadas[s] = false;
  });
}

// The ending signals held back while a new file gets or loses a name, so
// that it is either still the new file (removed) or already the output.
class senales_retenidas {
 public:
  senales_retenidas() {
    sigset_t todas = que_terminan();
    sigprocmask(SIG_BLOCK, &todas, &antes_);
  }
  ~senales_retenidas() { sigprocmask(SIG_SETMASK, &antes_, nullptr); }
  senales_retenidas(const senales_retenidas&) = delete;
  senales_retenidas& operator=(const senales_retenidas&) = delete;

 private:
  sigset_t antes_;
};

// ---- Names

// The folder part of a name, with its final '/' (empty for a bare name),
// and the rest.
void parte(const std::string& ruta, std::string& carpeta, std::string& nombre) {
  const std::size_t barra = ruta.rfind('/') + 1;  // 0 when there is none
  carpeta = ruta.substr(0, barra);
  nombre = ruta.substr(barra);
}

// A fresh hidden name beside `nombre` for its new file:
// ".<nombre>.nuevo-XXXXXX".
std::string nombre_nuevo(const std::string& nombre) {
  static const char letras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t estado = 0;
  timespec ahora{};
  clock_gettime(CLOCK_REALTIME, &ahora);
  estado = (estado ^ static_cast<std::uint64_t>(ahora.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32)) *
               6364136223846793005U +
           1442695040888963407U;
  std::string r(1, '.');
  r.append(nombre, 0, 64);
  r.append(".nuevo-");
  std::uint64_t x = estado >> 8;
  for (int i = 0; i < 6; ++i, x /= 62) r.push_back(letras[x % 62]);
  return r;
}

// Creates a named new file beside `nombre` in `carpeta`; -1 on failure.
int crea_temporal(int carpeta, const std::string& nombre, std::string& temporal) {
  for (int intento = 0; intento < 100; ++intento) {
    temporal = nombre_nuevo(nombre);
    const int fd = openat(carpeta, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temporal.clear();
  return -1;
}

// The permission bits of a new file, as an ordinary creation would give.
mode_t permisos_nuevos() {
  mode_t mascara = umask(0);
  umask(mascara);
  return 0666 & ~mascara;
}

bool mismo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where a name leads: its symbolic links followed one by one, each from
// the folder that holds it.
struct camino {
  int carpeta = -1;     // the folder of the last name (owned by the caller)
  std::string nombre;   // the last name, in that folder
  int descriptor = -1;  // the descriptor of this process the name designates, or -1
  bool existe = false;  // the last name exists (then st says what it is, not a link)
  struct stat st = {};
};

// Far more links than a system follows in one name (40 on Linux): a
// longer chain is taken for a loop.
constexpr int saltos_posibles = 256;

// The folders that list this process's open descriptors by number.
class carpetas_de_descriptores {
 public:
  carpetas_de_descriptores() {
    for (const char* ruta : {"/proc/self/fd", "/proc/thread-self/fd", "/dev/fd"}) {
      struct stat st;
      if (stat(ruta, &st) == 0 && S_ISDIR(st.st_mode)) conocidas_[n_++] = st;
    }
  }
  bool es(int carpeta) const {
    struct stat st;
    if (fstat(carpeta, &st) != 0) return false;
    return std::any_of(conocidas_, conocidas_ + n_, [&](const struct stat& c) { return mismo(c, st); });
  }

 private:
  struct stat conocidas_[3];
  int n_ = 0;
};

// The descriptor number a name of such a folder stands for; -1 if none.
int numero(const std::string& nombre) {
  if (nombre.empty() || nombre.size() > 9) return -1;
  int n = 0;
  for (char c : nombre) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// False when the name leads nowhere: a folder that cannot be opened, a
// link that cannot be read, a loop, a name that ends in a folder.
bool sigue(const char* nombre, camino& c) {
  const carpetas_de_descriptores de_descriptores;
  std::string ruta = nombre, carpeta;
  for (int saltos = 0; saltos <= saltos_posibles; ++saltos) {
    parte(ruta, carpeta, c.nombre);
    if (c.nombre.empty() || c.nombre == "." || c.nombre == "..") return false;
    const int desde = ruta[0] == '/' || c.carpeta < 0 ? AT_FDCWD : c.carpeta;
    const int nueva = plataforma::abre_carpeta(desde, carpeta.empty() ? "." : carpeta.c_str());
    if (nueva < 0) return false;
    if (c.carpeta >= 0) close(c.carpeta);
    c.carpeta = nueva;
    if (de_descriptores.es(nueva) && (c.descriptor = numero(c.nombre)) >= 0) return true;
    if (fstatat(nueva, c.nombre.c_str(), &c.st, AT_SYMLINK_NOFOLLOW) != 0) return (c.existe = false, errno == ENOENT);
    c.existe = true;
    if (!S_ISLNK(c.st.st_mode)) return true;
    std::string enlace(static_cast<std::size_t>(c.st.st_size) + 1, '\0');
    ssize_t n;
    while ((n = readlinkat(nueva, c.nombre.c_str(), enlace.data(), enlace.size())) >=
           static_cast<ssize_t>(enlace.size()))
      enlace.resize(enlace.size() * 2);  // links of /proc report no size
    if (n <= 0) return false;
    enlace.resize(static_cast<std::size_t>(n));
    ruta = enlace;
  }
  return false;
}

void cierra(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A descriptor opened to write directly: never a regular file, which is
// only replaced.
apertura directo(int fd, int& destino) {
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISREG(st.st_mode))) cierra(fd);
  destino = fd;
  return fd >= 0 ? apertura::abierto : apertura::imposible;
}

}  // namespace

apertura fichero::abre(const char* nombre) {
  abandona();
  camino c;
  const bool llega = sigue(nombre, c);
  carpeta_ = c.carpeta;
  if (!llega) {
    cierra(carpeta_);
    return apertura::imposible;
  }
  if (c.descriptor >= 0) {
    // One of this process's descriptors: written through a copy of it, in
    // place, at the offset it shares with the original.
    cierra(carpeta_);
    const int modo = fcntl(c.descriptor, F_GETFL);
    if (modo < 0 || (modo & O_ACCMODE) == O_RDONLY) return apertura::imposible;
    fd_ = fcntl(c.descriptor, F_DUPFD_CLOEXEC, 3);
    return fd_ >= 0 ? apertura::abierto : apertura::imposible;
  }
  // The system's own resolution must agree with the walk; it does not for
  // names of /proc that read as paths, which are written directly unless
  // they are regular files. A chain too long for the system is the
  // walk's.
  struct stat nucleo;
  const bool en_nucleo = stat(nombre, &nucleo) == 0;
  const bool demasiado_largo = !en_nucleo && errno == ELOOP;
  if (!demasiado_largo && (c.existe ? !en_nucleo || !mismo(c.st, nucleo) : en_nucleo)) {
    cierra(carpeta_);
    if (!en_nucleo || S_ISREG(nucleo.st_mode)) return apertura::imposible;
    return directo(open(nombre, O_WRONLY | O_NOCTTY | O_CLOEXEC), fd_);
  }
  if (c.existe && !S_ISREG(c.st.st_mode)) {  // a device, a FIFO, a terminal: as it is
    const apertura a = directo(openat(carpeta_, c.nombre.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), fd_);
    cierra(carpeta_);
    return a;
  }
  nombre_ = c.nombre;
  return abre_nuevo(c.existe ? &c.st : nullptr);
}

apertura fichero::abre_nuevo(const struct ::stat* antes) {
  existia_ = antes != nullptr;
  // A file the user may not write is not replaced either.
  if (existia_ && faccessat(carpeta_, nombre_.c_str(), W_OK, 0) != 0) {
    cierra(carpeta_);
    return apertura::imposible;
  }
  int fd = plataforma::abre_sin_nombre(carpeta_, 0600);
  sin_nombre_ = fd >= 0;
  if (!sin_nombre_) {
    senales_retenidas retenidas;  // until a signal would remove the new file
    fd = crea_temporal(carpeta_, nombre_, temporal_);
    if (fd >= 0) vigila(carpeta_, temporal_.c_str());
  }
  if (fd < 0) {
    // The file could be written in place, but not without risking it.
    cierra(carpeta_);
    return existia_ ? apertura::fallida : apertura::imposible;
  }
  fd_ = fd;
  nuevo_ = true;
  // The old file's owner (where allowed) and permission bits, or those of
  // an ordinary new file.
  if (existia_ && (antes->st_uid != geteuid() || antes->st_gid != getegid()) &&
      fchown(fd, antes->st_uid, antes->st_gid) != 0)
    (void)fchown(fd, static_cast<uid_t>(-1), antes->st_gid);
  if (fchmod(fd, existia_ ? antes->st_mode & 07777 : permisos_nuevos()) != 0) {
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
// From 256 MiB on, what lies more than 64 MiB behind is waited for and
// its pages of the file cache given back, 64 MiB at a time or more: the
// cache pages of a file of gigabytes are then used again and again rather
// than taken fresh from the system (which made writing 3.5 GB take 4.9 s
// in place of 0.9 on a machine whose free memory went back to its host),
// and no gigabytes of unwritten pages wait for the fsync.
void fichero::han_pasado(std::uint64_t bytes) {
  constexpr std::uint64_t mib = std::uint64_t{1} << 20;
  const std::uint64_t tanda = std::clamp(enviados_, mib, 4 * mib);
  if (!nuevo_ || bytes - enviados_ < tanda) return;
  plataforma::empieza_a_guardar(fd_, enviados_, bytes - enviados_);
  enviados_ = bytes;
  constexpr std::uint64_t desde_suelta = 256 * mib, ventana = 64 * mib;
  if (bytes >= desde_suelta && bytes - soltados_ >= 2 * ventana) {
    plataforma::suelta_guardado(fd_, soltados_, bytes - ventana - soltados_);
    soltados_ = bytes - ventana;
  }
}

bool fichero::termina() {
  if (fd_ < 0) {
    abandona();
    return false;
  }
  bool ok = true;
  if (!nuevo_) {
    ok = close(fd_) == 0;
    fd_ = -1;
  } else if (sin_nombre_) {
    ok = fsync(fd_) == 0 && nombra_sin_nombre();
  } else {
    ok = fsync(fd_) == 0;
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    senales_retenidas retenidas;
    if (ok && renameat(carpeta_, temporal_.c_str(), carpeta_, nombre_.c_str()) != 0) ok = false;
    if (!ok) unlinkat(carpeta_, temporal_.c_str(), 0);
    deja_de_vigilar();
    temporal_.clear();
  }
  abandona();  // closes what is left
  return ok;
}

// The complete unnamed file takes the output's name, with the ending
// signals held back: a new output at once; over an old file, under a name
// of its own first and then the output's by rename. A run killed outright
// between the two, a window of microseconds, leaves that name.
bool fichero::nombra_sin_nombre() {
  senales_retenidas retenidas;
  bool ok = true, directo = false, nombrado = false;
  if (!existia_ && plataforma::da_nombre(fd_, carpeta_, nombre_.c_str())) {
    directo = true;
  } else if (existia_ || errno == EEXIST) {
    for (int intento = 0; intento < 100 && !nombrado; ++intento) {
      temporal_ = nombre_nuevo(nombre_);
      nombrado = plataforma::da_nombre(fd_, carpeta_, temporal_.c_str());
      if (!nombrado && errno != EEXIST) break;
    }
    ok = nombrado;
  } else {
    ok = false;
  }
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && nombrado && renameat(carpeta_, temporal_.c_str(), carpeta_, nombre_.c_str()) != 0) ok = false;
  if (!ok && directo) unlinkat(carpeta_, nombre_.c_str(), 0);
  if (!ok && nombrado) unlinkat(carpeta_, temporal_.c_str(), 0);
  temporal_.clear();
  return ok;
}

void fichero::abandona() {
  cierra(fd_);
  if (!temporal_.empty()) {  // a named new file, watched for signals
    senales_retenidas retenidas;
    unlinkat(carpeta_, temporal_.c_str(), 0);
    deja_de_vigilar();
    temporal_.clear();
  }
  cierra(carpeta_);
  nuevo_ = sin_nombre_ = existia_ = false;
  enviados_ = 0;
  soltados_ = 0;
}

}  // namespace reemplazo
