# What the vnkpack-to-vnkx round-trip scripts share; source it with the two
# binaries' paths as arguments. Sets vnkpack, vnkx and a work folder (the
# current folder from now on, removed on exit), and gives `fail`, which
# counts in `failures`, and `text SIZE`, compressible text from the system's
# headers.
set -u
vnkpack=$(realpath "$1")
vnkx=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

text() {  # text SIZE
  find /usr/include -name '*.h' -type f 2>/dev/null | sort | head -400 | xargs cat 2>/dev/null | head -c "$1"
}

# damaged_entry_is_reported METHOD: damage in the packed data of the second
# of two entries packed with METHOD is reported as corrupt (exit code 3),
# and the first entry still extracts.
damaged_entry_is_reported() {
  printf 'first file\n' >one.txt
  text 200000 >two.txt
  "$vnkpack" create -q -m "$1" damaged.vnk one.txt two.txt || fail "damaged: vnkpack"
  local size code
  size=$(stat -c %s damaged.vnk)
  printf '\xff\x00\xff\x00' | dd of=damaged.vnk bs=1 seek=$((size - 3000)) conv=notrunc status=none
  "$vnkx" -q -o out-damaged damaged.vnk >/dev/null 2>err.log
  code=$?
  [ "$code" -eq 3 ] || fail "damaged: exit code $code, expected 3"
  grep -q "two.txt" err.log || fail "damaged: two.txt not reported: $(cat err.log)"
  cmp -s one.txt out-damaged/one.txt || fail "damaged: one.txt not extracted"
}
