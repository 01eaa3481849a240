// gomix: the report of the sets and the program's phases under main.
#include "gomix.h"

#include "ll1.h"
#include "pasos.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace gomix {

using basic::consola;
using sets::cnjper;

namespace {

// The character of the live terminal at position t.
char letra_terminal(std::uint32_t t) { return g.alfabeto[static_cast<std::uint32_t>(g.terminales_vivos[t])]; }

// The record of the live nonterminal at position k, with character letra,
// as imprimir writes it: "\nFirst(%c) = { " ... "}" "\t\tFollow(%c) = { " ... "}".
std::string registro_vivo(std::uint32_t k, char letra) {
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  std::string registro = "\nFirst(";
  (registro += letra) += ") = { ";
  for (std::uint32_t t = 0; t < num_t; ++t)
    if (cnjper(*g.primeros[k], t) == 1) (registro += letra_terminal(t)) += ' ';
  if (cnjper(*g.anulables, k) == 1) registro += "\xEE ";
  ((registro += "}\t\tFollow(") += letra) += ") = { ";
  for (std::uint32_t t = 0; t <= num_t; ++t)
    if (cnjper(*g.siguientes[k], t) == 1) (registro += t == num_t ? '$' : letra_terminal(t)) += ' ';
  return registro += '}';
}

// The record of a declared nonterminal that is not live.
std::string registro_vacio(char letra) {
  std::string registro = "\nFirst(";
  (registro += letra) += ") = { }\t\tFollow(";
  return (registro += letra) += ") = { }";
}

// Bytes for the console, gathered into blocks: the records are turned
// into the console's form once each (through a writer of that form in
// memory), so that the millions of records of the repeats of a character
// cost a copy each, or less in a run of them.
class informe {
 public:
  explicit informe(basic::salida& s) : s_(s) {}

  // The bytes of text as the console's writer would write them.
  std::string en_su_forma(std::string_view texto) const {
    basic::salida memoria;
    memoria.cambia_forma(s_.forma());
    memoria.escribe(texto);
    return memoria.texto();
  }
  void anade(std::string_view bytes) {
    bloque_ += bytes;
    if (bloque_.size() >= tamano) suelta();
  }
  // n copies of bytes in a row.
  void repite(std::string_view bytes, std::size_t n) {
    const std::size_t por_bloque = std::max<std::size_t>(1, tamano / bytes.size());
    if (n >= 2 * por_bloque) {
      suelta();
      std::string tira;  // por_bloque copies
      tira.reserve(por_bloque * bytes.size());
      for (std::size_t i = 0; i < por_bloque; ++i) tira += bytes;
      for (; n >= por_bloque; n -= por_bloque) s_.escribe_crudo(tira);
    }
    for (; n > 0; --n) anade(bytes);
  }
  void suelta() {  // hands every byte gathered to the console
    s_.escribe_crudo(bloque_);
    bloque_.clear();
  }

 private:
  static constexpr std::size_t tamano = std::size_t{1} << 16;  // bytes of a block
  basic::salida& s_;                                           // the console
  std::string bloque_;                                         // bytes not yet handed to it
};

}  // namespace

// Elements follow the terminal order; a repeat that is not live has empty
// sets. A run of repeats of one character, up to the next live
// nonterminal, is written as so many copies of its record.
void imprimir() {
  informe salida(consola());
  std::array<std::string, 256> vacios;  // by character: its record with empty sets, in the console's form
  const auto& vivos = g.no_terminales_vivos;
  std::uint32_t k = 0;  // position of the next live nonterminal
  for (std::uint32_t nt = 0; nt < g.num_no_term;) {
    const char letra = g.alfabeto[g.num_term + nt];
    if (k < vivos.size() && vivos[k] == nt) {
      salida.anade(salida.en_su_forma(registro_vivo(k, letra)));
      ++k;
      ++nt;
      continue;
    }
    const std::uint32_t tope = k < vivos.size() ? vivos[k] : g.num_no_term;
    std::uint32_t hasta = nt + 1;
    while (hasta < tope && g.alfabeto[g.num_term + hasta] == letra) ++hasta;
    std::string& vacio = vacios[static_cast<unsigned char>(letra)];
    if (vacio.empty()) vacio = salida.en_su_forma(registro_vacio(letra));
    salida.repite(vacio, hasta - nt);
    nt = hasta;
  }
  salida.suelta();
}

