#!/usr/bin/env bash
# Builds the Windows installers in build/windows/package: the setup
# MonitorZelnor-<version>-setup.exe (NSIS) and the per-machine package MonitorZelnor-<version>.msi
# (msitools), then tests them under Wine unless MZ_PACKAGE_TEST=0, with CTest in its Release
# tree (label installer, tests/windows): per-user and all-users installs, upgrade over a running
# copy, the autostart shortcut, uninstall and purge, two users' sessions; a chain's deployment
# with both, while the monitor runs on another desktop. The Windows lane's CTest runs the same
# scenarios with this script's build part as their fixture (windows_installers_build).
#   scripts/windows/package.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${MZ_JOBS:-2}
log() { echo "package.sh: $*" >&2; }

version=$(sed -n 's/^project(MonitorZelnor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deps=$("$root/scripts/windows/deps.sh")
build=$root/build/windows-release
out=$root/build/windows/package
stage=$out/stage

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
    -DMZ_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DMZ_BUILD_QT=OFF \
    -DMZ_BUILD_BENCHMARKS=OFF >/dev/null
# The program, and what the installer's test drives it with.
cmake --build "$build" -j"$jobs" --target MonitorZelnor MonitorZelnorHelper MonitorZelnorFastTick \
    mzdriver mz_encipher_win

rm -rf "$stage"
mkdir -p "$stage"
cp "$build/bin/MonitorZelnor.exe" "$build/bin/MonitorZelnorHelper.exe" "$build/bin/libmariadb.dll" \
    "$stage/"
x86_64-w64-mingw32-strip "$stage/MonitorZelnor.exe" "$stage/MonitorZelnorHelper.exe" \
    "$stage/libmariadb.dll"
# Every shipped Windows file is signed (sign.sh says with what); the setup signs its uninstaller
# and itself as makensis writes them.
sign=$root/scripts/windows/sign.sh
"$sign" "$stage/MonitorZelnor.exe" "$stage/MonitorZelnorHelper.exe" "$stage/libmariadb.dll"
# The authentication plugins are built into libmariadb.dll (see deps.sh). Its licence: the
# source's COPYING.LIB when the cache kept it, else the same LGPL 2.1 text from Debian.
licence=$(find "$deps" -name COPYING.LIB -print -quit)
cp "${licence:-/usr/share/common-licenses/LGPL-2.1}" "$stage/COPYING.LIB"

setup=$out/MonitorZelnor-$version-setup.exe
makensis -V2 -DSTAGE="$stage" -DOUTFILE="$setup" -DVERSION="$version" \
    -DRESOURCES="$root/resources" -DSIGN="$sign" "$root/app/win32/installer/MonitorZelnor.nsi"
log "built $setup"
msi=$out/MonitorZelnor-$version.msi
"$root/scripts/windows/msi.sh" "$stage" "$version" "$msi"
"$sign" "$msi"

if [[ ${MZ_PACKAGE_TEST:-1} != 0 ]]; then
    # The installers were just built: not again as the scenarios' fixture.
    ctest --test-dir "$build" --output-on-failure -L '^installer$' -FS '^windows_installers$'
fi
