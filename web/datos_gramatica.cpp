// The data of the grammar panel (datos_gramatica.h), from the same
// computations and texts as gomix --pasos and gomix --tabla.
#include "datos_gramatica.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic.h"
#include "gomix/gomix.h"
#include "gomix/ll1.h"
#include "gomix/pasos.h"
#include "scan.h"

namespace web {

namespace {

// Rows of the step tables, over all the steps, given at most: beyond, the
// steps come with their texts only.
constexpr std::size_t maximo_filas_de_pasos = 20000;
// Bytes of the step texts, of the prediction sets and of the table's text
// given at most.
constexpr std::size_t maximo_texto_de_pasos = 2 << 20;
constexpr std::size_t maximo_texto = 256 * 1024;
// Cells given one by one at most, and conflicts listed.
constexpr std::size_t maximo_entradas = 20000;
constexpr std::size_t maximo_conflictos = 500;

std::string uno_o_cero(bool si) { return si ? "1" : "0"; }

// Every line of texto, each as "<marca>\t<line>".
void por_lineas(std::string& r, char marca, std::string_view texto) {
  while (!texto.empty()) {
    const std::size_t fin = texto.find('\n');
    ((r += marca) += '\t') += texto.substr(0, fin);
    r += '\n';
    if (fin == std::string_view::npos) break;
    texto.remove_prefix(fin + 1);
  }
}

// A text, or the note that it is left out.
void texto_o_nota(std::string& r, char marca, std::string_view que, const std::string& texto) {
  if (texto.size() > maximo_texto)
    r += "X\t" + std::string(que) + '\t' + std::to_string(texto.size()) + '\n';
  else
    por_lineas(r, marca, texto);
}

void pasos(std::string& r) {
  const std::vector<gomix::paso_de_conjuntos> solos = gomix::pasos_de_conjuntos(false);
  std::size_t bytes = 0;
  for (const auto& p : solos) bytes += p.texto.size();
  if (bytes > maximo_texto_de_pasos) {
    r += "X\tpasos\t" + std::to_string(bytes) + '\n';
    return;
  }
  // The live nonterminals are the rows of every step.
  const std::size_t n = gomix::g.no_terminales_vivos.size();
  const bool con_tablas = solos.size() * n <= maximo_filas_de_pasos;
  if (!con_tablas) r += "Q\t" + std::to_string(solos.size()) + '\t' + std::to_string(solos.size() * n) + '\n';
  const std::vector<gomix::paso_de_conjuntos> todos = con_tablas ? gomix::pasos_de_conjuntos(true) : solos;
  for (const auto& p : todos) {
    r += "P\n";
    por_lineas(r, 'T', p.texto);
    for (const auto& f : p.tabla) {
      ((r += "F\t") += f.letra) += '\t';
      r += uno_o_cero(f.anulable) + '\t' + uno_o_cero(f.anulable_nuevo) + '\t' + uno_o_cero(f.primeros_hechos) + '\t' +
           f.primeros + '\t' + f.primeros_nuevos + '\t' + f.siguientes + '\t' + f.siguientes_nuevos + '\n';
    }
  }
}

void tabla(std::string& r) {
  const gomix::tabla_ll1 t = gomix::construye_tabla();
  texto_o_nota(r, 'R', "predicciones", gomix::texto_predicciones(t));
  texto_o_nota(r, 'L', "tabla", gomix::texto_tabla(t));
  if (t.entradas.size() > maximo_entradas) {
    r += "E\t" + std::to_string(t.entradas.size()) + '\n';
  } else {
    for (std::uint32_t f = 0; f < t.num_filas; ++f)
      for (std::uint32_t c = 0; c < t.num_columnas; ++c) {
        const std::size_t cel = t.celda(f, c);
        for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i)
          r += "C\t" + std::to_string(f) + '\t' + std::to_string(c) + '\t' +
               gomix::texto_alternativa(t, t.entradas[i]) + '\n';
      }
  }
  if (!t.conflictos.empty()) {
    // Each conflict is two lines of the text, after its heading, in the
    // order of the list.
    gomix::tabla_ll1 primeros = t;
    if (primeros.conflictos.size() > maximo_conflictos) primeros.conflictos.resize(maximo_conflictos);
    const std::string texto = gomix::texto_conflictos(primeros);
    std::string_view resto(texto);
    resto.remove_prefix(resto.find('\n') + 1);
    for (const gomix::conflicto& k : primeros.conflictos) {
      const std::size_t primera = resto.find('\n');
      const std::size_t segunda = resto.find('\n', primera + 1);
      r += "K\t" + std::to_string(k.fila) + '\t' + std::to_string(k.columna) + '\t' +
           std::string(resto.substr(0, primera)) + '\t' +
           std::string(resto.substr(primera + 1, segunda - primera - 1)) + '\n';
      resto.remove_prefix(segunda + 1);
    }
    if (t.conflictos.size() > primeros.conflictos.size())
      r += "N\t" + std::to_string(t.conflictos.size() - primeros.conflictos.size()) + '\n';
  }
  por_lineas(r, 'V', gomix::texto_veredicto(t));
}

}  // namespace

int datos_de_gramatica(int argc, char** argv) {
  using gomix::g;  // reset by the caller, as for gomix itself
  if (argc != 2) return 1;
  {
    scan::entrada fichero;
    if (!scan::entrada::abre(argv[1], fichero)) basic::error_fichero(argv[1]);
    g.gram = gomix::LeeGram(fichero, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
  }
  // The sets first, as gomix --tabla --pasos computes them before it tells
  // the steps.
  gomix::calcula();
  std::string r = "G\t";
  for (gomix::simbolo s : g.terminales_vivos) r += g.alfabeto[static_cast<std::uint32_t>(s)];
  r += '\t';
  for (std::uint32_t i : g.no_terminales_vivos) r += g.alfabeto[g.num_term + i];
  r += '\n';
  pasos(r);
  tabla(r);
  basic::consola().escribe(r);
  return 0;
}

}  // namespace web
