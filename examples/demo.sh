#!/usr/bin/env bash
# Builds the programs and runs each on its bundled example, showing
# the output in a UTF-8 terminal (the programs write code page 437, CR LF).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset programas >/dev/null
cmake --build --preset programas >/dev/null
bin=build/programas
muestra() { iconv -f CP437 -t UTF-8 | tr -d '\r'; }

corre() {  # name, then the command line
  local nombre=$1; shift
  echo "== $*"
  if [ ! -x "$bin/$nombre" ]; then echo "($nombre is not built yet)"; return; fi
  set +e
  "$bin/$nombre" "$@" </dev/null | muestra
  local estado=${PIPESTATUS[0]}
  set -e
  echo
  echo "(exit status $estado)"
}

corre tulvo examples/expresiones.IN
salida=$(mktemp --suffix=.DFA)
corre minimizar examples/automata.DFA "$salida"
if [ -s "$salida" ]; then echo "-- minimized automaton:"; muestra <"$salida"; fi
rm -f "$salida"
corre gomix examples/gramatica.GRA

# dibuja writes Graphviz DOT, already UTF-8 with LF line ends.
echo "== dibuja --clases examples/automata.DFA"
if [ -x "$bin/dibuja" ]; then
  set +e
  "$bin/dibuja" --clases examples/automata.DFA </dev/null
  estado=$?
  set -e
  echo "(exit status $estado; to see it: $bin/dibuja --clases examples/automata.DFA | dot -Tsvg > clases.svg)"
else
  echo "(dibuja is not built yet)"
fi
