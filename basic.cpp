#include "basic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <iterator>
#include <new>

namespace basic {

namespace {

// Bytes kept before they are handed to the destination, which then takes
// them in writes of whole blocks that start where a block of the file
// starts. The buffer is reserved once, so writing never allocates on a
// stream or file writer: the message of an exhausted allocation can always
// be written. A file takes larger blocks than the console: the system
// handles a large aligned write of a file in a few large pages of its cache
// instead of many small ones, which is most of a file write's cost.
constexpr std::size_t bloque_consola = std::size_t{1} << 16;
constexpr std::size_t bloque_fichero = std::size_t{1} << 18;

salida* actual = nullptr;  // the console writer in force, null for stdout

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

// Writes one line on standard error, which may be a terminal when standard
// output is not: in its own form, as code page 437 with CR LF when even
// the conversion's memory is lacking.
void nota_de_error(std::string_view cp437) noexcept {
  try {
    if (::texto::forma_de(STDERR_FILENO) == ::texto::forma::UTF8_LF) {
      std::string utf8 = ::texto::a_utf8(cp437) + "\n";
      std::fputs(utf8.c_str(), stderr);
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  std::fwrite(cp437.data(), 1, cp437.size(), stderr);
  std::fputs("\r\n", stderr);
}

}  // namespace

salida::salida(std::FILE* consola) : f_(consola), bloque_(bloque_consola) { pendiente_.reserve(bloque_); }

salida::salida() = default;

salida::~salida() {
  if (propio_) abandona();
}

std::unique_ptr<salida> salida::abre(const char* nombre) {
  auto s = std::make_unique<salida>();
  s->bloque_ = bloque_fichero;
  s->pendiente_.reserve(s->bloque_);
  s->propio_ = true;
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
    s->fd_ = open(nombre, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (s->fd_ < 0) return nullptr;
    return s;
  }
  // A file the user may not write is not replaced either.
  if (existe && access(destino.c_str(), W_OK) != 0) return nullptr;

  std::string base = destino.substr(carpeta(destino).size(), 64);
  std::string temporal = carpeta(destino) + "." + base + ".nuevo-XXXXXX";
  senales_retenidas retenidas;  // until a signal would remove the new file
  int fd = mkstemp(temporal.data());
  if (fd < 0) {
    // The file could be written in place, but not without risking it.
    if (existe && access(nombre, W_OK) == 0) {
      s->fallo_ = true;
      return s;
    }
    return nullptr;
  }
  s->temporal_ = std::move(temporal);
  s->destino_ = std::move(destino);
  vigila(s->temporal_);
  // The old file's owner (where allowed) and permission bits, or those of
  // an ordinary new file.
  if (existe && (antes.st_uid != geteuid() || antes.st_gid != getegid()) && fchown(fd, antes.st_uid, antes.st_gid) != 0)
    (void)fchown(fd, static_cast<uid_t>(-1), antes.st_gid);
  s->fd_ = fd;
  if (fchmod(fd, existe ? antes.st_mode & 07777 : permisos_nuevos()) != 0) {
    s->abandona();
    s->fallo_ = true;
  }
  return s;
}

void salida::falla() {
  const bool primera = !fallo_;
  fallo_ = true;
  // Nothing more can reach a console that failed, and nothing can be said
  // there: the run ends now.
  if (primera && f_ != nullptr && !propio_) throw fin_programa{254};
}

bool salida::pon_en_sitio() {
  bool ok = fsync(fd_) == 0;
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  senales_retenidas retenidas;
  if (ok && std::rename(temporal_.c_str(), destino_.c_str()) != 0) ok = false;
  if (!ok) unlink(temporal_.c_str());
  deja_de_vigilar();
  temporal_.clear();
  return ok;
}

void salida::abandona() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temporal_.empty()) return;
  {
    senales_retenidas retenidas;
    unlink(temporal_.c_str());
    deja_de_vigilar();
  }
  temporal_.clear();
}

bool salida::pasa(const char* p, std::size_t n) {
  if (f_ != nullptr) {
    escritos_ += n;
    return std::fwrite(p, 1, n, f_) == n;
  }
  while (n > 0) {
    const ssize_t escrito = ::write(fd_, p, n);
    if (escrito < 0 && errno == EINTR) continue;
    if (escrito <= 0) return false;  // a full disk, a size limit, a device error
    p += escrito;
    n -= static_cast<std::size_t>(escrito);
    escritos_ += static_cast<std::size_t>(escrito);
  }
  empieza_a_guardar();
  return true;
}

// Asks the system to start writing to disk what a new file has received,
// so that the disk works while the rest is formatted and the fsync that
// completes the file waits for little more than the last part. The first
// MiB is sent at once, then as much as was sent before, up to 4 MiB at a
// time: a small file gets its writes started early, a large one in few
// calls. It is only a request (a call of Linux): the fsync still checks
// all of it, and elsewhere the fsync does the whole work.
void salida::empieza_a_guardar() {
  constexpr std::uint64_t mib = std::uint64_t{1} << 20;
  const std::uint64_t tanda = std::clamp(enviados_, mib, 4 * mib);
  if (temporal_.empty() || escritos_ - enviados_ < tanda) return;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  (void)sync_file_range(fd_, static_cast<off_t>(enviados_), static_cast<off_t>(escritos_ - enviados_),
                        SYNC_FILE_RANGE_WRITE);
#endif
  enviados_ = escritos_;
}

void salida::escribe_bytes(std::string_view bytes) {
  if (fallo_) return;  // a failed output takes nothing more
  if (f_ == nullptr && fd_ < 0) {
    pendiente_.append(bytes);  // a memory writer keeps everything
    return;
  }
  while (!bytes.empty()) {
    // The bytes that reach the end of the current block of the file.
    const std::size_t hueco = bloque_ - (escritos_ + pendiente_.size()) % bloque_;
    if (pendiente_.empty() && bytes.size() >= hueco) {
      // Nothing waits before them: the whole blocks go out from where they
      // are, with no copy.
      const std::size_t n = hueco + (bytes.size() - hueco) / bloque_ * bloque_;
      if (!pasa(bytes.data(), n)) {
        falla();
        return;
      }
      bytes.remove_prefix(n);
      continue;
    }
    if (pendiente_.empty() && bytes.size() >= bloque_consola) {
      // A large piece that ends short of the block's end goes out as it is
      // too, usually the last one; the buffer then takes what comes after
      // it up to the block's end.
      if (!pasa(bytes.data(), bytes.size())) falla();
      return;
    }
    const std::size_t n = std::min(hueco, bytes.size());
    pendiente_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (n == hueco && !vacia()) return;
  }
}

void salida::escribe_crudo(std::string_view bytes) { escribe_bytes(bytes); }

void salida::escribe_utf8(std::string_view cp437) {
  std::string_view fin_linea = forma_ == ::texto::forma::UTF8_LF ? "\n" : "\r\n";
  while (!cp437.empty()) {
    // A run of plain ASCII passes as it is; each other byte is converted.
    std::size_t i = 0;
    while (i < cp437.size() && static_cast<unsigned char>(cp437[i]) < 0x80 && cp437[i] != '\n') ++i;
    escribe_bytes(cp437.substr(0, i));
    if (i == cp437.size()) return;
    if (cp437[i] == '\n') {
      escribe_bytes(fin_linea);
    } else {
      std::string caracter;  // short enough to stay in the string itself
      ::texto::anade_utf8(caracter, cp437.substr(i, 1));
      escribe_bytes(caracter);
    }
    cp437.remove_prefix(i + 1);
  }
}

void salida::escribe(std::string_view texto) {
  if (forma_ != ::texto::forma::CP437_CRLF) {
    escribe_utf8(texto);
    return;
  }
  while (!texto.empty()) {
    std::size_t fin = texto.find('\n');
    if (fin == std::string_view::npos) {
      escribe_bytes(texto);
      return;
    }
    escribe_bytes(texto.substr(0, fin));
    escribe_bytes("\r\n");
    texto.remove_prefix(fin + 1);
  }
}

void salida::imprime(const char* formato, ...) {
  char corto[256];
  std::va_list args;
  va_start(args, formato);
  std::va_list copia;
  va_copy(copia, args);
  int n = std::vsnprintf(corto, sizeof corto, formato, args);
  va_end(args);
  if (n < 0) {
    va_end(copia);
    fallo_ = true;
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof corto) {
    va_end(copia);
    escribe(std::string_view(corto, static_cast<std::size_t>(n)));
    return;
  }
  std::string largo(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(largo.data(), largo.size(), formato, copia);
  va_end(copia);
  largo.pop_back();
  escribe(largo);
}

bool salida::vacia() {
  if (f_ == nullptr && fd_ < 0) return !fallo_;
  if (!pendiente_.empty()) {
    const bool escrito = pasa(pendiente_.data(), pendiente_.size());
    pendiente_.clear();
    if (!escrito) falla();
  }
  if (f_ != nullptr && !fallo_ && (std::fflush(f_) != 0 || std::ferror(f_))) falla();
  return !fallo_;
}

bool salida::cierra() {
  if (!propio_) return vacia();
  bool ok = vacia();
  if (!ok || fd_ < 0) {
    abandona();
  } else if (!temporal_.empty()) {
    ok = pon_en_sitio();
  } else {
    ok = close(fd_) == 0;
    fd_ = -1;
  }
  propio_ = false;
  if (!ok) fallo_ = true;
  return ok;
}

salida& consola() {
  static salida estandar(stdout);
  static const bool preparada = (estandar.cambia_forma(::texto::forma_consola()), true);
  (void)preparada;
  return actual != nullptr ? *actual : estandar;
}

captura::captura() : anterior_(actual) { actual = &memoria_; }
captura::~captura() { actual = anterior_; }

void termina(int estado) { throw fin_programa{estado}; }

void error(std::string_view mensaje) {
  salida& s = consola();
  s.escribe("Error: ");
  s.escribe(mensaje);
  s.escribe("\n");
  termina(255);
}

void memory_error() {
  consola().escribe("Imposible alojar memoria.");
  termina(255);
}

void error_fichero(std::string_view filename) {
  salida& s = consola();
  s.escribe("Error: Imposible abrir el fichero ");
  s.escribe(filename);
  termina(254);
}

void error_formato() {
  consola().escribe("Error de formato.\n");
  termina(253);
}

void pulsa() {
  consola().escribe("\nPulsa una tecla para continuar...\n");
  // A person at a terminal must see the prompt before the wait; otherwise
  // the output stays buffered, which keeps long reports fast.
  if (actual == nullptr && isatty(STDIN_FILENO)) consola().vacia();
  (void)std::getchar();
}

std::string_view version() { return ANALISIS_VERSION; }

bool ayuda_o_version(int argc, char** argv, std::string_view programa, std::string_view ayuda) {
  if (argc != 2) return false;
  std::string_view opcion = argv[1];
  if (opcion == "--help") {
    consola().escribe(ayuda);
    return true;
  }
  if (opcion == "--version") {
    salida& s = consola();
    s.escribe(programa);
    s.escribe(" ");
    s.escribe(version());
    s.escribe("\n");
    return true;
  }
  return false;
}

int ejecuta(int (*programa)(int, char**), int argc, char** argv) noexcept {
  // A file-size limit makes writes fail like a full disk, reported as such,
  // instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  int estado = 0;
  try {
    try {
      estado = programa(argc, argv);
    } catch (const fin_programa& fin) {
      estado = fin.estado;
    } catch (const std::bad_alloc&) {
      try {
        memory_error();
      } catch (const fin_programa& fin) {
        estado = fin.estado;
      }
    }
  } catch (...) {
    estado = 255;
  }
  bool escrita;
  try {
    escrita = consola().vacia();
  } catch (const fin_programa&) {
    escrita = false;
  }
  if (!escrita) {
    nota_de_error("Error: Imposible escribir la salida est\xA0ndar");
    estado = 254;
  }
  return estado;
}

}  // namespace basic
