// gomix LL(1): from the sets to a predictive parser.
//
// Once the nullable nonterminals, FIRST and FOLLOW are known (gomix.h),
// construye_tabla builds the LL(1) table: the prediction set of every
// alternative A -> α is FIRST(α), with FOLLOW(A) when α derives ε, and the
// alternative goes into the cell M[A, a] of every a of its prediction set.
// A cell that receives two alternatives or more is a conflict; each one is
// given its cause when it is one of the usual ones (left recursion, a
// common prefix, a nullable alternative whose FOLLOW meets another's FIRST).
// analiza then parses a word with the table, step by step, and builds its
// derivation tree.
//
// Rows are the live nonterminal positions, columns the live terminal
// positions and, last, the end of the input, written "$". An alternative is
// named by its number among all the alternatives of the live rules, in the
// order of the rows and, within a row, of the file.
//
// Work: the table is built in two sweeps over the rules (one counts the
// entries of every cell, the other fills them), each linear in the size of
// the grammar and of the table. The parse does one step per expansion and
// one per match: linear in the length of the word for an LL(1) grammar.
//
// Glossary: tabla = table, fila = row, columna = column, celda = cell,
// entradas = entries, prediccion = prediction set, conflicto = conflict,
// causa = cause, recursion = recursion, prefijo = prefix, repetida =
// repeated, anulable = nullable, ciclo = cycle, analiza = parse, palabra =
// word, paso = step, pila = stack, accion = action, traza = trace, arbol =
// tree, nodo = node, hoja = leaf, hijo = child, derivacion = derivation,
// veredicto = verdict, aceptada = accepted, rechazada = rejected, opciones =
// options, peticion = request, texto = text, quita = remove, posicion =
// position, mensaje = message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gomix.h"

namespace gomix {

// Why a cell holds more than one alternative.
enum class causa {
  RECURSION_IZQUIERDA,    // una is left-recursive; ciclo names the way back to its nonterminal
  REPETIDA,               // una and otra are the same alternative twice
  PREFIJO_COMUN,          // una and otra begin with the same prefijo symbols, and the cell's terminal begins it
  ANULABLE_Y_SIGUIENTES,  // una derives ε, and the terminal is in FOLLOW of the row and in FIRST(otra)
  DOS_ANULABLES,          // una and otra both derive ε, and the terminal (or $) is in FOLLOW of the row
  PRIMEROS_COMUNES,       // the terminal is in FIRST(una) and in FIRST(otra), for no reason above
};

struct conflicto {
  std::uint32_t fila = 0;     // nonterminal position
  std::uint32_t columna = 0;  // terminal position; the last column is $
  causa motivo = causa::PRIMEROS_COMUNES;
  std::uint32_t una = 0;             // the alternatives that explain it
  std::uint32_t otra = 0;            // (RECURSION_IZQUIERDA: una only)
  std::size_t prefijo = 0;           // PREFIJO_COMUN: symbols in common
  std::vector<std::uint32_t> ciclo;  // RECURSION_IZQUIERDA: una, then the alternative of each
                                     // nonterminal on the way back to the row's one
};

struct tabla_ll1 {
  std::uint32_t num_filas = 0;          // live nonterminals
  std::uint32_t num_columnas = 0;       // live terminals and the end of the input
  std::vector<const regla*> reglas;     // by row: its rule, null when it has none
  std::vector<std::uint32_t> primera;   // by row, and one more: number of its first alternative
  std::vector<std::uint32_t> comienzo;  // by alternative: where it starts in its rule's storage
  std::vector<std::size_t> inicio;      // by cell (fila * num_columnas + columna), and one more:
                                        // where its alternatives start in entradas
  std::vector<std::uint32_t> entradas;  // the alternatives of each cell, ascending
  std::vector<conflicto> conflictos;    // by row, then column

