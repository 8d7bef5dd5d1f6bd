#!/usr/bin/env bash
# Installs what is missing, builds, and starts the studio from its drawer, as a start
# from the desktop does, so its relative paths (toolbar/, Sounds/Default/) resolve.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd build/Harmorel
exec ./Harmorel "$@"
