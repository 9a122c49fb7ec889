#!/usr/bin/env bash
# Prepares what the Windows scenarios (scenario.sh) share, once per build tree; CTest's fixture
# windows_desktop runs it before them:
#   - the Wine prefix BUILD_DIR/wine-frontend, which every scenario uses read-only through an
#     overlay, so each starts from the same prefix with a wineserver of its own;
#   - the simulated Zelnor service BUILD_DIR/linux-tools/zelnor_sim: the Linux build's, linked
#     from the first build tree that has one, or else built in build/windows-linux-tools.
#
#   prepare-desktop.sh BUILD_DIR   a Windows build tree
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: prepare-desktop.sh BUILD_DIR}" && pwd)
log() { echo "prepare-desktop: $*" >&2; }

prefix=$build/wine-frontend
if [[ ! -f $prefix/.ready ]]; then
    log "preparing the Wine prefix $prefix (once)"
    rm -rf "$prefix"
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
    touch "$prefix/.ready"
fi

sim=""
for candidate in "$root"/build/*/tools/zelnor_sim; do
    [[ -x $candidate ]] && { sim=$candidate; break; }
done
if [[ -z $sim ]]; then
    tools=$root/build/windows-linux-tools
    log "building the Linux zelnor_sim in $tools"
    cmake -S "$root" -B "$tools" -DMZ_BUILD_TESTS=OFF -DMZ_BUILD_QT=OFF -DMZ_BUILD_BENCHMARKS=OFF \
        >/dev/null
    cmake --build "$tools" -j2 --target zelnor_sim >/dev/null
    sim=$tools/tools/zelnor_sim
fi
mkdir -p "$build/linux-tools"
ln -sfn "$sim" "$build/linux-tools/zelnor_sim"
log "Wine prefix $prefix, zelnor_sim $sim"
