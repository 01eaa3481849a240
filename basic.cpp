#include "basic.h"

#include <poll.h>
#include <termios.h>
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

std::unique_ptr<salida> salida::abre(const char* nombre) {
  auto s = std::make_unique<salida>();
  switch (s->fichero_.abre(nombre)) {
    case reemplazo::apertura::imposible: return nullptr;
    case reemplazo::apertura::fallida: s->fallo_ = true; break;
    case reemplazo::apertura::abierto: break;
  }
  s->fd_ = s->fichero_.descriptor();
  s->bloque_ = bloque_fichero;
  s->pendiente_.reserve(s->bloque_);
  s->propio_ = true;
  return s;
}

void salida::falla() {
  const bool primera = !fallo_;
  fallo_ = true;
  // Nothing more can reach a console that failed, and nothing can be said
  // there: the run ends now.
  if (primera && f_ != nullptr && !propio_) throw fin_programa{254};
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
  fichero_.han_pasado(escritos_);
  return true;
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
  if (ok) {
    ok = fichero_.termina();
  } else {
    fichero_.abandona();
  }
  fd_ = -1;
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

void escribe_nombre(salida& s, std::string_view nombre) {
  // In code page 437 the bytes already go as they are.
  if (s.forma() == ::texto::forma::CP437_CRLF)
    s.escribe(nombre);
  else
    s.escribe_crudo(nombre);
}

void error_fichero(std::string_view filename) {
  salida& s = consola();
  s.escribe("Error: Imposible abrir el fichero ");
  escribe_nombre(s, filename);
  termina(254);
}

void error_formato() {
  consola().escribe("Error de formato.\n");
  termina(253);
}

namespace {

// ---- The wait for a key at a terminal

// The terminal's modes before the wait and during it, for the signal
// handlers to put back and to take again.
termios modos_antes;
termios modos_de_espera;

// The signals that end the run from outside, which put the terminal's
// modes back first; SIGTSTP (Ctrl-Z) puts them back while the run is
// stopped and takes the wait's modes again when it goes on.
constexpr int senales_de_espera[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM,   SIGUSR1,
                                     SIGUSR2, SIGPIPE, SIGXCPU, SIGPROF, SIGVTALRM, SIGTSTP};
struct sigaction antes_de_esperar[std::size(senales_de_espera)];
bool atrapada_en_espera[std::size(senales_de_espera)] = {};

std::size_t indice_de_espera(int senal) {
  return static_cast<std::size_t>(std::find(std::begin(senales_de_espera), std::end(senales_de_espera), senal) -
                                  std::begin(senales_de_espera));
}

void atrapa_en_espera(std::size_t i);

extern "C" void al_recibir_senal_en_espera(int senal) {
  const int error_antes = errno;
  const std::size_t i = indice_de_espera(senal);
  tcsetattr(STDIN_FILENO, TCSANOW, &modos_antes);
  sigaction(senal, &antes_de_esperar[i], nullptr);
  if (senal == SIGTSTP) {
    // Stops here, with the disposition it had before (or goes on at once
    // where a stop is not allowed); then the wait goes on, with its modes
    // and its Ctrl-Z.
    sigset_t solo;
    sigemptyset(&solo);
    sigaddset(&solo, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &solo, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &solo, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &modos_de_espera);
    atrapa_en_espera(i);
  } else {
    // Delivered again, with the disposition it had before, as soon as this
    // handler returns: the run ends as it would have.
    raise(senal);
  }
  errno = error_antes;
}

void atrapa_en_espera(std::size_t i) {
  struct sigaction nueva = {};
  nueva.sa_handler = al_recibir_senal_en_espera;
  nueva.sa_flags = SA_RESTART;
  sigemptyset(&nueva.sa_mask);
  for (int s : senales_de_espera) sigaddset(&nueva.sa_mask, s);
  sigaction(senales_de_espera[i], &nueva, nullptr);
}

// While the wait's modes are in force, the signals put the terminal back.
// A signal the run was started with ignored stays ignored.
void vigila_la_espera() {
  for (std::size_t i = 0; i < std::size(senales_de_espera); ++i) {
    atrapada_en_espera[i] = sigaction(senales_de_espera[i], nullptr, &antes_de_esperar[i]) == 0 &&
                            antes_de_esperar[i].sa_handler != SIG_IGN;
    if (atrapada_en_espera[i]) atrapa_en_espera(i);
  }
}

void deja_de_vigilar_la_espera() {
  for (std::size_t i = 0; i < std::size(senales_de_espera); ++i)
    if (atrapada_en_espera[i]) sigaction(senales_de_espera[i], &antes_de_esperar[i], nullptr);
}

bool lee_byte(unsigned char& c) {
  ssize_t n;
  do n = read(STDIN_FILENO, &c, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

// Whether the terminal has sent more bytes already, without waiting.
bool hay_mas() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// Reads one key: a byte, or the bytes a terminal sends together for one
// key: a UTF-8 character's (on a UTF-8 terminal) or an escape sequence's
// (arrows, function keys, Alt with a key).
void lee_tecla() {
  unsigned char c;
  if (!lee_byte(c)) return;  // the end of the input or a failure end the wait too
  if (c == 0x1B && hay_mas() && lee_byte(c) && (c == '[' || c == 'O')) {
    // A control sequence ends at its final byte (0x40 to 0x7E); "ESC O"
    // takes one byte more.
    const bool csi = c == '[';
    while (hay_mas() && lee_byte(c) && csi && (c < 0x40 || c > 0x7E)) {
    }
    return;
  }
  if (c >= 0xC0 && c < 0xF8 && ::texto::forma_de(STDIN_FILENO) == ::texto::forma::UTF8_LF)
    for (int resto = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1; resto > 0 && hay_mas() && lee_byte(c); --resto) {
    }
}

// Waits for one key at the terminal of standard input, without echo and
// without waiting for Enter, and puts the terminal's modes back on every
// way out (a signal that ends the run included). Keys typed ahead answer
// later waits, one each. `muestra` shows the prompt once the terminal is
// in the wait's modes, so that a key pressed as soon as it appears is not
// echoed.
void espera_tecla(void (*muestra)()) {
  if (tcgetattr(STDIN_FILENO, &modos_antes) != 0) {
    muestra();
    (void)std::getchar();
    return;
  }
  modos_de_espera = modos_antes;
  modos_de_espera.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modos_de_espera.c_cc[VMIN] = 1;
  modos_de_espera.c_cc[VTIME] = 0;
  vigila_la_espera();
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modos_de_espera) != 0) {
    deja_de_vigilar_la_espera();
    muestra();
    (void)std::getchar();
    return;
  }
  try {
    muestra();  // a console that fails ends the run from here
    lee_tecla();
  } catch (...) {
    tcsetattr(STDIN_FILENO, TCSANOW, &modos_antes);
    deja_de_vigilar_la_espera();
    throw;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modos_antes);
  deja_de_vigilar_la_espera();
}

}  // namespace

void pulsa() {
  consola().escribe("\nPulsa una tecla para continuar...\n");
  if (actual != nullptr || !isatty(STDIN_FILENO)) {
    // From a pipe or a file, one byte of the buffered stream, and the
    // output stays buffered, which keeps long reports fast.
    (void)std::getchar();
    return;
  }
  // A person at a terminal must see the prompt before the wait: also on
  // standard error when standard output goes elsewhere (a file).
  espera_tecla([] {
    consola().vacia();
    if (!isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) nota_de_error("Pulsa una tecla para continuar...");
  });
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
