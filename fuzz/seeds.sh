#!/usr/bin/env bash
# Copies the fixture inputs that suit a fuzz target into a seed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
objetivo=$1 destino=$2
case $objetivo in
  tulvo*) fuentes=(tests/cases/tulvo examples/expresiones.IN) ;;
  minimo*|scan*) fuentes=(tests/cases/minimizar examples/automata.DFA) ;;
  gomix*) fuentes=(tests/cases/gomix examples/gramatica.GRA) ;;
  construye*) fuentes=(tests/cases/construye tests/cases/tulvo examples) ;;
  compara*) fuentes=(tests/cases/compara examples) ;;
  *) fuentes=(tests/cases examples) ;;
esac
i=0
for f in $(find "${fuentes[@]}" -type f -path '*/in/*' -o -type f -name '*.IN' -o -type f -name '*.DFA' -o -type f -name '*.GRA' 2>/dev/null | sort -u); do
  [ "$(stat -c %s "$f")" -le 65536 ] || continue
  cp "$f" "$destino/seed$i"; i=$((i + 1))
done
# Targets that read two texts split at a NUL byte: two sides, the files of
# each case of compara; a grammar and a word, each case that parses one
# (the word after --analiza or --derivacion, the grammar last).
case $objetivo in
  compara*)
    for caso in tests/cases/compara/*/in; do
      lados=("$caso"/*)
      [ "${#lados[@]}" -eq 2 ] || continue
      { cat "${lados[0]}"; printf '\0'; cat "${lados[1]}"; } >"$destino/seed$i"; i=$((i + 1))
    done ;;
  gomix_ll1*|dibuja*)
    for args in $(grep -lE -e '^--(analiza|derivacion)$' tests/cases/gomix/*/args tests/cases/dibuja/*/args); do
      palabra=$(sed -n '/^--\(analiza\|derivacion\)$/{n;p;q}' "$args")
      nombre=$(tail -n 1 "$args")
      gramatica=$(dirname "$args")/in/$nombre
      [ -f "$gramatica" ] || gramatica=examples/$nombre
      [ -f "$gramatica" ] || continue
      { cat "$gramatica"; printf '\0%s' "$palabra"; } >"$destino/seed$i"; i=$((i + 1))
    done ;;
esac
[ "$i" -gt 0 ] || printf 'a' >"$destino/seed0"
