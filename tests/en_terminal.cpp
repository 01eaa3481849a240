// en_terminal: runs a program with a pseudo-terminal as its standard input
// and output, for the end-to-end cases that need a terminal.
//
//   en_terminal [NAME=VALUE]... [--key TEXT] [--with KEY] [--echo] [--modes]
//               [--pipe] [--stdout FILE] -- program [args]...
//
// The program's environment loses LANG, LC_ALL, LC_CTYPE and
// ANALISIS_CONSOLA, then gets each NAME=VALUE. The terminal passes bytes
// unchanged (no LF to CR LF, no echo), so what the program writes reaches
// this program's standard output exactly. With --key, each time the output
// holds TEXT once more (\n and \r in TEXT stand for LF and CR), one key (a newline) is typed and the line "[key]"
// is added to the output: a case's expected text then shows what was on
// the screen when each key was typed. A program that waits without having
// shown TEXT is killed after 20 seconds ("[timeout]", status 124). With
// --pipe, standard output is a pipe instead, and standard input stays as
// it is. With --stdout, the program's standard output goes to FILE (for
// instance /dev/full) and the terminal shows the rest. The exit status is
// the program's. With --with, the key typed is KEY (escapes as in TEXT,
// \e for ESC and \xHH for any byte) instead of a newline. With --echo the
// terminal echoes what is typed, as a terminal does until a program turns
// it off. With --modes, a last line says whether the program left the
// terminal's modes as it found them: "[modes as before]" or
// "[modes changed]".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct opciones {
  std::vector<std::string> entorno;  // NAME=VALUE for the program
  std::string tecla;                 // text after which a key is typed; empty: none
  std::string pulsada = "\n";        // the bytes of the key typed
  bool eco = false;                  // the terminal echoes what is typed
  bool modos = false;                // report whether the modes were put back
  bool tuberia = false;              // standard output is a pipe, not a terminal
  std::string salida;                // a file for standard output; empty: none
  std::vector<char*> programa;       // the command line, null-terminated
};

[[noreturn]] void falla(const char* que) {
  std::fprintf(stderr, "en_terminal: %s: %s\n", que, std::strerror(errno));
  std::exit(125);
}

// TEXT of --key with its escapes \n, \r and \\ replaced.
std::string sin_escapes(std::string_view t) {
  std::string r;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 == t.size()) {
      r.push_back(t[i]);
      continue;
    }
    char c = t[++i];
    if (c == 'x' && i + 2 < t.size()) {
      r.push_back(static_cast<char>(std::stoi(std::string(t.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
      continue;
    }
    r.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '\x1B' : c);
  }
  return r;
}

opciones lee_opciones(int argc, char** argv) {
  opciones o;
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    std::string_view a = argv[i];
    if (a == "--key" && i + 1 < argc) {
      o.tecla = sin_escapes(argv[++i]);
    } else if (a == "--with" && i + 1 < argc) {
      o.pulsada = sin_escapes(argv[++i]);
    } else if (a == "--echo") {
      o.eco = true;
    } else if (a == "--modes") {
      o.modos = true;
    } else if (a == "--stdout" && i + 1 < argc) {
      o.salida = argv[++i];
    } else if (a == "--pipe") {
      o.tuberia = true;
    } else if (a.find('=') != std::string_view::npos) {
      o.entorno.emplace_back(a);
    } else {
      std::fprintf(stderr, "en_terminal: unknown option %s\n", argv[i]);
      std::exit(125);
    }
  }
  for (++i; i < argc; ++i) o.programa.push_back(argv[i]);
  if (o.programa.empty()) {
    std::fprintf(stderr, "usage: en_terminal [NAME=VALUE]... [--key TEXT] [--with KEY] [--echo] [--modes] [--pipe] "
                         "[--stdout FILE] -- program [args]...\n");
    std::exit(125);
  }
  o.programa.push_back(nullptr);
  return o;
}

