#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every target for the given minutes in
# parallel (one fuzzing process each) and reports executions and findings per
# target.
#
#   scripts/fuzz.sh [MINUTES] [TARGET...]     10 minutes and every target by default
#
# The corpus of each target grows in BUILD_DIR/fuzz-corpus/<target>, seeded
# from fuzz/seeds/<target> and the fixtures in tests/data; what a target fails
# on lands in BUILD_DIR/fuzz-findings/<target>. Keep a (minimised) finding as
# fuzz/regressions/<target>/<name> once the fault is mended: the test suite
# replays every file there. Environment: BUILD_DIR (build-fuzz), BUILD_JOBS (3).
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES=${1:-10}
shift || true
BUILD_DIR=${BUILD_DIR:-build-fuzz}
BUILD_JOBS=${BUILD_JOBS:-3}
ROOT=$PWD

bash scripts/setup.sh clang libclang-rt-14-dev

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKOL_FUZZ=ON -DKOL_SANITIZE=ON -DKOL_BUILD_TESTS=OFF -DKOL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < <(find fuzz/seeds -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
fi
cmake --build "$BUILD_DIR" -j "$BUILD_JOBS" --target "${TARGETS[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Some targets make and remove a runtime's temporary folders for every input:
# on a tmpfs that costs a fraction of what it costs on a busy disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Seeds: the target's own, and for the content reader the catalogue fixtures.
seed() {
  local target=$1 corpus=$2
  mkdir -p "$corpus"
  cp -n fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  if [ "$target" = model_parser ]; then
    find tests/data -name '*.xml' | while read -r f; do
      cp -n "$f" "$corpus/fixture-$(echo "$f" | tr '/' '_')"
    done
  fi
}

pids=()
for t in "${TARGETS[@]}"; do
  corpus=$BUILD_DIR/fuzz-corpus/$t
  findings=$BUILD_DIR/fuzz-findings/$t
  seed "$t" "$corpus"
  mkdir -p "$findings"
  dict=()
  if [ -f fuzz/dictionaries/"$t".dict ]; then dict=(-dict="$ROOT/fuzz/dictionaries/$t.dict"); fi
  # Fork mode with one worker: a finding is saved and fuzzing goes on.
  "$BUILD_DIR/fuzz/fuzz_$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((MINUTES * 60)) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" "$corpus" >"$BUILD_DIR/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
echo "fuzz: ${#TARGETS[@]} targets for $MINUTES minutes; logs in $BUILD_DIR/fuzz-<target>.log"
for p in "${pids[@]}"; do wait "$p" || true; done

printf '\n%-14s %14s %10s %8s %9s\n' target executions exec/s corpus findings
failed=0
for t in "${TARGETS[@]}"; do
  log=$BUILD_DIR/fuzz-$t.log
  # Fork mode's status lines: "#<executions>: cov: ... corp: <n> ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(echo "$last" | sed -nE 's/^#([0-9]+):.*/\1/p')
  corp=$(echo "$last" | sed -nE 's/.*corp: ([0-9]+).*/\1/p')
  found=$(find "$BUILD_DIR/fuzz-findings/$t" -type f | wc -l)
  rate=$(( ${execs:-0} / (MINUTES * 60) ))
  printf '%-14s %14s %10s %8s %9s\n' "$t" "${execs:-?}" "$rate" "${corp:-?}" "$found"
  if [ "$found" -gt 0 ]; then failed=1; fi
done
if [ $failed -ne 0 ]; then
  echo "fuzz: findings in $BUILD_DIR/fuzz-findings/<target>/; replay one with $BUILD_DIR/fuzz/fuzz_<target> FILE"
  exit 1
fi
