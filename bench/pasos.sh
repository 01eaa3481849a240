#!/usr/bin/env bash
# Times the step-by-step traces on large inputs and measures their size:
# minimizar --pasos on automata written by minimo_bench --genera (by
# default random2, N states over 2 symbols, and chain2, whose refinement
# needs a pass per state), beside minimizar without the option; and
# gomix --pasos on grammar files named on the command line (those of
# gomix_bench --conserva, for instance), beside gomix alone. For each it
# prints the median wall seconds of R runs with and without the trace, and
# the trace's bytes and lines. It asserts nothing;
# the output files with and without the trace are compared, and a
# difference is reported.
#
#   bash bench/pasos.sh [--estados N] [--repeticiones R] [--carpeta DIR]
#                       [--build DIR] [FAMILY | FILE.GRA ...]
#
# FAMILY is a minimo_bench family (random2, chain2, ...) or a .GRA file.
# It needs the bench build (cmake --preset bench && cmake --build --preset
# bench).
set -euo pipefail
cd "$(dirname "$0")/.."
estados=100000 repeticiones=3 carpeta=build/pasos build=build/bench
# shellcheck source=bench/comun.sh
. bench/comun.sh
lee_opciones "$@"
[ ${#familias[@]} -gt 0 ] || familias=(random2 chain2)
mkdir -p "$carpeta"

# segundos COMMAND...: runs it with standard output into $carpeta/salida
# and prints its wall seconds.
segundos() {
  local antes despues
  antes=$(date +%s.%N)
  "$@" >"$carpeta/salida"
  despues=$(date +%s.%N)
  awk -v a="$antes" -v d="$despues" 'BEGIN { printf "%.3f", d - a }'
}

printf '%-20s %10s %10s %14s %10s\n' input plain-s trace-s trace-bytes lines
for f in "${familias[@]}"; do
  sin=() con=()
  if [[ $f == *.GRA ]]; then
    for ((i = 0; i < repeticiones; i++)); do
      sin+=("$(segundos "$build/gomix" "$f")")
      con+=("$(segundos "$build/gomix" --pasos "$f")")
    done
    nombre="$(basename "$f") ($(du -h "$f" | cut -f1))"
  else
    "$build/bench/minimo_bench" --genera --estados "$estados" --familia "$f" --carpeta "$carpeta" >/dev/null
    base=$carpeta/$f
    for ((i = 0; i < repeticiones; i++)); do
      sin+=("$(segundos "$build/minimizar" "$base.DFA" "$base.min.DFA")")
      con+=("$(segundos "$build/minimizar" --pasos "$base.DFA" "$base.pasos.DFA")")
    done
    cmp -s "$base.min.DFA" "$base.pasos.DFA" || echo "$f: the output with --pasos differs" >&2
    nombre="$f ($estados)"
  fi
  printf '%-20s %10s %10s %14s %10s\n' "$nombre" "$(mediana "${sin[@]}")" "$(mediana "${con[@]}")" \
    "$(wc -c <"$carpeta/salida")" "$(wc -l <"$carpeta/salida")"
done
