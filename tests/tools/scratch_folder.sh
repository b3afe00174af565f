# How every tools shell test starts; source it first. Sets `work`, a scratch
# folder removed on exit (read-only files in it too), and gives `fail`, which
# says what failed and counts it in `failures`.
set -u
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
