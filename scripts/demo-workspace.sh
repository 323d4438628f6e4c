#!/usr/bin/env bash
# Makes the demo workspace the main job and the manual's pictures start from:
#   scripts/demo-workspace.sh PRESET DIR
# DIR is made anew (anything in it is removed); the workspace is DIR/workspace, made by
# `qvflow init` from the example project examples/logic-board: its design open in the schematic
# editor, an empty board of the same name open in the layout application, an empty library in
# the layout application's list named as the target of library parts, and the project's
# forward/backward configuration file on the Documents page. Prints the workspace's path. The
# programs of build/PRESET are used.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
"build/$preset/bin/qvflow" --workspace "$dir/workspace" init --project examples/logic-board \
    >/dev/null
echo "$dir/workspace"
