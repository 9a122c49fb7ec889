#!/usr/bin/env bash
# Installs what is missing and runs every test, in lanes, the cheap ones first:
#   style       clang-format and shellcheck, before any build
#   linux       everything built with warnings as errors and the library assertions on; every
#               test with CTest (unit, db, gui and package lanes)
#   sanitizers  the Qt-free libraries with AddressSanitizer and UndefinedBehaviorSanitizer, their
#               tests again
#   windows     the cross build and its tests under Wine, the program driven through its windows
#               and the instance lock (scripts/windows/test.sh tests)
#   installer   the Windows installers built, signed and tested under Wine
#               (scripts/windows/test.sh installer)
#   tidy        clang-tidy, with the compile databases of the Linux and Windows builds
# Prints each lane's time at the end, also after a failure. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

times=()
current=""
started=0
# lane NAME: the lane NAME begins (and the one before ends).
lane() {
  lane_end
  current=$1 started=$SECONDS
  echo "=== lane $current"
}
lane_end() {
  [[ -n $current ]] || return 0
  times+=("$current $((SECONDS - started)) s")
  current=""
}
report() {
  local status=$?
  if [[ -n $current ]]; then
    times+=("$current $((SECONDS - started)) s (failed)")
    current=""
  fi
  local line
  line=$(printf '%s, ' "${times[@]}")
  echo "lanes: ${line%, }; total $SECONDS s"
  exit "$status"
}
trap report EXIT

"$root/scripts/install-deps.sh"

lane style
"$root/scripts/check-style.sh"

lane linux
build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMZ_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS -DQT_FORCE_ASSERTS" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

lane sanitizers
asan="$root/build/asan"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DMZ_WERROR=ON -DMZ_SANITIZE=ON \
  -DMZ_BUILD_QT=OFF -DMZ_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure -j"$jobs"

lane windows
"$root/scripts/windows/test.sh" tests

lane installer
"$root/scripts/windows/test.sh" installer

# After the Windows build, whose compile database the Windows front end is checked with.
lane tidy
"$root/scripts/check-style.sh" --tidy "$build" "$root/build/windows"
lane_end
