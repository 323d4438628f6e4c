#!/usr/bin/env bash
# Forward annotation of the example project from the command line: sets up and builds, makes a
# fresh workspace from examples/logic-board with qvflow init, runs qvflow forward (Create PCB,
# with the part types stored into the workspace's library), and prints the board it made.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
bin=build/default/bin
workspace=$PWD/build/default/forward-demo
rm -rf "$workspace"

echo "A workspace from the example project (examples/logic-board):"
"$bin/qvflow" --workspace "$workspace" init --project examples/logic-board
echo
echo "Forward annotation: Create PCB, with the design rules and the library parts:"
"$bin/qvflow" --workspace "$workspace" forward --create --rules --library-parts
echo
echo "The board:"
"$bin/qvflow" --workspace "$workspace" board
