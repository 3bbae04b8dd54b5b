#!/usr/bin/env bash
# Installs what is missing, builds the app and runs it in a tablet-sized window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target kol-tablet
exec "$BUILD_DIR/src/kol-tablet" "$@"
