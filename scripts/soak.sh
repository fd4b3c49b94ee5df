#!/usr/bin/env bash
# Soak: discovery and configuration runs over and over against netvane-sim on a private veth
# pair, for N minutes (default 10) under AddressSanitizer + UndefinedBehaviorSanitizer, then
# for N minutes under valgrind. Not part of CI.
#   scripts/soak.sh [minutes]
# SOAK_ASAN_BUILD and SOAK_BUILD name existing build folders to use instead of building
# build-soak-asan and build-soak here.
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-10}
JOBS=${JOBS:-2}
ASAN_BUILD=${SOAK_ASAN_BUILD:-build-soak-asan}
PLAIN_BUILD=${SOAK_BUILD:-build-soak}

if [ -z "${SOAK_ASAN_BUILD:-}" ]; then
  cmake -S . -B "$ASAN_BUILD" -DCMAKE_BUILD_TYPE=Debug -DNETVANE_SANITIZE=ON -DNETVANE_BENCH=OFF
  cmake --build "$ASAN_BUILD" -j "$JOBS" --target robust_tests netvane-sim
fi
if [ -z "${SOAK_BUILD:-}" ]; then
  cmake -S . -B "$PLAIN_BUILD" -DCMAKE_BUILD_TYPE=Debug -DNETVANE_BENCH=OFF
  cmake --build "$PLAIN_BUILD" -j "$JOBS" --target robust_tests netvane-sim
fi

export QT_QPA_PLATFORM=offscreen
export NETVANE_SOAK_SECONDS=$((MINUTES * 60))
soak=(--gtest_also_run_disabled_tests --gtest_filter='Soak.*')

echo "=== soak under ASan + UBSan, ${MINUTES} min"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$ASAN_BUILD/bin/robust_tests" "${soak[@]}"

echo "=== soak under valgrind, ${MINUTES} min"
# Definite leaks and invalid accesses fail the run; the toolkit's one-time allocations that
# stay reachable at exit are not errors.
# Qt's regular expressions run JIT-compiled code that valgrind cannot follow: interpret them.
QT_ENABLE_REGEXP_JIT=0 valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite "$PLAIN_BUILD/bin/robust_tests" "${soak[@]}"
echo "soak done"