  std::uint32_t num_alternativas() const { return primera.empty() ? 0 : primera.back(); }
  std::size_t celda(std::uint32_t f, std::uint32_t c) const { return std::size_t{f} * num_columnas + c; }
  std::size_t cuantas(std::size_t cel) const { return inicio[cel + 1] - inicio[cel]; }  // alternatives in a cell
  bool es_ll1() const { return conflictos.empty(); }
};

// The number of live terminals, and the characters of row f (its
// nonterminal's) and of column c (a terminal's, or '$' for the end of the
// input).
inline std::uint32_t num_terminales() { return static_cast<std::uint32_t>(g.terminales_vivos.size()); }
inline char letra_fila(std::uint32_t f) { return g.alfabeto[g.num_term + g.no_terminales_vivos[f]]; }
inline char letra_columna(std::uint32_t c) {
  return c == num_terminales() ? '$' : g.alfabeto[static_cast<std::uint32_t>(g.terminales_vivos[c])];
}

// The row of alternative a, and its symbols with their terminator.
std::uint32_t fila_de(const tabla_ll1& t, std::uint32_t a);
alternativa alternativa_de(const tabla_ll1& t, std::uint32_t a);

// The four phases of the sets without the report: inicializar,
// busca_anulables, busca_primeros, busca_siguientes.
void calcula();

// The table and its conflicts from the sets in g (calcula must have run).
// Ends through basic::memory_error when memory runs out, or when a rule
// holds more than 2^32 - 1 alternatives or bytes.
tabla_ll1 construye_tabla();

// Texts of the table, in code page 437 with '\n' line ends, as --tabla
// writes them one after the other (informe_ll1 is all four).
std::string texto_predicciones(const tabla_ll1& t);  // "Predicción(A -> α) = { a $ }" per alternative
std::string texto_tabla(const tabla_ll1& t);         // the table, or its non-empty cells when too wide
std::string texto_conflictos(const tabla_ll1& t);    // each conflict, its alternatives and its cause
std::string texto_veredicto(const tabla_ll1& t);     // "La gramática es LL(1)." or not, with the count
std::string informe_ll1(const tabla_ll1& t);

// "A -> α" (with ε for the empty alternative), symbols separated by blanks.
std::string texto_alternativa(const tabla_ll1& t, std::uint32_t a);

// The result of parsing a word.
enum class resultado {
  ACEPTADA,     // the word belongs to the language
  RECHAZADA,    // the parse met an error
  NO_TERMINAL,  // the word holds a character that is no terminal of the grammar
  NO_LL1,       // the table has conflicts: nothing was parsed
};

struct paso {
  std::string pila;     // the stack, top first, "$" last
  std::string entrada;  // the rest of the input, "$" last
  std::string accion;   // "expandir E -> T X", "emparejar i", "aceptar" or "error"
};

// A node of the derivation tree. The children of a node are consecutive,
// in the order of its alternative; an empty alternative has one ε leaf.
struct nodo_derivacion {
  char letra = 0;                 // the symbol's character; ε (0xEE) for the leaf of ε
  bool hoja = false;              // a terminal or ε
  std::uint32_t primer_hijo = 0;  // index of the first child
  std::uint32_t num_hijos = 0;    // 0 for a leaf, and for a nonterminal never expanded
};

struct analisis {
  resultado veredicto = resultado::RECHAZADA;
  std::size_t posicion = 0;            // of the error: 1 + its offset in the word as written
  std::string mensaje;                 // the error, "" when accepted
  std::uint64_t num_pasos = 0;         // steps made, the last one included
  std::size_t pila_maxima = 0;         // most entries the stack held, $ included
  std::vector<paso> pasos;             // every step, when asked for
  std::vector<nodo_derivacion> arbol;  // when asked for and accepted: node 0 is the root
};

// Parses `palabra` (code page 437; blanks, tabs, line ends and ε are
// skipped) with the table; `con_pasos` records every step, `con_arbol` the
// derivation tree. On a table with conflicts, parses nothing (NO_LL1).
analisis analiza(const tabla_ll1& t, std::string_view palabra, bool con_pasos, bool con_arbol);

// The word's symbols as the parse reads them (what it skips left out), or
// "ε" when there are none.
std::string palabra_visible(std::string_view palabra);

// As analiza, handing every step to al_paso (when it is set) as it is
// made instead of keeping it.
analisis analiza_paso_a_paso(const tabla_ll1& t, std::string_view palabra, bool con_arbol,
                             const std::function<void(paso&&)>& al_paso);

// The trace of the steps as a table with a header, its columns aligned.
std::string texto_traza(const analisis& a);

// What --analiza writes after the trace: the error and the verdict.
std::string texto_resultado(const tabla_ll1& t, const analisis& a);

// The exit status of a parse: 0 accepted, 1 rejected, 2 not LL(1), 3 a
// character that is no terminal.
int estado_de(resultado r);

// The LL(1) options of the command line.
struct peticion_ll1 {
  bool tabla = false;                     // --tabla
  bool analiza = false;                   // --analiza or --analiza-fichero
  bool traza = true;                      // not --sin-traza
  std::string palabra;                    // --analiza's word (as given)
  const char* fichero_palabra = nullptr;  // --analiza-fichero's file
};

// Takes the LL(1) options out of argv, wherever they stand (argc and argv
// are compacted, the program's name kept). False when one is malformed: an option without its
// argument, two words, --sin-traza without a word.
bool quita_opciones_ll1(int& argc, char** argv, peticion_ll1& p);

// The usage line that names the LL(1) options.
extern const std::string_view uso_ll1;

// After the reader: the sets (with their report when p.tabla), the table,
// and the parse. Returns the exit status.
int ejecuta_ll1(const peticion_ll1& p);

}  // namespace gomix
