#!/usr/bin/env bash
# The main job: sets up, builds, and shows the product at work: our catalogue tool reading the
# simulated layout application's message catalogue, which the build made from
# sim/boardwright/messages.txt, then qvlib importing the example part types into a fresh
# library and listing it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
bin=build/default/bin
mdb=build/default/boardwright/boardwright.mdb
echo "Messages of the simulated layout application's catalogue ($mdb):"
for n in 115224 115225 26015 1378 1499 272 276; do
    printf '  %6s  %s\n' "$n" "$("$bin/qvmdb" get "$mdb" "$n")"
done

# A fresh library in the build folder, the example part types imported into it, and its
# part types section listed.
root=$PWD
demo=$root/build/default/demo
rm -rf "$demo"
mkdir -p "$demo/lib"
config=$demo/boardwright.ini
printf '[directories]\nSystemDir=%s\n' "$root/build/default/boardwright" >"$config"
echo
echo "A fresh library $demo/lib/demo, with the example part types imported:"
"$bin/qvlib" new-library --config "$config" "$demo/lib/demo"
(cd "$demo" && "$root/$bin/qvlib" import --config "$config" --library "$demo/lib/demo" \
    "$root/examples/demo-parts.txt")
echo "Its part types section (slot, key, entry flags, alias prefix length, body bytes):"
"$bin/qvlib" list "$demo/lib/demo.pt3"
