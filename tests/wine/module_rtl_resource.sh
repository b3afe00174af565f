#!/usr/bin/env bash
# A module built with a dialog resource named "RTL" lays out its dialogs
# right to left with no text override asking for it: the start dialog and
# the license dialog are mirrored.
#   module_rtl_resource.sh RTL_MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

expect_mirrored() {  # expect_mirrored TITLE
  local style
  style=$(drv exstyle "$1")
  [ $((0x${style:-0} & 0x00400000)) -ne 0 ] || fail "$1: no right-to-left layout (extended style $style)"
}

make_sfx mirrored.exe $'Title=Mirrored\nPath=C:\\mirrored\nLicense=Mirrored license\n{\nTerms.\n}'
start_module mirrored.exe
expect_ok "license dialog" drv wait "Mirrored license" 60000
expect_mirrored "Mirrored license"
drv click "Mirrored license" 1
expect_ok "start dialog" drv wait Mirrored 60000
expect_mirrored Mirrored
drv click Mirrored 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\mirrored')"
finish
