#!/usr/bin/env bash
# Installs what is missing, builds the app and runs it in a tablet-sized window.
#
# Without configured endpoints (no build-settings.cmake and no KOL_APP_API_URL
# in the environment) the app talks to the local catalogue service, which this
# script starts on 127.0.0.1 with the sample catalogue and stops when the app
# ends; the app trusts that service's own authority.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
CATALOGUE_PORT=${KOL_CATALOGUE_PORT:-18481}
settings=()
local_catalogue=0
if [[ ! -f build-settings.cmake && -z "${KOL_APP_API_URL:-}" ]]; then
  local_catalogue=1
  ca_file="$PWD/$BUILD_DIR/generated/catalogue-ca.pem"
  settings=(-DKOL_APP_API_URL="https://127.0.0.1:${CATALOGUE_PORT}/kolvane/api/" -DKOL_EXTRA_CA_FILE="$ca_file")
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${settings[@]}"
targets=(kol-tablet)
if (( local_catalogue )); then targets+=(kol-catalogue-server); fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
if (( ! local_catalogue )); then
  exec "$BUILD_DIR/src/kol-tablet" "$@"
fi

mkdir -p "$(dirname "$ca_file")"
rm -f "$ca_file"
"$BUILD_DIR/tools/kol-catalogue-server" --port "$CATALOGUE_PORT" --sample tests/data/model --ca-out "$ca_file" \
  > "$BUILD_DIR/catalogue-server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s "$ca_file" ]] && grep -q "listening on" "$BUILD_DIR/catalogue-server.log" && break
  kill -0 "$server" 2>/dev/null || { cat "$BUILD_DIR/catalogue-server.log" >&2; exit 1; }
  sleep 0.1
done
"$BUILD_DIR/src/kol-tablet" "$@"
