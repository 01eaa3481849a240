#!/usr/bin/env bash
# minimizar on one very large automaton: random2 of 10^8 states unless
# --estados says otherwise, a .DFA of 3.2 GB written in DIR (/tmp/minimo_grande
# unless --carpeta says otherwise). minimo_bench --grande first checks the
# refinement against the literal passes on small automata of the same
# generator, then writes the file. The program then runs once on the
# processors this script may use, timed as a whole process with its peak
# memory, and again on one processor only, where it takes no second thread
# and so does every sweep in one order; the two results must be the same
# bytes. It prints the time, the time and peak per state, and the states
# of the result, and removes the files.
#
#   bash bench/grande.sh [--estados N] [--carpeta DIR] [--build DIR]
#
# It needs the bench build (cmake --preset bench && cmake --build --preset
# bench, in build/bench unless --build names another), GNU time as /usr/bin/time, and room for the file and two results
# (about 10 GB at 10^8 states) and about 95 bytes of memory a state.
set -euo pipefail
cd "$(dirname "$0")/.."
estados=100000000 carpeta=/tmp/minimo_grande build=build/bench
while [ $# -gt 0 ]; do
  case $1 in
    --estados) estados=$2; shift 2 ;;
    --carpeta) carpeta=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
banco=$build/bench/minimo_bench minimizar=$build/minimizar
for falta in "$banco" "$minimizar" /usr/bin/time taskset; do
  command -v "$falta" >/dev/null || { echo "missing: $falta" >&2; exit 2; }
done
mkdir -p "$carpeta"
entrada=$carpeta/random2.DFA
trap 'rm -f "$entrada" "$carpeta"/uno.DFA "$carpeta"/dos.DFA "$carpeta"/medida' EXIT
"$banco" --grande --estados "$estados" --carpeta "$carpeta" --familia random2 >/dev/null

# The first processor this script may run on, for the second run.
uno=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')

# corre OUTPUT COMMAND...: runs it, prints "seconds peak-KB".
corre() {
  local salida=$1; shift
  rm -f "$salida"
  /usr/bin/time -f '%e %M' -o "$carpeta/medida" "$@" "$entrada" "$salida"
  tail -n 1 "$carpeta/medida"
}
read -r segundos pico < <(corre "$carpeta/uno.DFA" "$minimizar")
read -r segundos_uno _ < <(corre "$carpeta/dos.DFA" taskset -c "$uno" "$minimizar")
bytes=$(stat -c %s "$entrada")
resultado=$(head -n 1 "$carpeta/uno.DFA" | tr -d '\r')
iguales=no
cmp -s "$carpeta/uno.DFA" "$carpeta/dos.DFA" && iguales=yes
awk -v n="$estados" -v b="$bytes" -v s="$segundos" -v s1="$segundos_uno" -v p="$pico" -v r="$resultado" -v i="$iguales" 'BEGIN {
  printf "random2: %d states, %.2f GB; whole job %.2f s (%.0f ns a state), peak %.0f MiB (%.1f bytes a state)\n", n, b / 1e9, s, s * 1e9 / n, p / 1024, p * 1024 / n
  printf "result: %s states; on one processor %.2f s, the same bytes: %s\n", r, s1, i
}'
[ "$iguales" = yes ]
