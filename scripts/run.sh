#!/usr/bin/env bash
# Installs what is missing, builds what the studio needs (not the tests), and starts
# it from its drawer, as a start from the desktop does, so its relative paths
# (toolbar/, Sounds/Default/) resolve.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/Harmorel/Harmorel ]; then
  echo "Harmorel is built first; the first build takes a few minutes."
fi
./scripts/install-deps.sh
./scripts/build.sh harmorel_drawer
cd build/Harmorel
exec ./Harmorel "$@"
