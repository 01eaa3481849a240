#!/usr/bin/env bash
# Times minimizar beside the established minimizers of the Debian packages
# libfst-tools (fstcompile | fstminimize | fstprint) and foma, on the same
# automata written by minimo_bench --genera. Each job reads a text
# automaton, minimizes it and writes text; the three jobs run in turn, R
# times, and for each the median of the whole-process wall seconds and of
# the peak memory is printed, with minimizar's time over the fastest
# peer's that finished: the ratio of the medians, then the median and the
# worst of the ratios of the runs made in the same turn. A job that fails
# is shown with its exit status.
# Each job writes a file that does not exist yet: its output of the run
# before is removed before the clock starts, as freeing that file's blocks
# belongs to neither run (minimizar's own benchmark times its write over
# an existing output apart).
#
#   bash bench/pares.sh [--estados N] [--repeticiones R] [--carpeta DIR] [--build DIR] [FAMILY...]
#
# FAMILY is random2, random26, chain2, chain26 or redundant2 (all five
# when none is named). It needs the bench build (cmake --preset bench &&
# cmake --build --preset bench, in build/bench unless --build names
# another), GNU time as /usr/bin/time, and the two
# packages (apt-get install foma libfst-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
estados=1000000 repeticiones=5 carpeta=build/pares build=build/bench
# shellcheck source=bench/comun.sh
. bench/comun.sh
lee_opciones "$@"
[ ${#familias[@]} -gt 0 ] || familias=(random2 random26 chain2 chain26 redundant2)
banco=$build/bench/minimo_bench minimizar=$build/minimizar
for falta in "$banco" "$minimizar" /usr/bin/time fstcompile fstminimize fstprint foma; do
  command -v "$falta" >/dev/null || { echo "missing: $falta" >&2; exit 2; }
done
mkdir -p "$carpeta"

# mide NAME OUTPUT COMMAND...: one run, once OUTPUT is removed; appends
# "seconds peak-KB status" to $carpeta/NAME.tiempos (the seconds to the
# millisecond, from the clock).
mide() {
  local nombre=$1; shift
  rm -f "$1"; shift
  local estado=0 antes despues
  antes=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$carpeta/medida" "$@" >/dev/null 2>"$carpeta/$nombre.err" || estado=$?
  despues=$(date +%s.%N)
  echo "$(awk -v a="$antes" -v d="$despues" 'BEGIN { printf "%.3f", d - a }') $(tail -n 1 "$carpeta/medida") $estado" \
    >>"$carpeta/$nombre.tiempos"
}

# calcula EXPRESSION: its value by awk.
calcula() { awk "BEGIN { printf \"%.3f\", $1 }"; }

printf '%-11s %8s %13s %13s %13s %8s %8s %8s\n' family states minimizar fst foma ratio paired worst
for f in "${familias[@]}"; do
  "$banco" --genera --estados "$estados" --familia "$f" --carpeta "$carpeta" >/dev/null
  base=$carpeta/$f
  rm -f "$carpeta"/*.tiempos
  for ((i = 0; i < repeticiones; i++)); do
    mide minimizar "$base.min.DFA" "$minimizar" "$base.DFA" "$base.min.DFA"
    mide fst "$base.min.att" sh -c "fstcompile --acceptor '$base.att' | fstminimize | fstprint >'$base.min.att'"
    mide foma "$base.min.4.att" foma -q -e "read att $base.4.att" -e 'minimize net' -e "write att $base.min.4.att" -e quit
  done
  linea=$(printf '%-11s %8s' "$f" "$estados")
  mejor='' propio='' par=''
  for job in minimizar fst foma; do
    # shellcheck disable=SC2207
    segundos=($(awk '$3 == 0 { print $1 }' "$carpeta/$job.tiempos"))
    if [ ${#segundos[@]} -eq 0 ]; then
      linea+=$(printf ' %13s' "fails($(awk '{ print $3 }' "$carpeta/$job.tiempos" | sort -u | tr '\n' ' ' | sed 's/ $//'))")
      continue
    fi
    s=$(mediana "${segundos[@]}")
    # shellcheck disable=SC2207
    picos=($(awk '$3 == 0 { print $2 }' "$carpeta/$job.tiempos"))
    linea+=$(printf ' %6.3fs/%4.0fM' "$s" "$(calcula "$(mediana "${picos[@]}") / 1024")")
    if [ $job = minimizar ]; then propio=$s
    elif [ -z "$mejor" ] || [ "$(calcula "$s < $mejor")" = 1.000 ]; then mejor=$s par=$job; fi
  done
  if [ -n "$mejor" ] && [ -n "$propio" ]; then
    linea+=$(printf ' %8.3f' "$(calcula "$propio / $mejor")")
    # The ratios of the runs of one turn, where both finished.
    # shellcheck disable=SC2207
    cocientes=($(paste -d ' ' "$carpeta/minimizar.tiempos" "$carpeta/$par.tiempos" |
      awk '$3 == 0 && $6 == 0 { printf "%.3f\n", $1 / $4 }'))
    peor=$(printf '%s\n' "${cocientes[@]}" | sort -g | tail -n 1)
    linea+=$(printf ' %8.3f %8.3f' "$(mediana "${cocientes[@]}")" "$peor")
  fi
  echo "$linea"
  rm -f "$base".*DFA "$base".*att
done
