#!/usr/bin/env bash
# clang-tidy on the C++ sources that changed: against origin/main (or main) when the work
# differs from it (a branch, or uncommitted changes), otherwise in the last commit (as in a
# fresh clone of main). Needs a configured build for compile_commands.json.
#   scripts/tidy-changed.sh [build dir]        (default: build)
# A few checks that find real faults; those that still have findings in the tree are shown but
# do not fail the step until they are fixed (TIDY_WARN_ONLY).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
JOBS=${JOBS:-$(nproc)}
TIDY_SECONDS=${TIDY_SECONDS:-60}
CHECKS='-*,bugprone-*,performance-*,-bugprone-easily-swappable-parameters,-bugprone-narrowing-conversions,-bugprone-implicit-widening-of-multiplication-result,-performance-inefficient-string-concatenation'
TIDY_WARN_ONLY=${TIDY_WARN_ONLY:--bugprone-not-null-terminated-result,-performance-unnecessary-value-param,-performance-inefficient-vector-operation}

command -v clang-tidy > /dev/null || { echo "missing: clang-tidy" >&2; exit 1; }
[ -f "$BUILD/compile_commands.json" ] || { echo "no $BUILD/compile_commands.json" >&2; exit 1; }

base=""
for ref in origin/main main; do
  if git rev-parse -q --verify "$ref" > /dev/null && ! git diff --quiet "$ref"; then
    base=$(git merge-base "$ref" HEAD)
    what="changed since $ref"
    break
  fi
done
if [ -n "$base" ]; then
  :
elif git rev-parse -q --verify HEAD~ > /dev/null; then
  base=HEAD~
  what="changed in the last commit"
else
  echo "clang-tidy: no earlier commit to compare with, nothing to check"
  exit 0
fi

# Changed sources that the build compiles (the database names each by its absolute path).
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' |
  python3 -c '
import json, os, sys
compiled = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for line in sys.stdin:
    path = line.strip()
    if os.path.realpath(path) in compiled:
        print(path)
' "$BUILD/compile_commands.json")

if [ ${#files[@]} -eq 0 ]; then
  echo "clang-tidy: no compiled C++ source $what"
  exit 0
fi
echo "clang-tidy: ${#files[@]} file(s) $what"
# A time budget keeps the step short when a commit touches many files (a merge): what was not
# reached by then is named, and only findings (or a failing clang-tidy) fail the step.
done_list=$(mktemp)
trap 'rm -f "$done_list"' EXIT
start=$(date +%s)
set +e
printf '%s\0' "${files[@]}" |
  timeout "$TIDY_SECONDS" xargs -0 -n 1 -P "$JOBS" bash -c '
    out=$(clang-tidy -p "$0" --quiet --checks="$1" --warnings-as-errors="*,$2" \
      --extra-arg=-Wno-unknown-warning-option "$4" 2>&1)
    status=$?
    grep -v "^[0-9]* warnings\? generated\.$" <<< "$out"
    echo "$status $4" >> "$3"
    true' "$BUILD" "$CHECKS" "$TIDY_WARN_ONLY" "$done_list"
codes=("${PIPESTATUS[@]}")
set -e
timedOut=""
[ "${codes[1]}" -ne 124 ] || timedOut=yes
echo "clang-tidy: $(grep -c . "$done_list" || true) of ${#files[@]} file(s) in $(($(date +%s) - start)) s"
if [ -n "$timedOut" ]; then
  echo "clang-tidy: stopped after ${TIDY_SECONDS} s; not checked:"
  for f in "${files[@]}"; do cut -d" " -f2- "$done_list" | grep -qxF "$f" || echo "  $f"; done
fi
if grep -qv '^0 ' "$done_list"; then
  echo "clang-tidy: findings in:" >&2
  grep -v '^0 ' "$done_list" | cut -d' ' -f2- | sed 's/^/  /' >&2
  exit 1
fi
