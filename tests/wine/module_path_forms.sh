#!/usr/bin/env bash
# The destination a Path line gives: a folder under the program-files folder
# from the registry, relative to the current folder, absolute, in quotes,
# with an environment variable; the default without a Path line.
#   module_path_forms.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
export VNK_TEST_ROOT='C:\envroot'
program_files=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir |
  tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ -n "$program_files" ] || fail "no ProgramFilesDir in the registry"

# expect_destination PATH_VALUE DESTINATION
expect_destination() {
  make_sfx path.exe "Title=Path test"$'\n'"Path=$1"
  start_module path.exe
  drv wait "Path test" 60000 || fail "Path=$1: no start dialog"
  expect_equal "Path=$1" "$(drv text 'Path test' 101)" "$2"
  drv click "Path test" 2
  expect_exit_code "$MODULE_PID" 255
}

expect_destination 'Tool' "$program_files\\Tool"
expect_destination '.\Tool' 'Tool'
expect_destination 'D:\Tool' 'D:\Tool'
expect_destination '\Tool' '\Tool'
expect_destination '"C:\My Tool"' 'C:\My Tool'
expect_destination '%VNK_TEST_ROOT%\Tool' 'C:\envroot\Tool'

# A relative destination is made below the folder the module started in.
make_sfx relative.exe $'Title=Relative\nPath=.\\Here\\Tool'
start_module relative.exe
expect_ok "start dialog appears" drv wait Relative 60000
drv click Relative 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$WORK/Here/Tool"
finish
