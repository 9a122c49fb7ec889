# shellcheck shell=bash
# A chain's deployment, under Wine: the MSI and the setup run as a deployment tool runs them,
# while the monitor runs on a second Wine desktop, which stands for another user's session:
# the installers cannot see its windows and reach it only through the machine-wide events.
# Sourced by scenario.sh; the helpers are tests/lib/installer.sh's. "deployment" runs them all:
#   deployment_static  what a run cannot show: the setup's codes in its script, the MSI's tables
#   deployment_msi     the MSI's rows of the deployment table (README.md)
#   deployment_setup   the setup's rows
# MZ_MSI names the package to test, MZ_INSTALLER the setup, MZ_STAGE the files both were made
# of, MZ_VERSION their version; the next version and a rebuild are made here from the same files.
# shellcheck disable=SC2154 # work and bin are scenario.sh's

scenario_deployment_msi() {
    local dir=$work/Filial msi=$work/packages/current.msi next=$work/packages/next.msi
    local rebuilt=$work/packages/rebuilt.msi send=$work/filial-zelnor/ENV/ reply=$work/filial-zelnor/REC/
    mkdir -p "$work/packages" "$send" "$reply"
    cp "$MZ_MSI" "$msi"
    "$MZ_ROOT/scripts/windows/msi.sh" "$MZ_STAGE" "$(next_version)" "$next" 2>/dev/null
    "$MZ_ROOT/scripts/windows/msi.sh" "$MZ_STAGE" "$(next_version)" "$rebuilt" 2>/dev/null
    # Nobody answers in the exchange folders: every test fails and is logged.
    mkdir -p "$dir"
    write_settings "$dir" "[zelnor]" "envio=$(winpath "$send")" "resposta=$(winpath "$reply")" \
        "tempo=1000" "[FilialMatriz]" "CodLogica=2"
    printf 'arquivo do sistema da farmacia\r\n' >"$dir/leia-me.txt"
    local w
    w=$(winpath "$dir")

    step "MSI into the pharmacy's folder, with the chain's two keys"
    expect_code "the first install" 0 "start /wait msiexec /i $(winpath "$msi") /qn INSTALLDIR=$w\\ INTERVALO=12 PROMETHEUS=$w"
    local file
    for file in MonitorZelnor.exe MonitorZelnorHelper.exe libmariadb.dll COPYING.LIB monitor-zelnor.rules.yml; do
        [[ -f $dir/$file ]] || fail "$file was not installed"
    done
    [[ $(tr -d '\r' <"$dir/monitor_zelnor.ini") == $'[MONITOR]\nintervalo=12\nprometheus='"$w" ]] ||
        fail "monitor_zelnor.ini holds $(cat -A "$dir/monitor_zelnor.ini")"
    [[ $(msi_products | wc -l) == 1 ]] || fail "$(msi_products | wc -l) entries in Apps"
    [[ $(reg_value 'HKLM\Software\MonitorZelnor' InstallDir) == "$w\\" ]] || fail "the folder is not remembered"
    expect_event_source "$dir"
    # Wine puts an all-users shortcut in the user's Startup folder.
    local menu link
    menu=$(user_programs)
    link=$(startup_link "$menu")
    [[ -f $link ]] || fail "no Startup shortcut"
    [[ -f "$(common_programs)/Monitor Zelnor.lnk" || -f "$menu/Monitor Zelnor.lnk" ]] ||
        fail "no Start-menu shortcut"

    step "the Startup shortcut, started from the system folder, logs in the program folder"
    cp "$dir/MonitorZelnor.exe" "$work/MonitorZelnor.exe.installed"
    cp "$bin/MonitorZelnorFastTick.exe" "$dir/MonitorZelnor.exe"
    (cd "$WINEPREFIX/drive_c/windows/system32" && exec /usr/lib/wine/wine64 start "$(prefix_path "$link")") \
        </dev/null >"$work/program.log" 2>&1 || fail "start could not open the shortcut"
    wait_for 30 runs_in "$dir" || fail "the shortcut started no program in $dir"
    expect wait-ready 30
    wait_for 60 grep -q "Falha ao obter a resposta do zelnor" "$dir/LogZelnor/$(date +%-m).txt" ||
        fail "no failed test was logged in $dir/LogZelnor"
    close_copy
    cp "$work/MonitorZelnor.exe.installed" "$dir/MonitorZelnor.exe"
    rm -rf "$dir/LogZelnor"

    step "the next version with no properties, the monitor running on the other desktop"
    upgrade_while_running "$dir" "start /wait msiexec /i $(winpath "$next") /qn"
    [[ $(msi_products | wc -l) == 1 ]] || fail "$(msi_products | wc -l) entries in Apps after the upgrade"
    local product before
    product=$(msi_products)

    step "the same version rebuilt replaces it; an older version is refused"
    expect_code "the rebuild" 0 "start /wait msiexec /i $(winpath "$rebuilt") /qn"
    [[ $(msi_products | wc -l) == 1 && $(msi_products) != "$product" ]] || fail "the rebuild did not replace the package"
    product=$(msi_products)
    wait_for 30 runs_in "$dir" || fail "the monitor did not come back after the rebuild"
    before=$(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini MonitorZelnor.exe)
    expect_code "the older version" 1603 "start /wait msiexec /i $(winpath "$msi") /qn"
    [[ $(msi_products) == "$product" ]] || fail "the older version changed the installed package"
    [[ $(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini MonitorZelnor.exe) == "$before" ]] ||
        fail "the older version changed files"

    step "removal by msiexec /x: returns when it is done, keeps the pharmacy's and the program's settings"
    before=$(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini)
    expect_code "the removal" 0 "start /wait msiexec /x $product /qn"
    expect_only "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini monitor_zelnor.prom
    [[ $(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini) == "$before" ]] ||
        fail "the removal changed the settings"
    [[ -z $(msi_products) ]] || fail "the entry in Apps stayed"
    ! has_key "$event_source_key" || fail "the Event Log's source stayed registered"
    wait_for 15 none_running || fail "the removal left the program running"
    grep -q '^monitor_zelnor_up 0' "$dir/monitor_zelnor.prom" || fail "the copy did not end cleanly"
}