// In the child: the environment, the terminal or pipe as fds 0-2, exec.
[[noreturn]] void arranca(const opciones& o, const char* terminal, int escritura) {
  for (const char* v : {"LANG", "LC_ALL", "LC_CTYPE", "ANALISIS_CONSOLA"}) unsetenv(v);
  for (const std::string& v : o.entorno) putenv(const_cast<char*>(v.c_str()));
  if (terminal != nullptr) {
    setsid();
    int t = open(terminal, O_RDWR);  // its modes were set through the master
    if (t < 0) falla("open terminal");
    dup2(t, 0);
    dup2(t, 1);
    dup2(t, 2);
    if (t > 2) close(t);
  } else {
    dup2(escritura, 1);
    close(escritura);
  }
  if (!o.salida.empty()) {
    // A device (a full one, say) is opened as it is, never created.
    struct stat st;
    const bool dispositivo = stat(o.salida.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    int s = open(o.salida.c_str(), dispositivo ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (s < 0) falla("open --stdout");
    dup2(s, 1);
    close(s);
  }
  execv(o.programa[0], o.programa.data());
  falla("exec");
}

// Copies the program's output to standard output, typing keys as asked.
// False on a timeout.
bool copia(int lectura, int escritura_teclas, const std::string& tecla, const std::string& pulsada) {
  std::string visto;
  std::size_t teclas = 0, buscado = 0;
  char trozo[4096];
  while (true) {
    pollfd p{lectura, POLLIN, 0};
    int r = poll(&p, 1, 20000);
    if (r == 0) return false;
    if (r < 0 && errno == EINTR) continue;
    ssize_t n = read(lectura, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // EIO or end: the program closed the terminal
    std::fwrite(trozo, 1, static_cast<std::size_t>(n), stdout);
    if (tecla.empty()) continue;
    visto.append(trozo, static_cast<std::size_t>(n));
    std::size_t hallado;
    while ((hallado = visto.find(tecla, buscado)) != std::string::npos) {
      buscado = hallado + tecla.size();
      ++teclas;
      std::fputs("[key]\n", stdout);
      std::fflush(stdout);
      if (write(escritura_teclas, pulsada.data(), pulsada.size()) != static_cast<ssize_t>(pulsada.size()))
        falla("write key");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  opciones o = lee_opciones(argc, argv);
  int lectura = -1, escritura = -1;
  const char* terminal = nullptr;
  if (o.tuberia) {
    int tubo[2];
    if (pipe(tubo) != 0) falla("pipe");
    lectura = tubo[0];
    escritura = tubo[1];
  } else {
    lectura = posix_openpt(O_RDWR | O_NOCTTY);
    if (lectura < 0 || grantpt(lectura) != 0 || unlockpt(lectura) != 0) falla("posix_openpt");
    terminal = ptsname(lectura);
    if (terminal == nullptr) falla("ptsname");
    // The terminal's modes, set (and read back after) through the master,
    // which stands for the terminal in these calls: bytes out unchanged,
    // echo only if asked.
    termios modo{};
    if (tcgetattr(lectura, &modo) != 0) falla("tcgetattr");
    modo.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (!o.eco) modo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(lectura, TCSANOW, &modo) != 0) falla("tcsetattr");
  }
  termios antes{};
  if (o.modos && tcgetattr(lectura, &antes) != 0) falla("tcgetattr");
  fcntl(lectura, F_SETFD, FD_CLOEXEC);
  pid_t hijo = fork();
  if (hijo < 0) falla("fork");
  if (hijo == 0) arranca(o, terminal, escritura);
  if (escritura >= 0) close(escritura);

  bool a_tiempo = copia(lectura, lectura, o.tuberia ? std::string() : o.tecla, o.pulsada);
  if (!a_tiempo) {
    kill(hijo, SIGKILL);
    std::fputs("[timeout]\n", stdout);
  }
  int estado = 0;
  waitpid(hijo, &estado, 0);
  if (o.modos) {
    termios despues{};
    const bool iguales = tcgetattr(lectura, &despues) == 0 && despues.c_lflag == antes.c_lflag &&
                         despues.c_iflag == antes.c_iflag && despues.c_oflag == antes.c_oflag &&
                         despues.c_cc[VMIN] == antes.c_cc[VMIN] && despues.c_cc[VTIME] == antes.c_cc[VTIME];
    std::fputs(iguales ? "[modes as before]\n" : "[modes changed]\n", stdout);
  }
  std::fflush(stdout);
  if (!a_tiempo) return 124;
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}
