#!/usr/bin/env bash
# Where vnkpack writes its archive. A name that is a symbolic link stays a
# link: the archive goes to what it names. A pipe or a device that a name
# leads to (/dev/stdout, a FIFO) is written into. "-" is standard output,
# never a terminal, in one volume; when its reader goes, the run fails.
#   archive_output_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

mkdir -p proj/sub elsewhere
printf 'hello\n' >proj/a.txt && printf 'deeper\n' >proj/sub/b.txt

# tests_whole WHAT ARCHIVE: ARCHIVE holds proj as packed.
tests_whole() {
  "$vnkx" -q -t "$2" >/dev/null 2>err.log || fail "$1: $2 does not test: $(cat err.log)"
  [ "$("$vnkx" -l "$2" | grep -c 'proj')" -eq 4 ] || fail "$1: $2 lacks entries"
}
# still_link WHAT NAME TARGET
still_link() { [ "$(readlink "$2")" = "$3" ] || fail "$1: $2 is no longer a link to $3: $(ls -l "$2")"; }

# Links to a file, to a name that does not exist yet, and to /dev/stdout
# (whose pipe is read by cat): the link stays, what it names gets the archive.
ln -s elsewhere/file.vnk to-file.vnk
ln -s elsewhere/new.vnk dangling.vnk
ln -s /dev/stdout to-stdout.vnk
printf 'old' >elsewhere/file.vnk
"$vnkpack" create -q to-file.vnk proj 2>err.log && fail "link to a file: replaced without -f"
"$vnkpack" create -q -f to-file.vnk proj || fail "link to a file: vnkpack"
"$vnkpack" create -q dangling.vnk proj || fail "dangling link: vnkpack"
"$vnkpack" create -q -f to-stdout.vnk proj | cat >piped.vnk
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "link to /dev/stdout: vnkpack"
still_link "link to a file" to-file.vnk elsewhere/file.vnk
still_link "dangling link" dangling.vnk elsewhere/new.vnk
still_link "link to /dev/stdout" to-stdout.vnk /dev/stdout
tests_whole "link to a file" elsewhere/file.vnk
tests_whole "dangling link" elsewhere/new.vnk
tests_whole "link to /dev/stdout" piped.vnk
ls elsewhere | grep -q '\.tmp$' && fail "links: a temporary file was left: $(ls elsewhere)"

# A FIFO is written into and stays a FIFO.
mkfifo fifo.vnk
timeout 60 cat fifo.vnk >from-fifo.vnk &
reader=$!
"$vnkpack" create -q fifo.vnk proj || { fail "FIFO: vnkpack"; : >fifo.vnk; }
wait $reader
[ -p fifo.vnk ] || fail "FIFO: replaced by $(ls -l fifo.vnk)"
tests_whole "FIFO" from-fifo.vnk

# "-": standard output, redirected or piped.
"$vnkpack" create -q - proj >redirected.vnk || fail "-: vnkpack"
tests_whole "- redirected" redirected.vnk
"$vnkpack" create - proj 2>err.log | cat >piped-dash.vnk
grep -qx "wrote the archive to standard output" err.log || fail "-: not said: $(cat err.log)"
tests_whole "- piped" piped-dash.vnk
[ -e ./- ] && fail "-: a file named - was written"

# Refused: volumes on standard output, an archive onto a terminal.
"$vnkpack" create -q --volume-size 1k - proj >/dev/null 2>err.log && fail "- with volumes: exit code 0"
grep -q "volumes cannot go to standard output" err.log || fail "- with volumes: $(cat err.log)"
"$on_terminal" --show-exit "$vnkpack" create - proj >shown.log
grep -q "not written to a terminal" shown.log && grep -q "exit 2" shown.log ||
  fail "- on a terminal: $(cat -v shown.log | head -c 300)"

# The reader of standard output goes: the write fails and the run with it.
head -c 20000000 /dev/urandom >proj/random.bin
"$vnkpack" create -q -m best - proj 2>err.log | true
code=${PIPESTATUS[0]}
[ "$code" -eq 2 ] || fail "- into a closed pipe: exit code $code, expected 2: $(cat err.log)"
grep -q "cannot write standard output: Broken pipe" err.log || fail "- into a closed pipe: $(cat err.log)"

if [ $failures -eq 0 ]; then echo "archive output: ok"; exit 0; fi
exit 1
