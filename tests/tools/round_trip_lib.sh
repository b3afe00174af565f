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
