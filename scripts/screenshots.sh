#!/usr/bin/env bash
# Pictures of the main dialog with simulated devices at 100, 150 and 200 % scaling, for
# docs/. Each run also checks the layout (no clipped captions, no overlaps).
# Usage: scripts/screenshots.sh [build dir]   (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
cmake --build "$BUILD" --target desktop_tests -j 2 >/dev/null
for pair in 100:1 150:1.5 200:2; do
  percent=${pair%%:*}
  factor=${pair##*:}
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$factor \
    NETVANE_SCREENSHOT="$ROOT/docs/netvane-$percent.png" \
    "$BUILD/bin/desktop_tests" --gtest_filter=Scaling.MainDialog* >/dev/null
  echo "docs/netvane-$percent.png"
done
for pair in 100:1 200:2; do
  percent=${pair%%:*}
  factor=${pair##*:}
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$factor NETVANE_PALETTE=dark \
    NETVANE_SCREENSHOT="$ROOT/docs/netvane-dark-$percent.png" \
    "$BUILD/bin/desktop_tests" --gtest_filter=Scaling.MainDialog* >/dev/null
  echo "docs/netvane-dark-$percent.png"
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$factor \
    NETVANE_ABOUT_SCREENSHOT="$ROOT/docs/netvane-about-$percent.png" \
    "$BUILD/bin/desktop_tests" --gtest_filter=Scaling.AboutBoxShows* >/dev/null
  echo "docs/netvane-about-$percent.png"
done
# docs/netvane.png, the README's picture, comes from the demo network: scripts/demo-screenshot.sh.
