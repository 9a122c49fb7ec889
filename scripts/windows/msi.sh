#!/usr/bin/env bash
# Builds the per-machine Windows Installer package from the staged files, with msitools:
# wixl makes the package from app/win32/installer/MonitorZelnor.wxs, then msibuild adds what
# wixl cannot express.
#   scripts/windows/msi.sh STAGE VERSION OUT.msi
# VERSION is the project's four-field version; the package's ProductVersion is its three-field
# form (see product_version).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly stage=${1:?usage: msi.sh STAGE VERSION OUT.msi} version=${2:?} out=${3:?}
readonly upgrade_code='{6B1C7D1A-5C6E-4E0B-9E1E-2F7A3B4C5D60}'
log() { echo "msi.sh: $*" >&2; }

# Windows Installer compares three fields of a version (each at most 255.255.65535) and ignores
# a fourth: a.b.c.d becomes a.b.(c*1000+d), so 2.3.0.4 is 2.3.4 and 2.3.1.12 is 2.3.1012, and
# every build that differs in any field has a version of its own.
product_version() {
    local a b c d
    IFS=. read -r a b c d <<<"$1"
    if [[ -z $d || $a -gt 255 || $b -gt 255 || $c -gt 64 || $d -gt 999 ]]; then
        log "version $1 has no three-field form: a.b.c.d needs a, b <= 255, c <= 64, d <= 999"
        return 1
    fi
    echo "$a.$b.$((c * 1000 + d))"
}

# idt FILE COLUMNS TYPES TABLE_AND_KEYS ROWS...: a table in msibuild's text form (tab-separated,
# CR LF line ends); each row's fields separated by "|".
idt() {
    local file=$1 columns=$2 types=$3 keys=$4 row
    shift 4
    {
        printf '%s\r\n' "${columns// /$'\t'}" "${types// /$'\t'}" "${keys// /$'\t'}"
        for row in "$@"; do
            printf '%s\r\n' "${row//|/$'\t'}"
        done
    } >"$file"
}

query() { msibuild "$out" -q "$1"; }

# Custom action types: 2 an EXE from the Binary table, 34 an EXE with a working folder, 51 a
# property set; +64 its exit code is not looked at; +256 runs only on rollback; +1024 runs in
# the installation's script (deferred); +2048 runs as the system account.
readonly helper=2 helper_unchecked=66 helper_rollback=3394 command_deferred=3106 set_property=51

# The folder as a command-line argument: "[INSTALLDIR]" ends in a backslash, which would escape
# the closing quotation mark; "[INSTALLDIR]." names the same folder.
readonly folder_arg='"[INSTALLDIR]."'

rights_command() {
    echo "\"[SystemFolder]icacls.exe\" \"[INSTALLDIR]$1\" /inheritance:r /grant:r *S-1-5-32-544:F *S-1-5-18:F *S-1-5-32-545:RX"
}

