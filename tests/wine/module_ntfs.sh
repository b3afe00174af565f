#!/usr/bin/env bash
# Named streams through the module: a read-only file with two streams (made
# by vnkpack --streams from extended attributes) and a one-letter file with
# one, extracted by a silent run. Wine keeps a named stream "file:NAME" as a
# file of that name beside its owner, so that is where the streams are read
# back; the owner keeps its contents, its read-only attribute and its time.
# (Security descriptors cannot be made by vnkpack; the unit tests, which run
# under Wine too, apply them.)
#   module_ntfs.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
mkdir -p "$WORK/payload"

set_attribute() { python3 -c 'import os, sys; os.setxattr(sys.argv[1], sys.argv[2], sys.argv[3].encode())' "$@"; }

printf 'owner\n' >"$WORK/payload/ro.txt"
if ! set_attribute "$WORK/payload/ro.txt" user.one "first stream" 2>/dev/null; then
  echo "skipped: the file system of $WORK takes no user.* extended attributes"
  exit 77
fi
set_attribute "$WORK/payload/ro.txt" user.two "second stream"
touch -d '2020-02-03 04:05:06' "$WORK/payload/ro.txt"
chmod 444 "$WORK/payload/ro.txt"
printf 'short\n' >"$WORK/payload/a"
set_attribute "$WORK/payload/a" user.s "on a one-letter file"

make_sfx streams.exe $'Silent=1\nPath=C:\\ntfs' --streams
(cd "$WORK" && wine streams.exe >/dev/null 2>&1)
expect_equal "exit code" "$?" 0

dest=$(unix_path 'C:\ntfs')
expect_file "$dest/ro.txt" owner
expect_file "$dest/ro.txt:one" "first stream"
expect_file "$dest/ro.txt:two" "second stream"
expect_file "$dest/a" short
expect_file "$dest/a:s" "on a one-letter file"
case "$(stat -c %A "$dest/ro.txt")" in *w*) fail "ro.txt: no longer read-only" ;; esac
expect_equal "ro.txt: time" "$(stat -c %Y "$dest/ro.txt")" "$(stat -c %Y "$WORK/payload/ro.txt")"
finish
