#!/usr/bin/env bash
# Builds the programs and runs each on the examples of this folder; where
# the folder was installed with the programs (/usr/share/doc/analisis-lexico/
# examples), runs the installed ones.
# The programs write in the terminal's own encoding: UTF-8 with LF in a
# UTF-8 terminal, code page 437 with CR LF through a pipe (set
# ANALISIS_CONSOLA=utf8 or cp437 to choose).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f CMakeLists.txt ]; then
  cmake --preset programas >/dev/null
  cmake --build --preset programas >/dev/null
  bin=build/programas/
else
  bin=  # installed: the programs on PATH
fi
ejemplos=examples

corre() {  # name, then the command line
  local nombre=$1; shift
  echo "== $nombre $*"
  set +e
  "$bin$nombre" "$@" </dev/null
  local estado=$?
  set -e
  echo
  echo "(exit status $estado)"
}

# Regular expressions: textbook cases, then one of each kind of error.
for f in expresiones libro errores; do corre tulvo "$ejemplos/$f.IN"; done

# Automata: each minimized into a temporary file, shown when its symbols
# are ASCII or UTF-8 (the file keeps the encoding of its input).
salida=$(mktemp --suffix=.DFA)
trap 'rm -f "$salida"' EXIT
for f in automata termina_en_ab inalcanzable parcial acentos_utf8 acentos_cp437; do
  rm -f "$salida"
  corre minimizar "$ejemplos/$f.DFA" "$salida"
  if [ -s "$salida" ] && [ "$f" != acentos_cp437 ]; then
    echo "-- minimized automaton:"
    tr -d '\r' <"$salida"
  fi
done

# Grammars: FIRST and FOLLOW sets.
for f in gramatica expresiones_utf8 si_entonces recursiva_izquierda anulables; do
  corre gomix "$ejemplos/$f.GRA"
done

# Pictures: Graphviz DOT (UTF-8 with LF whatever the terminal) of an
# automaton's classes of equivalent states; pipe it into `dot -Tsvg` to see it.
corre dibuja --clases "$ejemplos/termina_en_ab.DFA"

# The pipeline: an expression, its Thompson automaton and subset table
# (construye), the minimal automaton (minimizar), and the picture of the
# subset automaton's states grouped into the classes minimizar merges.
# Then the expression against its minimal automaton, against another
# expression (the shortest word that tells them apart), and one word.
subconjuntos=$(mktemp --suffix=.DFA)
minimo=$(mktemp --suffix=.DFA)
trap 'rm -f "$salida" "$subconjuntos" "$minimo"' EXIT
corre construye "$ejemplos/libro_abb.IN" "$subconjuntos"
echo "-- subset automaton:"
tr -d '\r' <"$subconjuntos"
corre minimizar "$subconjuntos" "$minimo"
echo "-- minimal automaton:"
tr -d '\r' <"$minimo"
corre dibuja --clases "$subconjuntos"
corre compara "$ejemplos/libro_abb.IN" "$minimo"
corre compara "$ejemplos/libro_abb.IN" "$ejemplos/termina_en_ab.IN"
corre compara --palabra abab "$ejemplos/libro_abb.IN"
