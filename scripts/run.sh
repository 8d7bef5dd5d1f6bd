#!/usr/bin/env bash
# Installs what is missing, builds, and starts the studio from its drawer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd build/Harmorel
if [ ! -x ./Harmorel ]; then
  echo "Built; the program Harmorel is not part of this build yet."
  exit 0
fi
exec ./Harmorel "$@"
