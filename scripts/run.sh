#!/usr/bin/env bash
# Installs what is missing, builds the app and the demo, starts the bundled
# demo services for the endpoints that name them, runs the app once they
# listen, and stops the services by their process id when the app ends or on
# an interrupt. Endpoints configured as real services get no demo service.
#
# Environment: BUILD_DIR (default build); KOL_DEMO_REVISION=2 serves the
# catalogue's next revision, so the app is offered an update.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${KOL_RUN_NO_BUILD:-}" ]; then
  bash scripts/setup.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  targets=(kol-tablet)
  if grep -q '^KOL_DEMO_SERVE="[a-z]' "$BUILD_DIR/generated/demo-services.sh"; then
    # The demo catalogue is rebuilt when its fixtures or its tool changed.
    targets+=(kol-demo-services kol-demo)
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
fi

# KOL_DEMO_PORT, KOL_DEMO_SERVE (the services the endpoints name) and KOL_DEMO_DIR.
source "$BUILD_DIR/generated/demo-services.sh"
port=${KOL_RUN_DEMO_PORT:-$KOL_DEMO_PORT}
app=${KOL_RUN_APP:-$BUILD_DIR/src/kol-tablet}

services_pid=""
stop_services() {
  if [ -n "$services_pid" ]; then
    kill -TERM "$services_pid" 2>/dev/null || true
    wait "$services_pid" 2>/dev/null || true
    services_pid=""
  fi
}
trap stop_services EXIT
trap 'stop_services; exit 130' INT
trap 'stop_services; exit 143' TERM

if [ -n "$KOL_DEMO_SERVE" ]; then
  mkdir -p "$KOL_DEMO_DIR"
  log="$KOL_DEMO_DIR/services.log"
  args=(--port "$port" --serve "${KOL_DEMO_SERVE// /,}")
  if [ -n "${KOL_DEMO_REVISION:-}" ]; then args+=(--revision "$KOL_DEMO_REVISION"); fi
  "$BUILD_DIR/tools/kol-demo-services" "${args[@]}" > "$log" 2>&1 &
  services_pid=$!
  # The app starts once the services report that they listen.
  until grep -q '^listening on' "$log"; do
    if ! kill -0 "$services_pid" 2>/dev/null; then
      wait "$services_pid" || true
      services_pid=""
      cat "$log" >&2
      echo "run: the demo services did not start (log: $log)" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "run: demo services ($KOL_DEMO_SERVE) on https://127.0.0.1:$port, pid $services_pid, log $log"
fi

# Not exec'd: the traps stop the services when the app ends.
"$app" "$@"
