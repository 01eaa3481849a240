// gomix: the report of the sets and the program's phases under main.
#include "gomix.h"

#include "ll1.h"
#include "pasos.h"

#include <string_view>

namespace gomix {

using basic::consola;
using sets::cnjper;

namespace {

// The character of the live terminal at position t.
char letra_terminal(std::uint32_t t) { return g.alfabeto[static_cast<std::uint32_t>(g.terminales_vivos[t])]; }

}  // namespace

// Elements follow the terminal order; a repeat that is not live has empty sets.
void imprimir() {
  basic::salida& s = consola();
  const auto num_t = static_cast<std::uint32_t>(g.terminales_vivos.size());
  std::string registro;  // one record, "\nFirst(%c) = { " ... "}" "\t\tFollow(%c) = { " ... "}", written at once
  std::uint32_t k = 0;   // position of the next live nonterminal
  for (std::uint32_t nt = 0; nt < g.num_no_term; ++nt) {
    const char letra = g.alfabeto[g.num_term + nt];
    const bool vivo = k < g.no_terminales_vivos.size() && g.no_terminales_vivos[k] == nt;
    ((registro = "\nFirst(") += letra) += ") = { ";
    if (vivo) {
      for (std::uint32_t t = 0; t < num_t; ++t)
        if (cnjper(*g.primeros[k], t) == 1) (registro += letra_terminal(t)) += ' ';
      if (cnjper(*g.anulables, k) == 1) registro += "\xEE ";
    }
    ((registro += "}\t\tFollow(") += letra) += ") = { ";
    if (vivo) {
      for (std::uint32_t t = 0; t <= num_t; ++t)
        if (cnjper(*g.siguientes[k], t) == 1) (registro += t == num_t ? '$' : letra_terminal(t)) += ' ';
      ++k;
    }
    registro += '}';
    s.escribe(registro);
  }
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
