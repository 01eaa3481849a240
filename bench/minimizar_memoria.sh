#!/usr/bin/env bash
# Peak resident memory of minimizar on padded files, each beside the same
# automaton without its padding, against the bound that minimizar keeps on
# every path: at most the unpadded file's peak plus the padded file's own
# size. Each padded file is read directly on two processors and on one, and
# through a pipe on two; each run is a fresh process measured by
# /usr/bin/time -v (Debian package `time`).
#
#   bench/minimizar_memoria.sh MINIMIZAR [STATES]
#
# STATES is the size of the random automata over two symbols (1000000
# unless given); the padded files are about 100 MB or more at the default
# size. The last column gives minimizar's exit status under an address
# space of twice the padded file's size, read directly and from a pipe (0
# or 253 as without a limit, or 255 when memory ran out). The shapes:
#   repartido   a run of 300 blank lines after every state line
#   seguido     all of them in one run in the middle
#   denso       a dense start (one line of 8192 transitions, then 5000
#               lines without transitions), then a run after every line
#   blancos     60 blanks between the fields (STATES / 3 states)
#   ceros       a target written with 10^8 leading zeros
#   ctrl_z      100 MB of "9 " after a Ctrl-Z
#   anunciados  2 * 10^9 announced states, then 100 MB of line ends (an
#               error: the unpadded file is the header alone)
# Prints one line per shape; asserts nothing.
set -euo pipefail
minimizar=$(realpath "$1") n=${2:-1000000}
# shellcheck source=bench/comun.sh
. "$(dirname "$0")/comun.sh"
trabaja_aparte
aleatorio() {  # STATES SEPARATOR: a random automaton, fields apart by SEPARATOR
  awk -v n="$1" -v sep="$2" 'BEGIN { srand(1); printf "%d\n0\n", n
    for (i = 0; i < n; i++)
      printf "%d%s%d%s2%sa%s%d%sb%s%d\n", i, sep, i % 2, sep, sep, sep, int(rand() * n), sep, sep, int(rand() * n) }'
}
genera() {  # SHAPE: the padded automaton of that shape
  case $1 in
    blancos) aleatorio $((n / 3)) "$(printf '%60s' '')" ;;
    ceros) printf '2\n0\n0 0 1 a '; head -c 100000000 /dev/zero | tr '\0' 0; printf '1\n1 1 0\n' ;;
    ctrl_z) printf '2\n0\n0 0 1 a 1\n1 1 0\n\032'; (yes 9 || true) | head -c 100000000 | tr '\n' ' ' ;;
    anunciados) printf '2000000000 0\n'; head -c 100000000 /dev/zero | tr '\0' '\n' ;;
    *) awk -v forma="$1" -v n="$n" 'BEGIN {
         srand(1)
         for (j = 0; j < 300; j++) blanco = blanco "\n"
         printf "%d\r\n0\r\n", n
         i = 0
         if (forma == "denso") {
           printf "0 0 8192"; for (j = 0; j < 8192; j++) printf " a %d", j % n; printf "\r\n"
           for (i = 1; i < 5000 && i < n; i++) printf "%d 1 0\r\n", i
         }
         for (; i < n; i++) {
           printf "%d %d 2 a %d b %d\r\n", i, i % 2, int(rand() * n), int(rand() * n)
           if (forma != "seguido") printf "%s", blanco
           else if (i == int(n / 2)) for (j = 0; j < n; j++) printf "%s", blanco
         }
       }' ;;
  esac
}
compacto() {  # SHAPE: the same automaton without its padding, from the padded file on stdin
  case $1 in
    blancos) aleatorio $((n / 3)) ' ' ;;
    ceros | ctrl_z) printf '2\n0\n0 0 1 a 1\n1 1 0\n' ;;
    anunciados) printf '2000000000 0\n' ;;
    *) tr -s '\n' ;;
  esac
}
pico() {  # CPUS FILE [pipe]: peak resident KiB of minimizar on FILE, read directly or through a pipe
  if [ "${3:-}" = pipe ]; then
    cat "$2" | taskset -c "$1" /usr/bin/time -v "$minimizar" /dev/stdin salida.DFA 2>tiempo.txt >/dev/null || true
  else
    taskset -c "$1" /usr/bin/time -v "$minimizar" "$2" salida.DFA 2>tiempo.txt >/dev/null || true
  fi
  awk '/Maximum resident/ { print $NF }' tiempo.txt
}
mib() { echo "$1 / 1024" | bc -l; }
printf '%-10s %8s %9s %9s %9s %9s %9s  %s\n' shape "file MiB" unpadded "2 cores" "1 core" pipe bound "in 2x, piped"
for forma in repartido seguido denso blancos ceros ctrl_z anunciados; do
  genera $forma >relleno.DFA
  compacto $forma <relleno.DFA >compacto.DFA
  bytes=$(stat -c %s relleno.DFA)
  sin=$(pico 0,1 compacto.DFA) dos=$(pico 0,1 relleno.DFA) uno=$(pico 0 relleno.DFA)
  tubo=$(pico 0,1 relleno.DFA pipe)
  cota=$((sin + bytes / 1024))
  doble=$( (ulimit -v $((2 * bytes / 1024)); "$minimizar" relleno.DFA salida.DFA >/dev/null 2>&1) && echo 0 || echo $?)
  doble_tubo=$( (ulimit -v $((2 * bytes / 1024)); cat relleno.DFA | "$minimizar" /dev/stdin salida.DFA >/dev/null 2>&1) &&
    echo 0 || echo $?)
  printf '%-10s %8.1f %9.1f %9.1f %9.1f %9.1f %9.1f  %s, %s\n' $forma "$(echo "$bytes / 1048576" | bc -l)" \
    "$(mib "$sin")" "$(mib "$dos")" "$(mib "$uno")" "$(mib "$tubo")" "$(mib $cota)" "$doble" "$doble_tubo"
done