void calcula_e_imprime() {
  // Nullable and FIRST sets, then FOLLOW sets, then the report.
  inicializar();
  busca_anulables();
  busca_primeros();
  busca_siguientes();
  imprimir();
}

namespace {

// The text of --help.
// clang-format off
constexpr std::string_view ayuda =
    "Modo de uso: gomix <fichero.GRA>\n"
    "Escribe los conjuntos First y Follow de cada no terminal de la gram\xA0" "tica.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Opciones delante del fichero:\n"
    "  --pasos                    tras los conjuntos, el c\xA0" "lculo paso a paso: los\n"
    "                             barridos de anulables, las pasadas de First, la\n"
    "                             recogida y los turnos de Follow (va delante de\n"
    "                             las dem\xA0" "s opciones)\n"
    "  --tabla                    tras los conjuntos, la predicci\xA2" "n de cada\n"
    "                             alternativa, la tabla LL(1), cada conflicto con su\n"
    "                             causa y si la gram\xA0" "tica es LL(1)\n"
    "  --analiza <palabra>        analiza la palabra con la tabla LL(1), paso a paso\n"
    "                             (la cima de la pila a la izquierda)\n"
    "  --analiza-fichero <fich>   analiza la palabra escrita en el fichero\n"
    "  --sin-traza                con --analiza, sin la traza: solo el error y el\n"
    "                             veredicto (para palabras largas)\n"
    "La palabra: sus terminales uno tras otro; los blancos no cuentan.\n"
    "\n"
    "Fichero .GRA: n\xA3" "mero de s\xA1" "mbolos (terminales y no terminales), l\xA1" "nea de\n"
    "terminales, l\xA1" "nea de no terminales, una regla por no terminal: X -> + T X | \xEE" "\n"
    "\n"
    "Texto: el fichero puede estar en UTF-8 o en c\xA2" "digo 437. La consola recibe\n"
    "UTF-8 en un terminal UTF-8 y c\xA2" "digo 437 con CR LF en otro caso;\n"
    "ANALISIS_CONSOLA=utf8 o ANALISIS_CONSOLA=cp437 fija una de las dos formas.\n"
    "\n"
    "Estado de salida: 0 si termina, 254 si el fichero no se puede abrir,\n"
    "255 si la gram\xA0" "tica es err\xA2" "nea o falta memoria. Con --analiza: 0 si\n"
    "acepta la palabra, 1 si la rechaza, 2 si la gram\xA0" "tica no es LL(1), 3 si la\n"
    "palabra tiene un s\xA1" "mbolo que no es terminal.\n"
    "Manual: man gomix\n";
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  g = {};
  if (basic::ayuda_o_version(argc, argv, "gomix", ayuda)) return 0;

  // --pasos, first: the computation told step by step after the rest (pasos.h).
  const bool pasos = quita_opcion_pasos(argc, argv);

  // The LL(1) options (ll1.h).
  peticion_ll1 ll1;
  if (!quita_opciones_ll1(argc, argv, ll1)) {
    consola().escribe(uso_ll1);
    return 0;
  }

  // Arguments: exactly one, the grammar file.
  if (argc != 2) {
    consola().escribe("Modo de uso: gomix <fichero.GRA>\n");
    return 0;
  }

  // The input, read whole under the text conventions, and the grammar.
  // The text is given back as soon as the grammar is read.
  {
    scan::entrada fichero;
    if (!scan::entrada::abre(argv[1], fichero)) basic::error_fichero(argv[1]);
    g.gram = LeeGram(fichero, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
  }

  if (ll1.tabla || ll1.analiza) {
    const int estado = ejecuta_ll1(ll1);
    if (pasos) imprime_pasos();
    return estado;
  }
  calcula_e_imprime();
  if (pasos) imprime_pasos();
  return 0;
}

}  // namespace gomix
