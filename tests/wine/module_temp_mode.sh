#!/usr/bin/env bash
# TempMode: the question from the script, the next free VnkSFX<n> folder in
# the temporary folder as the fixed destination, a run that starts by
# itself, and the folder removed with everything in it when the module ends.
# No to the question cancels without extracting anything.
#   module_temp_mode.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

temp=$(unix_path "$(wine cmd /c echo %TEMP% | tr -d '\r')")
mkdir -p "$temp/VnkSFX0"

# A damaged file keeps the dialog open after the run, so that the folder can
# be seen before the module ends.
make_sfx temp.exe $'Title=Temp test\nTempMode=Extract now?@Temp question'
corrupt_b temp.exe
start_module temp.exe
expect_ok "question appears" drv wait "Temp question" 60000
expect_equal "question" "$(drv text 'Temp question' 65535)" "Extract now?"
folder=$(drv text "Temp test" 101)
expect_equal "next free folder" "$(unix_path "$folder")" "$temp/VnkSFX1"
drv click "Temp question" 6
expect_ok "summary of the damaged run" drv wait Error 60000
drv click Error 1
expect_equal "destination fixed" "$(drv enabled 'Temp test' 101)" 0
expect_equal "Browse disabled" "$(drv enabled 'Temp test' 102)" 0
expect_file "$temp/VnkSFX1/a.txt" alpha
drv click "Temp test" 1
expect_exit_code "$MODULE_PID" 3
[ -e "$temp/VnkSFX1" ] && fail "the temporary folder is still there"
[ -d "$temp/VnkSFX0" ] || fail "another VnkSFX folder was removed"

make_sfx clean.exe $'Title=Temp clean\nTempMode=Go?@Temp again'
start_module clean.exe
expect_ok "question appears" drv wait "Temp again" 60000
expect_equal "the freed number again" "$(drv text 'Temp clean' 101)" "$folder"
drv click "Temp again" 6
expect_exit_code "$MODULE_PID" 0
[ -e "$temp/VnkSFX1" ] && fail "the temporary folder of the clean run is still there"

start_module clean.exe
expect_ok "question appears" drv wait "Temp again" 60000
drv click "Temp again" 7
expect_exit_code "$MODULE_PID" 255
[ -e "$temp/VnkSFX1" ] && fail "No extracted into the temporary folder"
finish
