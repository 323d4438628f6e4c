#!/usr/bin/env bash
# Makes the pictures of docs/manual.md anew: builds, makes the demo workspace in a fixed place
# (so that the paths the pictures show stay the same), and lets Quorvane walk through every
# command on it unattended on the offscreen platform (quorvane --screenshots DIR --tour). The
# pictures replace those in docs/images/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
demo=/tmp/quorvane-demo
workspace=$(scripts/demo-workspace.sh default "$demo")
pictures=$demo/pictures
QT_QPA_PLATFORM=offscreen build/default/bin/quorvane --workspace "$workspace" \
    --screenshots "$pictures" --tour /pcb /vd >/dev/null 2>"$demo/quorvane.log"
rm -rf docs/images
mkdir -p docs/images
cp "$pictures"/*.png docs/images/
echo "$(ls docs/images | wc -l) pictures in docs/images (the run's messages: $demo/quorvane.log)"