scenario_deployment_setup() {
    local dir=$work/FilialSetup next=$work/packages/next-setup.exe w
    mkdir -p "$work/packages"
    makensis -V1 -DSTAGE="$MZ_STAGE" -DOUTFILE="$next" -DVERSION="$(next_version)" \
        -DRESOURCES="$MZ_ROOT/resources" "$MZ_ROOT/app/win32/installer/MonitorZelnor.nsi"
    make_branch_folder "$dir"
    w=$(winpath "$dir")
    expect_code "the setup for all users" 0 "start /wait $(winpath "$(setup_exe)") /S /ALLUSERS /D=$w"
    wait_for 30 runs_in "$dir" || fail "the setup started no monitor"
    close_copy

    step "the setup's next version, silent, for all users, the monitor running on the other desktop"
    upgrade_while_running "$dir" "start /wait $(winpath "$next") /S /ALLUSERS /D=$w"

    step "an upgrade that fails part-way (a file another program holds): its code, the program back"
    local old before
    old=$(program_pids)
    hold_file "$w\\libmariadb.dll"
    watch_up "$dir"
    expect_code "the upgrade with a held file" 2 "start /wait $(winpath "$next") /S /ALLUSERS /D=$w"
    expect_brought_back "$dir" "$old"
    stop_watching_up
    release_file

    step "a copy that does not end (an earlier version's in another session): in use"
    close_copy_on_other_desktop
    hold_file "$w\\MonitorZelnor.exe"
    expect_code "the upgrade over a held program" 3 "start /wait $(winpath "$next") /S /ALLUSERS /D=$w"
    release_file

    step "the registered quiet uninstall returns when it is done"
    start_on_other_desktop "$dir"
    wait_for 30 running_on_other_desktop || fail "the monitor did not start on the other desktop"
    local command
    command=$(reg_value "HKLM\\$uninstall_subkey" QuietUninstallString)
    before=$(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini)
    expect_code "the quiet uninstall" 0 "start /wait \"\" $command"
    [[ ! -e $dir/MonitorZelnor.exe && ! -e $dir/libmariadb.dll ]] || fail "the uninstall returned before it was done"
    [[ $(fingerprint "$dir" sistema_tervo.ini leia-me.txt monitor_zelnor.ini) == "$before" ]] ||
        fail "the uninstall changed the settings"
    wait_for 15 none_running || fail "the uninstall left the program running"
    grep -q '^monitor_zelnor_up 0' "$dir/monitor_zelnor.prom" || fail "the copy did not end cleanly"
    wait_for 30 test ! -e "$dir/Uninstall.exe" || fail "the uninstaller left itself behind"
}

