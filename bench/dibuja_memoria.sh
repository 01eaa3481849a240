#!/usr/bin/env bash
# Peak resident memory of `dibuja --arbol`, in bytes per byte of input, on
# files of one long word of every shape (concatenation, alternation,
# stars, nesting, an error at the end) and on a file of many short words,
# beside the size of the drawing it writes (thrown away as it comes). Each
# run is a fresh process measured by /usr/bin/time -v (Debian package
# `time`).
#
#   bench/dibuja_memoria.sh DIBUJA [CHARACTERS] [SECONDS]
#
# CHARACTERS is the size of each file (100000000 unless given); a run is
# stopped after SECONDS (600 unless given). Prints one line per shape;
# asserts nothing.
set -euo pipefail
dibuja=$(realpath "$1") n=${2:-100000000} tope=${3:-600}
# shellcheck source=bench/comun.sh
. "$(dirname "$0")/comun.sh"
trabaja_aparte
texto() {  # NAME: the file of that shape, about n characters
  case $1 in
    concatenacion) repite ab $((n / 2)) ;;
    alternativa) repite 'a|' $((n / 2)); printf a ;;
    estrellas) printf a; repite '*' "$n" ;;
    anidada) repite '(' $((n / 2)); printf a; repite ')' $((n / 2)) ;;
    anidada_izquierda) repite '(' $((n / 3)); printf a; repite 'b)' $((n / 3)) ;;
    error_al_final) repite ab $((n / 2)); printf 1 ;;
    palabras_cortas) repite 'ab|c* ' $((n / 6)) ;;
  esac
}
printf '%-18s %12s %12s %10s %8s %s\n' shape bytes "drawing MB" "peak MiB" bytes/B status
for forma in concatenacion alternativa estrellas anidada anidada_izquierda error_al_final palabras_cortas; do
  { texto $forma; printf '\r\n'; } >entrada.IN
  bytes=$(stat -c %s entrada.IN)
  estado=0
  /usr/bin/time -v timeout "$tope" "$dibuja" --arbol entrada.IN 2>tiempo.txt | wc -c >dibujo.txt || estado=$?
  pico=$(awk '/Maximum resident/ { print $NF }' tiempo.txt)
  printf '%-18s %12d %12.1f %10.1f %8.2f %s\n' $forma "$bytes" "$(echo "$(cat dibujo.txt) / 1000000" | bc -l)" \
    "$(echo "$pico / 1024" | bc -l)" "$(echo "$pico * 1024 / $bytes" | bc -l)" "$estado"
done
