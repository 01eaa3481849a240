/*
 * Runs commands in child processes and reports their peak resident memory, with small helpers for
 * options, paths and medians. pico_aparte executes this same binary again with --pico; that copy
 * is expected to call pico_de_memoria and print the figure, which comes back through a pipe. Both
 * build their arguments with argv_de, and both return -1 on failure.
 */
#include "medida.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace medida {

namespace {

// argv for execv: the strings' own texts, ended by a null pointer.
std::vector<char*> argv_de(const std::vector<std::string>& orden) {
  // The pointers borrow the strings' storage, so orden must outlive the result and stay unchanged.
  std::vector<char*> v;
  for (const std::string& s : orden) v.push_back(const_cast<char*>(s.c_str()));
  v.push_back(nullptr);
  return v;
}

}  // namespace

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Needs at least one value; 1, 3, 4, 10 give (3 + 4) / 2 = 3.5.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool opciones::toma(int& i, int argc, char** argv, const char* caso) {
  if (i + 1 >= argc) return false;
  const char* nombre = argv[i];
  const char* valor = argv[i + 1];
  if (std::strcmp(nombre, "--repeticiones") == 0)
    repeticiones = std::atoi(valor);
  else if (std::strcmp(nombre, "--carpeta") == 0)
    carpeta = valor;
  else if (std::strcmp(nombre, "--programa") == 0)
    programa = valor;
  else if (std::strcmp(nombre, caso) == 0)
    solo = valor;
  else
    return false;
  ++i;
  return true;
}

std::string programa_del_build(const char* yo, const char* nombre) {
  const std::string camino(yo);
  // Without a slash find_last_of gives npos, npos + 1 wraps to 0 and the path is just ../nombre.
  return camino.substr(0, camino.find_last_of('/') + 1) + "../" + nombre;
}

long pico_de_memoria(const std::vector<std::string>& orden, rlim_t espacio) {
  std::vector<char*> argv = argv_de(orden);
  pid_t hijo = fork();
  if (hijo < 0) return -1;
  if (hijo == 0) {
    const rlimit limite{espacio, espacio};
    if (espacio != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limite) != 0) _exit(126);
    const int nulo = open("/dev/null", O_WRONLY);
    if (nulo >= 0) dup2(nulo, STDOUT_FILENO);
    execv(argv[0], argv.data());
    // _exit skips the stdio buffers copied from the parent, which exit would flush a second time.
    _exit(127);
  }
  int estado = 0;
  rusage uso{};
  if (wait4(hijo, &estado, 0, &uso) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return -1;
  return uso.ru_maxrss * 1024L;
}

long pico_aparte(const char* yo, const std::vector<std::string>& argumentos) {
  std::vector<std::string> orden{yo, "--pico"};
  orden.insert(orden.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv = argv_de(orden);
  int tubo[2];
  if (pipe(tubo) != 0) return -1;
  pid_t hijo = fork();
  if (hijo < 0) return -1;
  if (hijo == 0) {
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    close(tubo[1]);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(tubo[1]);
  std::string texto;
  char trozo[64];
  ssize_t leidos;
  while ((leidos = read(tubo[0], trozo, sizeof trozo)) > 0) texto.append(trozo, static_cast<std::size_t>(leidos));
  close(tubo[0]);
  int estado = 0;
  if (waitpid(hijo, &estado, 0) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || texto.empty()) return -1;
  return std::strtol(texto.c_str(), nullptr, 10);
}

}  // namespace medida
