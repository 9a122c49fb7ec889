#!/usr/bin/env bash
# The style checks of the test command. Exits non-zero on the first finding.
#   check-style.sh                       clang-format over every C++ file of the project and the
#                                        shell-script check (.shellcheckrc) over every shell
#                                        script: seconds, no build needed
#   check-style.sh BUILD_DIR [WINDOWS_BUILD_DIR]
#                                        the same, then clang-tidy (.clang-tidy) over the Qt-free
#                                        libraries, the tools, the Qt front end and the tests with the
#                                        compile database of BUILD_DIR, and over the Windows
#                                        front end and its tests with that of a mingw-w64 build
#                                        tree WINDOWS_BUILD_DIR (skipped when none is given)
#   check-style.sh --tidy BUILD_DIR [WINDOWS_BUILD_DIR]
#                                        clang-tidy alone
# The build trees are configured with CMAKE_EXPORT_COMPILE_COMMANDS (the project sets it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=1
if [[ ${1:-} == --tidy ]]; then
  quick=""
  shift
  [[ $# -ge 1 ]] || {
    echo "usage: check-style.sh --tidy BUILD_DIR [WINDOWS_BUILD_DIR]" >&2
    exit 2
  }
fi
build=${1:-}
windows=${2:-}
cd "$root"

if [[ -n $quick ]]; then
  mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
  echo "check-style: clang-format on ${#sources[@]} files"
  clang-format --dry-run --Werror "${sources[@]}"

  mapfile -t scripts < <(git ls-files -co --exclude-standard -- '*.sh' .ci/run)
  echo "check-style: shellcheck on ${#scripts[@]} scripts"
  shellcheck -x "${scripts[@]}"
fi
if [[ -z $build ]]; then
  echo "check-style: clean"
  exit 0
fi

# run_tidy LOG BUILD_DIR [clang-tidy options...] -- FILES...
run_tidy() {
  local log=$1 tree=$2
  shift 2
  local options=()
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  run-clang-tidy -quiet -p "$tree" -j "$(nproc)" "${options[@]}" "$@" >"$log" 2>&1 || {
    grep -E 'error:|warning:' "$log" >&2 || cat "$log" >&2
    exit 1
  }
}

# The tests too, but for those of the Windows build alone (checked with its database below).
mapfile -t tidy < <(git ls-files -co --exclude-standard -- \
  'core/src/*.cpp' 'data/src/*.cpp' 'data/port/src/*.cpp' 'log/src/*.cpp' 'monitor/src/*.cpp' \
  'tools/*.cpp' 'app/qt/*.cpp' 'tests/*.cpp' |
  grep -v 'Win\.cpp$\|/WinText\.cpp$\|WinTest\.cpp$\|_win\.cpp$\|^tests/windows/')
echo "check-style: clang-tidy on ${#tidy[@]} files"
run_tidy "$build/clang-tidy.log" "$build" -- "${tidy[@]}"

if [[ -n $windows ]]; then
  # The Windows files with the cross compiler's C++ library; clang brings its own intrinsics.
  mapfile -t win < <(git ls-files -co --exclude-standard -- 'app/win32/*.cpp' 'tests/*.cpp' |
    grep '^app/win32/\|^tests/windows/\|WinTest\.cpp$\|Win\.cpp$\|_win\.cpp$')
  mapfile -t includes < <(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | grep '^ .*c++' |
    sed 's/^ */-extra-arg=-isystem/')
  echo "check-style: clang-tidy on ${#win[@]} Windows files"
  run_tidy "$windows/clang-tidy.log" "$windows" -extra-arg=--target=x86_64-w64-mingw32 \
    -extra-arg=-nostdinc++ "${includes[@]}" -- "${win[@]/#/$root/}"
fi
echo "check-style: clean"
