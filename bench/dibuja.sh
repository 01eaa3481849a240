#!/usr/bin/env bash
# dibuja at scale, against minimizar on the same automata: writes the
# minimizer benchmark's random and redundant automata (10^6 states unless
# a number is given), then times, as whole processes, `dibuja` and
# `dibuja --clases` (the drawing thrown away) beside `minimizar`, with
# hyperfine when it is installed, and gives each one's peak memory. It
# prints and asserts nothing.
#
#   bash bench/dibuja.sh [STATES]
set -euo pipefail
cd "$(dirname "$0")/.."
estados=${1:-1000000}
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
bin=build/bench
carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT

for familia in random2 redundant2; do
  "$bin/bench/minimo_bench" --genera --estados "$estados" --familia "$familia" --carpeta "$carpeta" >/dev/null
  f=$carpeta/$familia.DFA
  echo "== $familia: $estados states, $(($(stat -c %s "$f") / 1000000)) MB"
  ordenes=("$bin/minimizar $f $carpeta/minimo.DFA" "$bin/dibuja $f" "$bin/dibuja --clases $f")
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 1 --runs 5 --output=null "${ordenes[@]}"
  fi
  for orden in "${ordenes[@]}"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "%e s, peak %M KiB: $orden" $orden >/dev/null
  done
done
