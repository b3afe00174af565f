#!/usr/bin/env bash
# The license from the script: its title and text shown before the start
# dialog; Decline ends the module with 255, Accept leads to the start dialog.
#   module_license.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

make_sfx license.exe $'Title=License test\nPath=C:\\licensed\nLicense=Terms of use\n{\nYou may use this.\n\nNothing else.\n}'
start_module license.exe
expect_ok "license appears" drv wait "Terms of use" 60000
# The plain rendering: an empty line is one line break, a line end a space.
expect_equal "license text" "$(drv text 'Terms of use' 101)" $'You may use this.\nNothing else. '
drv click "Terms of use" 2
expect_exit_code "$MODULE_PID" 255
[ -e "$(unix_path 'C:\licensed')" ] && fail "Decline extracted something"

start_module license.exe
expect_ok "license appears" drv wait "Terms of use" 60000
drv click "Terms of use" 1
expect_ok "start dialog after Accept" drv wait "License test" 60000
drv click "License test" 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\licensed')"
finish
