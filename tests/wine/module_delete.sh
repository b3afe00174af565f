#!/usr/bin/env bash
# Delete before extraction: Delete=*.tmp removes the matching files of the
# destination (a read-only one too) and nothing else, Delete=old the folder
# old with everything in it; Delete=..\x is refused with an error line and
# exit code 1, and the file outside the destination stays. With a drive's root as the
# destination a wildcard stops at the first folder it meets, while a folder
# named without one still goes.
#   module_delete.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

dest=$(unix_path 'C:\del')
mkdir -p "$dest/old/inner" "$dest/older"
printf 'x' >"$dest/x.tmp"
printf 'x' >"$dest/y.TMP"
chmod a-w "$dest/y.TMP"
printf 'x' >"$dest/keep.txt"
printf 'x' >"$dest/old/inner/f.txt"
printf 'outside' >"$(unix_path 'C:\')/x"

make_sfx delete.exe 'Title=Delete test
Path=C:\del
Delete=*.tmp
Delete=old
Delete=..\x'
start_module delete.exe
expect_ok "start dialog appears" drv wait "Delete test" 60000
drv click "Delete test" 1
expect_ok "summary box" drv wait Error 60000
drv click Error 1
expect_contains "log" "$(drv text "Delete test" 103)" 'Not deleted, outside the destination folder: ..\x'
drv click "Delete test" 1
# The installation was not done as its script asked: a warning.
expect_exit_code "$MODULE_PID" 1
[ -e "$dest/x.tmp" ] && fail "Delete=*.tmp left x.tmp"
[ -e "$dest/y.TMP" ] && fail "Delete=*.tmp left the read-only y.TMP"
[ -e "$dest/old" ] && fail "Delete=old left the folder"
[ -d "$dest/older" ] || fail "Delete=old removed older"
expect_file "$dest/keep.txt" x
expect_file "$(unix_path 'C:\')/x" outside
expect_payload "$dest"

# A drive of its own, Q:, for the root case.
mkdir -p "$WORK/q/old/inner" "$WORK/q/kept"
printf 'x' >"$WORK/q/old/inner/f.txt"
ln -s "$WORK/q" "$WINEPREFIX/dosdevices/q:"
make_sfx root.exe 'Silent=1
Path=Q:\
Delete=*.*
Delete=old'
start_module root.exe
expect_exit_code "$MODULE_PID" 0
rm -f "$WINEPREFIX/dosdevices/q:"
[ -d "$WORK/q/kept" ] || fail "Delete=*.* at a drive's root went past a folder"
[ -e "$WORK/q/old" ] && fail "Delete=old at a drive's root left the folder"
expect_payload "$WORK/q"
finish
