#!/usr/bin/env bash
# A run with a damaged file: the log takes over the text area with the
# error line bold and dark red and the lines around it plain, the summary box
# says the installation files are corrupt, Install becomes Close, and the
# module ends with exit code 3. The damaged file was to replace an existing
# one, which survives as it was, with no temporary file left beside it. A
# destination that cannot be made gives the "folder is not accessible" box
# and exit code 1.
#   module_errors.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

title="Damaged archive"
damaged=$(unix_path 'C:\damaged')
mkdir -p "$damaged"
printf 'old\n' >"$damaged/b.txt"
make_sfx damaged.exe $'Title=Damaged archive\nPath=C:\\damaged\nOverwrite=1'
corrupt_b damaged.exe
start_module damaged.exe
expect_ok "start dialog appears" drv wait "$title" 60000
drv click "$title" 1
expect_ok "summary box" drv wait Error 60000
expect_equal "summary text" "$(drv text Error 65535)" \
  "$(printf 'Some installation files are corrupt.\nPlease download a fresh copy and retry the installation')"
drv click Error 1
expect_ok "summary box closed" drv gone Error
log=$(drv text "$title" 103)
expect_contains "log" "$log" "Extracting a.txt"
expect_contains "log" "$log" "CRC failed in b.txt"
expect_equal "error line format" "$(drv format "$title" 103 'CRC failed in b.txt')" "bold=1 color=a00000"
expect_equal "information line format" "$(drv format "$title" 103 'Extracting a.txt')" "bold=0 color=000000"
expect_equal "line after the error" "$(drv format "$title" 103 'Extracting sub')" "bold=0 color=000000"
expect_equal "Install became Close" "$(drv text "$title" 1)" "Close"
expect_equal "Close is enabled" "$(drv enabled "$title" 1)" 1
drv click "$title" 1
expect_exit_code "$MODULE_PID" 3
expect_file "$damaged/a.txt" alpha
expect_file "$damaged/b.txt" old
leftovers=$(find "$damaged" -name '__vnk_*')
expect_equal "temporary files left" "$leftovers" ""

# A destination below a file cannot be made.
printf 'x' >"$(unix_path 'C:\')/blocker"
make_sfx blocked.exe $'Title=Blocked\nPath=C:\\blocker\\dest'
start_module blocked.exe
expect_ok "start dialog appears" drv wait Blocked 60000
drv click Blocked 1
expect_ok "error box" drv wait Error 60000
expect_equal "error text" "$(drv text Error 65535)" "$(printf '"C:\\blocker\\dest"\nfolder is not accessible')"
drv click Error 1
expect_exit_code "$MODULE_PID" 1
finish
