#!/usr/bin/env bash
# Peak resident memory of minimizar on files padded with blank lines, each
# beside the same lines without the blank lines, and whether the padded
# file passes with an address space of twice its size. Each run is a fresh
# process measured by /usr/bin/time -v (Debian package `time`).
#
#   bench/minimizar_memoria.sh MINIMIZAR [STATES]
#
# STATES is the size of each automaton (1000000 unless given), random over
# two symbols; the padded files hold about 300 bytes of blank lines per
# state (over 300 MB at the default size), in three shapes:
#   repartido   a run of 300 blank lines after every state line
#   seguido     all of them in one run in the middle
#   denso       a dense start (one line of 8192 transitions, then 5000
#               lines without transitions), then a run after every line
# Prints one line per shape; asserts nothing.
set -euo pipefail
minimizar=$(realpath "$1") n=${2:-1000000}
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
cd "$trabajo"
genera() {  # SHAPE: the padded automaton of that shape
  awk -v forma="$1" -v n="$n" 'BEGIN {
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
  }'
}
pico() {  # peak resident KiB of minimizar on file $1
  /usr/bin/time -v "$minimizar" "$1" salida.DFA 2>tiempo.txt >/dev/null || true
  awk '/Maximum resident/ { print $NF }' tiempo.txt
}
printf '%-10s %10s %12s %12s %12s  %s\n' shape "file MB" "peak MiB" "unpadded" "above it" "twice its size"
for forma in repartido seguido denso; do
  genera $forma >relleno.DFA
  tr -s '\n' <relleno.DFA >compacto.DFA
  bytes=$(stat -c %s relleno.DFA)
  con=$(pico relleno.DFA) sin=$(pico compacto.DFA)
  if (ulimit -v $((2 * bytes / 1024)); "$minimizar" relleno.DFA salida.DFA) >/dev/null 2>&1; then
    doble=passes
  else
    doble=refused
  fi
  printf '%-10s %10.1f %12.1f %12.1f %12.1f  %s\n' $forma "$(echo "$bytes / 1048576" | bc -l)" \
    "$(echo "$con / 1024" | bc -l)" "$(echo "$sin / 1024" | bc -l)" "$(echo "($con - $sin) / 1024" | bc -l)" $doble
done
