#!/usr/bin/env bash
# Builds the default preset and runs one benchmark (default: libfile) with the arguments given.
#   bench/run.sh                 the library file engine against SQLite
#   bench/run.sh libfile --profile
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:-libfile}"
shift || true
scripts/build.sh default >/dev/null
exec "build/default/bin/bench_$name" "$@"
