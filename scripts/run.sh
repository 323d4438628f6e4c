#!/usr/bin/env bash
# The main job: sets up, builds, and shows the product at work. For now that is our catalogue
# tool reading the simulated layout application's message catalogue, which the build made
# from sim/boardwright/messages.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
bin=build/default/bin
mdb=build/default/boardwright/boardwright.mdb
echo "Messages of the simulated layout application's catalogue ($mdb):"
for n in 115224 115225 26015 1378 1499 272 276; do
    printf '  %6s  %s\n' "$n" "$("$bin/qvmdb" get "$mdb" "$n")"
done
