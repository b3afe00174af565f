#!/usr/bin/env bash
# TempMode with a Setup program: the program runs from the run's own new
# folder (VnkSFX0 is taken), the module waits for it, then removes that
# folder and no other. Started from a folder named like a temporary one,
# every run that ends early (Cancel, license declined, question declined, a
# temporary folder that cannot be made) leaves that folder and its files.
#   module_temp_programs.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
use_recorder
cp "$RECORDER" "$WORK/payload/setup.exe"

temp_windows=$(wine cmd /c echo %TEMP% | tr -d '\r')
temp=$(unix_path "$temp_windows")
mkdir -p "$temp/VnkSFX0"
printf 'another run' >"$temp/VnkSFX0/f.txt"

make_sfx temp.exe $'TempMode\nSetup=setup.exe from-temp'
VNK_SLEEP_MS=1500 start_module temp.exe
expect_exit_code "$MODULE_PID" 0
# Written before the module ended: it was waited for.
expect_equal "Setup in the temporary folder" "$(record_block "arg [from-temp]" | sed -n '1,4p')" \
  "$(printf 'run setup.exe\ncwd %s\\VnkSFX1\narg [from-temp]\nseen a.txt b.txt setup.exe sub ' "$temp_windows")"
[ -e "$temp/VnkSFX1" ] && fail "the temporary folder is still there"
expect_file "$temp/VnkSFX0/f.txt" "another run"

# start_in_data EXE: the module, copied into WORK/VnkSFXdata, started there.
# (0-data.txt comes first in the folder: a deletion that stops at the
# running module would still take it.)
mkdir -p "$WORK/VnkSFXdata"
printf 'mine' >"$WORK/VnkSFXdata/0-data.txt"
start_in_data() {
  cp "$WORK/$1" "$WORK/VnkSFXdata/$1"
  (cd "$WORK/VnkSFXdata" && exec wine "$1") &
  MODULE_PID=$!
  track_pid "$MODULE_PID"
}
expect_data_kept() {
  [ -e "$WORK/VnkSFXdata/0-data.txt" ] && [ -e "$WORK/VnkSFXdata/$2" ] || fail "$1: the folder the module started from lost its files"
}

make_sfx cancel.exe $'Title=Temp cancel\nTempMode\nSilent=0\nSetup=setup.exe cancelled'
start_in_data cancel.exe
expect_ok "start dialog appears" drv wait "Temp cancel" 60000
drv click "Temp cancel" 2
expect_exit_code "$MODULE_PID" 255
expect_data_kept "Cancel" cancel.exe

make_sfx decline.exe $'TempMode\nLicense=Temp terms\n{\nAccept this.\n}\nSetup=setup.exe declined'
start_in_data decline.exe
expect_ok "license appears" drv wait "Temp terms" 60000
drv click "Temp terms" 2
expect_exit_code "$MODULE_PID" 255
expect_data_kept "license declined" decline.exe

make_sfx question.exe $'TempMode=Extract now?@Temp question\nSetup=setup.exe no'
start_in_data question.exe
expect_ok "question appears" drv wait "Temp question" 60000
drv click "Temp question" 7
expect_exit_code "$MODULE_PID" 255
expect_data_kept "question declined" question.exe

# The temporary folder lies below a file: it cannot be made.
printf 'x' >"$(unix_path 'C:\')/temp-blocker"
wine reg add 'HKCU\Environment' /v TEMP /d 'C:\temp-blocker\t' /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v TMP /d 'C:\temp-blocker\t' /f >/dev/null 2>&1
make_sfx blocked.exe $'Title=Temp blocked\nTempMode\nSetup=setup.exe blocked'
start_in_data blocked.exe
expect_ok "error box" drv wait Error 60000
expect_contains "error text" "$(drv text Error 65535)" "folder is not accessible"
drv click Error 1
expect_exit_code "$MODULE_PID" 1
wine reg add 'HKCU\Environment' /v TEMP /d "$temp_windows" /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v TMP /d "$temp_windows" /f >/dev/null 2>&1
expect_data_kept "temporary folder not made" blocked.exe

expect_equal "nothing ran after an early end" "$(grep -c '^run' "$RECORD_FILE")" 1
finish