main() {
    local product work
    product=$(product_version "$version")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    mkdir -p "$(dirname "$out")"
    # wixl takes the files' paths relative to its working folder.
    local relative_stage
    relative_stage=$(realpath --relative-to="$root" "$stage")
    (cd "$root" && wixl -a x64 -D "Stage=$relative_stage" -D "Resources=resources" \
        -D "ProductVersion=$product" -o "$out" app/win32/installer/MonitorZelnor.wxs)

    # A rebuild of the same version replaces the installed one too (VersionMaxInclusive); a
    # newer one installed is only found, and the launch condition wixl made refuses to go on.
    idt "$work/Upgrade.idt" "UpgradeCode VersionMin VersionMax Language Attributes Remove ActionProperty" \
        "s38 S20 S20 S255 i4 S255 s72" "Upgrade UpgradeCode VersionMin VersionMax Language Attributes" \
        "$upgrade_code||$product||513||WIX_UPGRADE_DETECTED" \
        "$upgrade_code|$product|||2||WIX_DOWNGRADE_DETECTED"
    msibuild "$out" -i "$work/Upgrade.idt"

    # The two keys an IT person sets per chain; action 0 creates or replaces the key.
    idt "$work/IniFile.idt" "IniFile FileName DirProperty Section Key Value Action Component_" \
        "s72 l255 S72 l96 l128 l255 i2 s72" "IniFile IniFile" \
        "Intervalo|monitor_zelnor.ini|INSTALLDIR|MONITOR|intervalo|[INTERVALO]|0|Intervalo" \
        "Prometheus|monitor_zelnor.ini|INSTALLDIR|MONITOR|prometheus|[PROMETHEUS]|0|Prometheus"
    msibuild "$out" -i "$work/IniFile.idt"
    # Written only when given, and never taken out by a removal or an upgrade (permanent: 16,
    # beside 256 for a 64-bit component).
    query "UPDATE Component SET Condition = 'INTERVALO', Attributes = 272 WHERE Component = 'Intervalo'"
    query "UPDATE Component SET Condition = 'PROMETHEUS', Attributes = 272 WHERE Component = 'Prometheus'"

    # The Event Log's message file is an expandable string ("#%"), as Windows writes it.
    query "UPDATE Registry SET Value = '#%[INSTALLDIR]MonitorZelnor.exe' WHERE Name = 'EventMessageFile'"

    # The program's lock file goes with it, as with the setup's uninstall: it holds nothing of
    # the pharmacy's (install mode 2: on removal).
    query "INSERT INTO RemoveFile (FileKey, Component_, FileName, DirProperty, InstallMode) VALUES ('LockFile', 'Program', 'MonitorZelnor.lock', 'INSTALLDIR', 2)"

    local files=(MonitorZelnor.exe libmariadb.dll COPYING.LIB monitor-zelnor.rules.yml MonitorZelnorHelper.exe)
    local actions=(
        "UseRememberedInstallDir|$set_property|INSTALLDIR|[REMEMBERED_INSTALLDIR]"
        "EndRunningCopies|$helper|Helper|end $folder_arg"
        "LetCopiesStartOnRollback|$helper_rollback|Helper|done $folder_arg"
        "LetCopiesStart|$helper_unchecked|Helper|done $folder_arg"
    )
    local i
    for i in "${!files[@]}"; do
        actions+=("RightsOfFile$i|$command_deferred|SystemFolder|$(rights_command "${files[$i]}")")
    done
    actions+=("RightsOfFolder|$command_deferred|SystemFolder|\"[SystemFolder]icacls.exe\" $folder_arg /grant *S-1-5-32-545:(OI)(CI)M")
    local row name type source target
    for row in "${actions[@]}"; do
        IFS='|' read -r name type source target <<<"$row"
        query "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('$name', $type, '$source', '${target//\'/\'\'}')"
    done

    # The order: the remembered folder before the folders are resolved; the running copies
    # ended once they are, before anything is replaced; their start again written into the
    # rollback first, so that a failed run starts them as a finished one does; the removal of
    # the installed version inside this run's transaction, so that a failure restores it; the
    # rights once the files are there, binaries before the folder. Only an install or upgrade
    # says it is done: the removal of the installed version inside an upgrade must not (Wine
    # passes it no UPGRADINGPRODUCTCODE), and after a removal there is nothing to start.
    local sequence=(
        "AppSearch||50"
        "UseRememberedInstallDir|REMEMBERED_INSTALLDIR AND NOT INSTALLDIR|51"
        "EndRunningCopies||1001"
        "LetCopiesStartOnRollback||1501"
        "RemoveIniValues||3100"
        "WriteIniValues||5100"
        "LetCopiesStart|NOT REMOVE~=\"ALL\"|6601"
    )
    for i in "${!files[@]}"; do
        sequence+=("RightsOfFile$i|NOT REMOVE~=\"ALL\"|$((4001 + i))")
    done
    sequence+=("RightsOfFolder|NOT REMOVE~=\"ALL\"|$((4001 + ${#files[@]}))")
    local condition number
    for row in "${sequence[@]}"; do
        IFS='|' read -r name condition number <<<"$row"
        query "DELETE FROM InstallExecuteSequence WHERE Action = '$name'"
        query "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('$name', '${condition//\'/\'\'}', $number)"
    done
    query "UPDATE InstallExecuteSequence SET Sequence = 1502 WHERE Action = 'RemoveExistingProducts'"
    query "DELETE FROM InstallUISequence WHERE Action = 'UseRememberedInstallDir'"
    query "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('UseRememberedInstallDir', 'REMEMBERED_INSTALLDIR AND NOT INSTALLDIR', 51)"
    # Public properties that the installation's server side takes from the command line.
    query "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INSTALLDIR;INTERVALO;PROMETHEUS' WHERE Property = 'SecureCustomProperties'"
    log "built $out (ProductVersion $product)"
}

main
