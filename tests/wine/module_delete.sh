#!/usr/bin/env bash
# Delete before extraction: Delete=*.tmp removes the matching files of the
# destination (a read-only one too) and nothing else, Delete=old the folder
# old with everything in it; Delete=..\x is refused with an error line and
# exit code 1, and the file outside the destination stays. A program of the
# destination that is running cannot be deleted: it is moved to
# NAME.0.tmp, without a word, and that name is recorded for deletion at the
# next restart (the system's pending renames). With a drive's root as the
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

# busy.exe runs (it sleeps) until the session ends; once its image is
# mapped, the system refuses to delete it.
use_recorder
cp "$RECORDER" "$dest/busy.exe"
(cd "$dest" && VNK_SLEEP_MS=600000 exec wine busy.exe) &
busy_pid=$!
track_pid "$busy_pid"
for _ in $(seq 1 300); do grep -q 'busy\.exe' "/proc/$busy_pid/maps" 2>/dev/null && break; sleep 0.1; done
grep -q 'busy\.exe' "/proc/$busy_pid/maps" 2>/dev/null || fail "busy.exe did not start"

make_sfx delete.exe 'Title=Delete test
Path=C:\del
Delete=*.tmp
Delete=old
Delete=busy.exe
Delete=..\x'
start_module delete.exe
expect_ok "start dialog appears" drv wait "Delete test" 60000
drv click "Delete test" 1
expect_ok "summary box" drv wait Error 60000
drv click Error 1
log=$(drv text "Delete test" 103)
expect_contains "log" "$log" 'Not deleted, outside the destination folder: ..\x'
case "$log" in *busy*) fail "the move of a file in use was logged: $log" ;; esac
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
[ -e "$dest/busy.exe" ] && fail "Delete=busy.exe left the running program in place"
cmp -s "$RECORDER" "$dest/busy.exe.0.tmp" || fail "the running program was not moved to busy.exe.0.tmp"
pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>&1 |
  tr -d '\r')
expect_contains "deletion at restart" "$pending" 'C:\del\busy.exe.0.tmp'
kill "$busy_pid" 2>/dev/null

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