# What a run cannot show under Wine: the codes of the setup that Wine cannot provoke (it counts
# its user as an administrator, and its icacls always succeeds), read in the script; and the
# MSI's tables.
# shellcheck disable=SC2016 # NSIS's own ${...} in the patterns
scenario_deployment_static() {
    local nsi=$MZ_ROOT/app/win32/installer/MonitorZelnor.nsi
    grep -A6 'UserInfo::GetAccountType' "$nsi" | grep -q 'SetErrorLevel ${ERROR_ELEVATION_REQUIRED}' ||
        fail "the setup does not end with 740 without administrator rights"
    # Both icacls runs, the files' and the folder's, end a failed run with the rights code.
    [[ $(grep -A5 'icacls.exe' "$nsi" | grep -c 'SetErrorLevel ${EXIT_RIGHTS}') == 2 ]] ||
        fail "the setup does not end with its rights code when icacls fails"

    [[ $(table Property | grep '^ALLUSERS') == $'ALLUSERS\t1' ]] || fail "the MSI is not per machine"
    table Upgrade | grep -q $'\t513\t\tWIX_UPGRADE_DETECTED$' || fail "the upgrade row does not take the same version"
    table Upgrade | grep -q $'\t2\t\tWIX_DOWNGRADE_DETECTED$' || fail "no row finds a newer version"
    [[ $(table Shortcut | awk -F'\t' '$1 == "StartupShortcut" {print $2 "|" $12}') == "StartupFolder|INSTALLDIR" ]] ||
        fail "the Startup shortcut does not start in INSTALLDIR"
    table Property | grep '^SecureCustomProperties' | grep -q 'INSTALLDIR;INTERVALO;PROMETHEUS' ||
        fail "the public properties are not secure"
    table Component | grep -q $'^Intervalo\t.*\t272\tINTERVALO\t' || fail "intervalo is not conditional and permanent"
    table Component | grep -q $'^Prometheus\t.*\t272\tPROMETHEUS\t' || fail "prometheus is not conditional and permanent"
    # The rights in the setup's order, after the files and before the end of the run.
    local rights
    rights=$(table InstallExecuteSequence | awk -F'\t' '$1 ~ /^RightsOf/ {print $3, $1}' | sort -n | cut -d' ' -f2 | tr '\n' ' ')
    [[ $rights == "RightsOfFile0 RightsOfFile1 RightsOfFile2 RightsOfFile3 RightsOfFile4 RightsOfFolder " ]] ||
        fail "the rights run in the order $rights"
    local folder_rights
    folder_rights=$(table CustomAction | awk -F'\t' '$1 == "RightsOfFolder" {print $2 "|" $3 "|" $4}')
    [[ $folder_rights == '3106|SystemFolder|"[SystemFolder]icacls.exe" "[INSTALLDIR]." /grant *S-1-5-32-545:(OI)(CI)M' ]] ||
        fail "the folder's rights are not those of the setup: $folder_rights"
}

scenario_deployment() {
    scenario_deployment_static
    keep_other_desktop
    scenario_deployment_msi
    scenario_deployment_setup
}