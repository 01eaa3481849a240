#!/usr/bin/env bash
# Peak resident memory of tulvo, in bytes per character of one long word,
# on every shape of word: concatenation, alternation, stars, nesting, and
# each with an error at its end. Each run is a fresh process measured by
# /usr/bin/time -v (Debian package `time`).
#
#   bench/tulvo_memoria.sh TULVO [CHARACTERS] [SECONDS]
#
# CHARACTERS is the length of each word (100000000 unless given). The
# printout of a long chain grows with the square of its length, so a run is
# stopped after SECONDS (40 unless given): its peak comes before the first
# line of the tree, once the analysis is done and the printer's stack laid
# out. Prints one line per shape; asserts nothing.
set -euo pipefail
tulvo=$(realpath "$1") n=${2:-100000000} tope=${3:-40}
# shellcheck source=bench/comun.sh
. "$(dirname "$0")/comun.sh"
trabaja_aparte
palabra() {  # NAME: the word of that shape, about n characters
  case $1 in
    concatenacion) repite ab $((n / 2)) ;;
    concatenacion_error) repite ab $((n / 2)); printf 1 ;;
    alternativa) repite 'a|' $((n / 2)); printf a ;;
    alternativa_error) repite 'a|' $((n / 2)) ;;
    estrellas) printf a; repite '*' "$n" ;;
    anidada) repite '(' $((n / 2)); printf a; repite ')' $((n / 2)) ;;
    anidada_error) repite '(' "$n" ;;
    anidada_alternativa) repite '(a|' $((n / 3)); printf a; repite ')' $((n / 3)) ;;
    mezcla_error) repite '(ab*' $((n / 4)) ;;
  esac
}
printf '%-22s %12s %10s %8s\n' shape characters "peak KiB" bytes/ch
for forma in concatenacion concatenacion_error alternativa alternativa_error estrellas anidada anidada_error \
  anidada_alternativa mezcla_error; do
  { palabra $forma; printf '\r\n'; } >palabra.IN
  largo=$(($(stat -c %s palabra.IN) - 2))
  /usr/bin/time -v timeout "$tope" "$tulvo" palabra.IN </dev/null >/dev/null 2>tiempo.txt || true
  pico=$(awk '/Maximum resident/ { print $NF }' tiempo.txt)
  printf '%-22s %12d %10d %8.2f\n' $forma "$largo" "$pico" "$(echo "$pico * 1024 / $largo" | bc -l)"
done
