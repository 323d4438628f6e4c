#!/usr/bin/env bash
# The main job: sets up, builds, makes a demo workspace (scripts/demo-workspace.sh) and starts
# Quorvane on it beside the two simulated tools, both connected (/pcb and /vd), each tool in a
# window of its own. Select in one tool's window to see the selection passed to the other and
# listed on Quorvane's pages; "&Forward to PCB" makes the board.
#
# Without a display ($DISPLAY empty) the same demo runs on the offscreen platform: a picture of
# each window is saved and the pictures' paths are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
demo=build/default/demo
workspace=$(scripts/demo-workspace.sh default "$demo")
program=build/default/bin/quorvane
echo "Demo workspace: $workspace"
if [[ -z "${DISPLAY:-}" ]]; then
    echo "No display (\$DISPLAY is empty): running the demo on the offscreen platform."
    echo "Pictures of its windows:"
    QT_QPA_PLATFORM=offscreen "$program" --workspace "$workspace" --screenshots "$demo/screenshots" \
        /pcb /vd
else
    exec "$program" --workspace "$workspace" /pcb /vd
fi
