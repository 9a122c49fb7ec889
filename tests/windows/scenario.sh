#!/usr/bin/env bash
# Runs scenarios of the Windows program under Wine, each CTest test one of them (see
# CMakeLists.txt here), inside tests/lib/run-in-netns.sh: a private network namespace with a
# private MariaDB server on 127.0.0.1:3306 and a private X session, as root (overlay mounts).
#   scenario.sh NAME...   a scenario of frontend-scenarios.sh, installer-scenarios.sh or
#                         deployment-scenarios.sh (installer and deployment run all of theirs)
# Wine runs in a prefix of the scenario's own, the prepared MZ_WIN_PREFIX under an overlay.
#   MZ_WIN_BIN    the Windows build's programs; MZ_ENCIPHER its mz_encipher_win.exe
#   MZ_SIM        the Linux build's zelnor_sim
#   MZ_INSTALLER, MZ_MSI, MZ_STAGE, MZ_VERSION  the installers, for their scenarios
set -Eeuo pipefail
# A command that fails outside any check ends the run: say which, and where.
trap 'echo "FAIL: line $LINENO of ${BASH_SOURCE[0]##*/}: $BASH_COMMAND (status $?)" >&2' ERR
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/installer.sh
source "$here/../lib/installer.sh"

(($# > 0)) || {
    echo "usage: $0 SCENARIO..." >&2
    exit 2
}
# shellcheck disable=SC2034 # the scenarios' own names for them
readonly bin=$MZ_WIN_BIN work=$MZ_WORK_DIR
SIM_PID="" IMMUTABLE_DIR=""

# shellcheck source=frontend-scenarios.sh
source "$here/frontend-scenarios.sh"
# shellcheck source=installer-scenarios.sh
source "$here/installer-scenarios.sh"
# shellcheck source=deployment-scenarios.sh
source "$here/deployment-scenarios.sh"

cleanup() {
    stop_all
    [[ -z $HOLDER ]] || end_process "$HOLDER" || true
    [[ -z $METRICS_WATCHER ]] || end_process "$METRICS_WATCHER" || true
    [[ -z $SIM_PID ]] || end_process "$SIM_PID" || true
    [[ -z $IMMUTABLE_DIR ]] || chattr -i "$IMMUTABLE_DIR" || true
    stop_wine
}
trap cleanup EXIT

for name in "$@"; do
    declare -F "scenario_$name" >/dev/null || fail "no scenario $name"
done
start_wine
for name in "$@"; do
    step "scenario $name"
    "scenario_$name"
done
echo "PASS"
