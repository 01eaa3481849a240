#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time on a seed corpus
# made from the test fixtures, all targets side by side. Fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
dir=build/fuzz/smoke
rm -rf "$dir" && mkdir -p "$dir"
pids=()
for objetivo in build/fuzz/fuzz/*_fuzz; do
  nombre=$(basename "$objetivo")
  semillas=$dir/$nombre-corpus
  mkdir -p "$semillas"
  bash fuzz/seeds.sh "$nombre" "$semillas"
  "$objetivo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict=fuzz/formatos.dict -artifact_prefix="$dir/$nombre-" "$semillas" >"$dir/$nombre.log" 2>&1 &
  pids+=("$!:$nombre")
done
fallo=0
for p in "${pids[@]}"; do
  if ! wait "${p%%:*}"; then
    echo "fuzz target ${p#*:} failed:"; tail -n 40 "$dir/${p#*:}.log"; fallo=1
  else
    echo "${p#*:}: $(grep -E '^#[0-9]+.*(DONE|pulse)' "$dir/${p#*:}.log" | tail -n 1)"
  fi
done
exit $fallo
