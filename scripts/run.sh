#!/usr/bin/env bash
# The main job: sets up, builds, and shows the product at work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
echo "Quorvane is built in build/default/bin."
