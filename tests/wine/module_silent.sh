#!/usr/bin/env bash
# Silent runs: mode 1 from the script and from -s or /S on the command line
# shows no window at all and extracts everything (after an error: the summary,
# then the dialog with its log); mode 2 shows the dialog, which runs by itself
# with the destination fixed.
#   module_silent.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

# run_silent WHAT run|run-line ...: no visible window, exit code 0.
run_silent() {
  local what=$1
  shift
  local seen
  seen=$(cd "$WORK" && drv "$@")
  local code=$?
  expect_equal "$what: exit code" "$code" 0
  expect_equal "$what: windows shown" "$seen" ""
}

make_sfx silent1.exe $'Silent=1\nPath=C:\\silent1'
run_silent "Silent=1" run silent1.exe
expect_payload "$(unix_path 'C:\silent1')"

make_sfx plain.exe $'Path=C:\\switch\nOverwrite=1'
run_silent "-s" run plain.exe -s
expect_payload "$(unix_path 'C:\switch')"
run_silent "/S after the name" run-line plain.exe plain.exe/S

# Mode 2 shows the dialog and runs by itself: with a damaged file the run
# stops at its summary without anyone having pressed Install.
make_sfx silent2.exe $'Silent=2\nTitle=Silent two\nPath=C:\\silent2'
corrupt_b silent2.exe
start_module silent2.exe
expect_ok "Silent=2: the summary appears" drv wait Error 60000
expect_equal "Silent=2: dialog shown" "$(drv visible 'Silent two')" 1
expect_equal "Silent=2: destination fixed" "$(drv enabled 'Silent two' 101)" 0
drv click Error 1
expect_ok "Silent=2: Close" drv click "Silent two" 1
expect_exit_code "$MODULE_PID" 3
expect_file "$(unix_path 'C:\silent2')/a.txt" alpha

# Mode 1 with an error: nothing is shown until the summary box; after it the
# dialog appears with its log, and Close ends the module.
make_sfx silent1err.exe $'Silent=1\nTitle=Silent one\nPath=C:\\silent1err'
corrupt_b silent1err.exe
start_module silent1err.exe
expect_ok "Silent=1 with an error: the summary appears" drv wait Error 60000
expect_equal "Silent=1 with an error: dialog hidden behind the summary" "$(drv visible 'Silent one')" 0
drv click Error 1
expect_ok "Silent=1 with an error: the dialog with Close" drv waittext "Silent one" 1 Close 60000
expect_equal "Silent=1 with an error: dialog shown" "$(drv visible 'Silent one')" 1
expect_contains "Silent=1 with an error: log" "$(drv text 'Silent one' 103)" "CRC failed in b.txt"
drv click "Silent one" 1
expect_exit_code "$MODULE_PID" 3
expect_file "$(unix_path 'C:\silent1err')/a.txt" alpha
finish
