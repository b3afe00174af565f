#!/usr/bin/env bash
# SavePath: the destination the user chose is remembered in the registry for
# the script's Path destination and offered again by the next run, which
# lists both.
#   module_save_path.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

make_sfx saving.exe $'SavePath\nTitle=Save test\nPath=C:\\Default\\Tool'
start_module saving.exe
expect_ok "start dialog appears" drv wait "Save test" 60000
expect_equal "first run" "$(drv text 'Save test' 101)" 'C:\Default\Tool'
drv settext "Save test" 101 'C:\Chosen\Tool'
drv click "Save test" 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\Chosen\Tool')"
expect_contains "registry value" "$(wine reg query 'HKCU\Software\Vornak SFX' /v 'C%%Default%Tool' | tr -d '\r')" \
  'C:\Chosen\Tool'

start_module saving.exe
expect_ok "start dialog appears" drv wait "Save test" 60000
expect_equal "second run" "$(drv text 'Save test' 101)" 'C:\Chosen\Tool'
expect_equal "choices" "$(drv items 'Save test' 101)" $'C:\\Default\\Tool\nC:\\Chosen\\Tool'
drv click "Save test" 2
expect_exit_code "$MODULE_PID" 255
finish
