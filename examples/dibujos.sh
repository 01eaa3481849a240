#!/usr/bin/env bash
# Draws the examples with dibuja and renders each drawing with Graphviz:
# for every automaton X.DFA, dibujos/X.dot and dibujos/X.clases.dot (its
# classes of equivalent states); for every file of expressions X.IN,
# dibujos/X.arboles.dot, X.thompson.dot and X.subconjuntos.dot (its
# automata by Thompson's construction and by subsets); for every word
# X.palabra, dibujos/X.derivacion.dot (its derivation tree by the LL(1)
# parse of the grammar X.GRA); for termina_en_ab.DFA, the partition after
# each pass of its refinement, dibujos/termina_en_ab.pasadaK.dot, from the
# initial one (K = 0) to the last; and beside each .dot its .svg (dot -Tsvg).
# Run it again after changing an example or the drawings.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset programas >/dev/null
cmake --build --preset programas >/dev/null
dibuja=build/programas/dibuja
destino=examples/dibujos
mkdir -p "$destino"
rm -f "$destino"/*.dot "$destino"/*.svg

for f in examples/*.DFA; do
  nombre=$(basename "$f" .DFA)
  "$dibuja" "$f" >"$destino/$nombre.dot"
  "$dibuja" --clases "$f" >"$destino/$nombre.clases.dot"
done
for f in examples/*.IN; do
  nombre=$(basename "$f" .IN)
  "$dibuja" --arbol "$f" >"$destino/$nombre.arboles.dot"
  "$dibuja" --thompson "$f" >"$destino/$nombre.thompson.dot"
  "$dibuja" --subconjuntos "$f" >"$destino/$nombre.subconjuntos.dot"
done
for f in examples/*.palabra; do
  nombre=$(basename "$f" .palabra)
  "$dibuja" --derivacion "$(tr -d '\r\n' <"$f")" "examples/$nombre.GRA" >"$destino/$nombre.derivacion.dot"
done
# The passes, up to the last one, which draws the classes.
for k in $(seq 0 20); do
  "$dibuja" --pasada "$k" examples/termina_en_ab.DFA >"$destino/termina_en_ab.pasada$k.dot"
  cmp -s "$destino/termina_en_ab.pasada$k.dot" "$destino/termina_en_ab.clases.dot" && break
done
for f in "$destino"/*.dot; do
  dot -Tsvg "$f" -o "${f%.dot}.svg"
done
ls "$destino"
