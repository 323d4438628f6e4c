#!/usr/bin/env bash
# Makes the pictures of docs/manual.md anew: builds, makes the demo workspace in a fixed place
# (so that the paths the pictures show stay the same), and lets Quorvane walk through every
# command on it unattended on the offscreen platform (quorvane --screenshots DIR --tour). Then,
# on a fresh demo workspace under a virtual X server (xvfb-run, installed by the set-up), a
# picture of the whole screen with the three windows side by side. The pictures the manual
# shows replace those in docs/images/; all of them stay in /tmp/quorvane-demo/pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default >/dev/null
demo=/tmp/quorvane-demo
workspace=$(scripts/demo-workspace.sh default "$demo")
pictures=$demo/pictures
QT_QPA_PLATFORM=offscreen build/default/bin/quorvane --workspace "$workspace" \
    --screenshots "$pictures" --tour /pcb /vd >/dev/null 2>"$demo/quorvane.log"
screen=$demo-screen
workspace=$(scripts/demo-workspace.sh default "$screen")
xvfb-run -a -s "-screen 0 1460x600x24" build/default/bin/quorvane --workspace "$workspace" \
    --screenshots "$screen/pictures" /pcb /vd >/dev/null 2>>"$demo/quorvane.log"
cp "$screen/pictures/screen.png" "$pictures/screen.png"

rm -rf docs/images
mkdir -p docs/images
missing=0
for picture in $(grep -o 'images/[a-z0-9-]*\.png' docs/manual.md | sort -u); do
    if [[ -f "$pictures/${picture#images/}" ]]; then
        cp "$pictures/${picture#images/}" "docs/$picture"
    else
        echo "screenshots: the run made no $picture" >&2
        missing=1
    fi
done
echo "$(ls docs/images | wc -l) pictures in docs/images (the run's messages: $demo/quorvane.log)"
exit "$missing"
