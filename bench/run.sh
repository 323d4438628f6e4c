#!/usr/bin/env bash
# Builds the default preset and runs one benchmark (default: libfile) with the arguments given.
#   bench/run.sh                 the library file engine against SQLite
#   bench/run.sh libfile --profile
#   bench/run.sh crossprobe      in one process, then with the tools as programs of their own
#   bench/run.sh bus_roundtrip   one invoke across the session bus against a bare bus call
#   bench/run.sh forward         qvflow forward annotation at 2,000 and 20,000 components
#   bench/run.sh windows         Forward to PCB and a select-all in the program's windows
# The benchmarks that reach programs across the session bus run on a bus of their own (started
# with dbus-run-session) where there is no session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:-libfile}"
shift || true
scripts/build.sh default >/dev/null
program="build/default/bin/bench_$name"
case "$name" in
crossprobe | bus_roundtrip | forward)
    if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && " $* " != *" --in-process-only "* ]]; then
        exec dbus-run-session -- "$program" "$@"
    fi
    ;;
esac
exec "$program" "$@"
