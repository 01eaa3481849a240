#!/usr/bin/env bash
# Peak resident memory of gomix against the size of its file, on the shapes
# whose memory is largest: a declaration line of N nonterminals with one
# rule line (the run ends with "Fin de fichero inesperado" once the rules
# run out), the same line of N distinct-looking repeats with every rule
# line given, and one rule of N symbols. Each run is a fresh process
# measured by /usr/bin/time -v (Debian package `time`).
#
#   bench/gomix_memoria.sh GOMIX [N]
#
# N is 100000000 unless given (files of about 100 MB). Prints one line per
# shape: the file's size, the peak and their ratio; asserts nothing.
set -euo pipefail
gomix=$(realpath "$1") n=${2:-100000000}
# shellcheck source=bench/comun.sh
. "$(dirname "$0")/comun.sh"
trabaja_aparte
fichero() {  # NAME: the grammar of that shape, about n bytes
  case $1 in
    declarados) printf '%d\na\n' $((n + 1)); repite S "$n"; printf '\nS->a\n' ;;
    reglas) printf '%d\na\n' $((n / 5 + 1)); repite S $((n / 5)); printf '\n'; repite 'S->a\n' $((n / 5)) ;;
    regla_larga) printf '3\na\nS\nS->'; repite a "$n"; printf '\n' ;;
  esac
}
for forma in declarados reglas regla_larga; do
  fichero $forma >g.GRA
  tamano=$(stat -c %s g.GRA)
  /usr/bin/time -v "$gomix" g.GRA >/dev/null 2>tiempo.txt || true  # a grammar that ends early ends with 255
  pico=$(awk '/Maximum resident/ { print $NF }' tiempo.txt)
  awk -v f=$forma -v t="$tamano" -v p="$pico" \
    'BEGIN { printf "%-12s file %8.1f MB  peak %8.1f MB  %5.2f x\n", f, t / 1e6, p * 1024 / 1e6, p * 1024 / t }'
done
