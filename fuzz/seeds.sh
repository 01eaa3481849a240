#!/usr/bin/env bash
# Copies the fixture inputs that suit a fuzz target into a seed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
objetivo=$1 destino=$2
case $objetivo in
  tulvo*) fuentes=(tests/cases/tulvo examples/expresiones.IN) ;;
  minimo*|scan*) fuentes=(tests/cases/minimizar examples/automata.DFA) ;;
  gomix*) fuentes=(tests/cases/gomix examples/gramatica.GRA) ;;
  *) fuentes=(tests/cases examples) ;;
esac
i=0
for f in $(find "${fuentes[@]}" -type f -path '*/in/*' -o -type f -name '*.IN' -o -type f -name '*.DFA' -o -type f -name '*.GRA' 2>/dev/null | sort -u); do
  [ "$(stat -c %s "$f")" -le 65536 ] || continue
  cp "$f" "$destino/seed$i"; i=$((i + 1))
done
[ "$i" -gt 0 ] || printf 'a' >"$destino/seed0"
