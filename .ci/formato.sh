#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# with the tree's .clang-format; `bash .ci/formato.sh --arregla` formats
# them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t fuentes < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --arregla ]; then
  clang-format -i "${fuentes[@]}"
else
  clang-format --dry-run --Werror "${fuentes[@]}"
fi
