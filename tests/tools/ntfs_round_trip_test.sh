#!/usr/bin/env bash
# Named streams through the real tools: the extended attributes user.NAME of
# files and folders are stored by vnkpack --streams, marked by vnkx -l,
# checked by vnkx -t and extracted back equal by vnkx; an attribute that
# makes no stream name is skipped with a warning; a damaged stream is
# reported and leaves no attribute. Exits 77 (skipped) when the work folder's
# file system takes no user.* attributes.
#   ntfs_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

# set_attribute FILE NAME VALUE
set_attribute() { python3 -c 'import os, sys; os.setxattr(sys.argv[1], sys.argv[2], sys.argv[3].encode())' "$@"; }

# The user.* attributes of FILE, one "NAME VALUE-IN-HEX" line each, sorted.
attributes_of() {
  python3 -c '
import os, sys
names = sorted(n for n in os.listxattr(sys.argv[1]) if n.startswith("user."))
for n in names: print(n, os.getxattr(sys.argv[1], n).hex())' "$1"
}

: >probe
if ! set_attribute probe user.probe x 2>/dev/null; then
  echo "skipped: the file system of $work takes no user.* extended attributes"
  exit 77
fi

mkdir -p tree/dir
printf 'alpha\n' >tree/a.txt
set_attribute tree/a.txt user.one "first stream"
python3 -c 'import os; os.setxattr("tree/a.txt", "user.two", bytes((i * 7 + 3) % 256 for i in range(1000)))'
set_attribute tree/a.txt "user.été" accent
set_attribute tree/dir user.note "on the folder"
printf 'read only\n' >tree/ro.txt
set_attribute tree/ro.txt user.r "on a read-only file"
chmod 444 tree/ro.txt
printf 'bravo\n' >tree/bad.txt
set_attribute tree/bad.txt user.a:b "no stream name"

expect_code 1 "vnkpack --streams" "$vnkpack" create -q --streams s.vnk tree
grep -q "skipping the extended attribute user.a:b of tree/bad.txt" err.log || fail "no warning for user.a:b: $(cat err.log)"
grep -q "1 warning: the archive was written" err.log || fail "no summary of the warning: $(cat err.log)"

expect_code 0 "listing" "$vnkx" -l s.vnk
grep -q 'streams:3  tree/a.txt$' out.log || fail "listing: a.txt not marked with 3 streams: $(cat out.log)"
grep -q 'streams:1  tree/dir$' out.log || fail "listing: dir not marked with 1 stream"
grep -q 'streams' <(grep 'bad.txt' out.log) && fail "listing: bad.txt marked"

expect_code 0 "test mode" "$vnkx" -t -o out-test s.vnk
[ -e out-test/tree ] && fail "test mode wrote files"

expect_code 0 "extraction" "$vnkx" -q -o out s.vnk
diff -r tree out/tree >/dev/null || fail "contents differ"
for entry in a.txt dir ro.txt; do
  [ "$(attributes_of "tree/$entry")" = "$(attributes_of "out/tree/$entry")" ] || fail "$entry: attributes differ"
done
[ -z "$(attributes_of out/tree/bad.txt)" ] || fail "bad.txt: an attribute came back"
[ "$(stat -c %A out/tree/ro.txt)" = "-r--r--r--" ] || fail "ro.txt became writable"
[ "$(stat -c %Y tree/ro.txt)" = "$(stat -c %Y out/tree/ro.txt)" ] || fail "ro.txt: modification time changed"

# A symbolic link is stored as a link: --streams takes its own attributes,
# never those of what it points to (a file outside the tree, or nothing).
mkdir -p linked
printf 'outside\n' >outside.txt
set_attribute outside.txt user.secret "not in the tree"
ln -s ../outside.txt linked/to-outside
ln -s missing linked/dangling
expect_code 0 "--streams over links" "$vnkpack" create -q --streams linked.vnk linked
expect_code 0 "listing of links" "$vnkx" -l linked.vnk
grep -q 'streams' out.log && fail "--streams over links: a link's target's attributes were stored: $(cat out.log)"
[ "$(grep -c ' link ' out.log)" -eq 2 ] || fail "--streams over links: the links are missing: $(cat out.log)"

"$vnkpack" create -q plain.vnk tree || fail "vnkpack without --streams"
"$vnkx" -l plain.vnk | grep -q streams && fail "streams stored without --streams"

# The first stream's data, stored as it is, damaged in the archive.
sed 's/first stream/FIRST STREAM/' s.vnk >damaged.vnk
expect_code 3 "damaged stream, test mode" "$vnkx" -t damaged.vnk
grep -q 'CRC failed in tree/a.txt:one' err.log || fail "test mode: damage not reported: $(cat err.log)"
expect_code 3 "damaged stream" "$vnkx" -q -o out-damaged damaged.vnk
grep -q 'CRC failed in tree/a.txt:one' err.log || fail "damage not reported: $(cat err.log)"
left=$(attributes_of out-damaged/tree/a.txt)
grep -q '^user.one ' <<<"$left" && fail "damaged stream left an attribute"
grep -q '^user.two ' <<<"$left" || fail "the stream after the damaged one is missing"

if [ $failures -eq 0 ]; then echo "NTFS stream round trips: ok"; exit 0; fi
exit 1
