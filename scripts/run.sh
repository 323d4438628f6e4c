#!/usr/bin/env bash
# The main job: sets up, builds the programs the demo runs (the `demo` target, not the tests),
# and starts Quorvane on the demo workspace beside the two simulated tools, both connected
# (/pcb and /vd), each tool in a window of its own. Select in one tool's window to see the
# selection passed to the other and listed on Quorvane's pages; "&Forward to PCB" makes the
# board.
#
#   scripts/run.sh           the demo workspace build/default/demo/workspace is kept between
#                            runs, with whatever was done in it
#   scripts/run.sh --fresh   makes the demo workspace anew first (what was done in it is lost)
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY empty) Quorvane walks its tour unattended on
# the offscreen platform (forward annotation, a cross-probe, a placement, compare, backward) and
# prints each picture it took with what it shows. The tour runs on a scratch workspace made
# anew each time (build/default/tour), so the kept demo workspace is never changed by a run
# nobody watches, and the tour always starts from the same empty board.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '8,10s/^# \{0,1\}//p' "$0"
}

fresh=0
for argument in "$@"; do
    case "$argument" in
        --fresh) fresh=1 ;;
        -h | --help) usage; exit 0 ;;
        *) echo "run.sh: unknown argument $argument" >&2; usage >&2; exit 2 ;;
    esac
done

# One line per phase, with the time since the start.
phase() {
    printf '[%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"
}

phase "setting up packages (scripts/setup.sh; installs only what is missing)"
scripts/setup.sh

phase "configuring the build (build/default)"
cmake --preset default >/dev/null

files=$(cmake --build --preset default --target demo -- -n | grep -c 'Building CXX' || true)
if ((files > 0)); then
    phase "building the programs the demo runs ($files files to compile; Ninja counts every step)"
else
    phase "building the programs the demo runs (up to date)"
fi
cmake --build --preset default --target demo

program=build/default/bin/quorvane
demo=build/default/demo
workspace=$demo/workspace
if ((fresh)) || [[ ! -e $workspace ]]; then
    phase "making the demo workspace $workspace (qvflow init on examples/logic-board)"
    workspace=$(scripts/demo-workspace.sh default "$demo")
else
    phase "keeping the demo workspace $workspace as the last run left it" \
        "(scripts/run.sh --fresh makes it anew)"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    tour=build/default/tour
    phase "no display (\$DISPLAY is empty): making a scratch workspace for the tour ($tour)"
    tour_workspace=$(scripts/demo-workspace.sh default "$tour")
    phase "starting Quorvane on the offscreen platform: the tour, pictured"
    status=0
    "$program" --workspace "$tour_workspace" --screenshots "$tour/pictures" --tour /pcb /vd \
        >"$tour/pictures.txt" 2>"$tour/quorvane.log" || status=$?
    if ((status != 0)); then
        echo "Quorvane stopped with status $status; its messages:" >&2
        cat "$tour/quorvane.log" >&2
        exit "$status"
    fi
    phase "done. The pictures, each with what it shows" \
        "(the tour's messages are in $tour/quorvane.log):"
    cat "$tour/pictures.txt"
    echo "The kept demo workspace $workspace was left as it is:"
    echo "scripts/run.sh with a display opens it; qvflow works on it from a shell (docs/qvflow.md;" \
        "outside a desktop session under dbus-run-session)."
else
    phase "starting Quorvane on the demo workspace (close its window to end the demo)"
    # Quorvane and the two tools are three programs on the session bus; without a desktop
    # session the demo has a bus of its own, which ends, and the tools with it, with Quorvane.
    launcher=()
    if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
        launcher=(dbus-run-session --)
    fi
    status=0
    "${launcher[@]}" "$program" --workspace "$workspace" /pcb /vd || status=$?
    # 2: the workspace could not be opened; 1: start-up stopped early (its message said why).
    if ((status == 1 || status == 2)); then
        echo "Quorvane could not start on the demo workspace (status $status; its message says" \
            "why). A demo workspace made by an earlier version may not open any more:" \
            "scripts/run.sh --fresh makes it anew (what was done in it is lost)." >&2
    fi
    if ((status != 0)); then
        exit "$status"
    fi
    phase "done. The demo workspace, with what you did in it, stays in $workspace"
fi
