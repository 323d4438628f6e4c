#!/usr/bin/env bash
# The main job: sets up and builds, then forward-annotates the example project from the command
# line: a fresh workspace made from examples/logic-board with qvflow init, qvflow forward
# (Create PCB, with the design rules and the part types stored into the workspace's library),
# and the board that came of it printed: its components and nets.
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
