#!/usr/bin/env bash
# vnkpack and vnkx as Unix tools: options that never swallow the next word,
# nothing left behind when vnkpack is ended or runs out of memory, Unix
# metadata (modes, folder times, symbolic links, sparse files) and names
# as Linux has them, warnings with their exit code, self-extractors that
# can run, and clear lines for what vnkx cannot read.
#   unix_tools_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

no_temporaries() {  # no_temporaries WHAT
  if ls | grep -q '\.tmp$'; then fail "$1: temporary files left: $(ls | grep '\.tmp$')"; fi
}

umask 022
mkdir -p tree/sub tree/empty
printf 'run me\n' >tree/run.sh && chmod 755 tree/run.sh
printf 'private\n' >tree/private.txt && chmod 600 tree/private.txt
printf 'inside\n' >tree/sub/target.txt
ln -s sub/target.txt tree/inner-link
ln -s /etc/passwd tree/outer-link
touch -d '2001-02-03 04:05:06' tree/sub tree/empty

# 1. -p never takes the next word: without a terminal it is refused, and no
# file named after it is written or replaced.
printf 'mine\n' >f1 && printf 'f2\n' >f2
expect_code 2 "-p before the archive" "$vnkpack" create -q -p out.vnk f1 f2
[ -e out.vnk ] && fail "-p took out.vnk as the password"
expect_code 2 "-p before the archive, -f" "$vnkpack" create -q -f -p out.vnk f1 f2
[ "$(cat f1)" = mine ] || fail "-f -p: f1 was overwritten"
grep -q "no terminal" err.log || fail "-p without a terminal: $(cat err.log)"
expect_code 0 "-pPASSWORD" "$vnkpack" create -q -pS3cret inline.vnk f1
expect_code 0 "vnkx -pPASSWORD" "$vnkx" -q -pS3cret -o out-inline inline.vnk
cmp -s f1 out-inline/f1 || fail "-pPASSWORD: contents differ"

# GNU forms: --method=best, -mbest, combined flags, -V everywhere.
expect_code 0 "-mbest -qf" "$vnkpack" create -qf -mbest best.vnk tree
expect_code 0 "--method=best" "$vnkpack" create -q -f --method=best best.vnk tree
expect_code 0 "vnkx -ty" "$vnkx" -qt best.vnk
for tool in "$vnkpack" "$vnkx"; do
  for option in -V --version; do
    "$tool" $option | grep -q "[0-9]" || fail "$(basename "$tool") $option"
  done
done
expect_code 6 "missing archive" "$vnkx" -q /nonexistent.vnk
grep -qF "vnkx: Cannot open /nonexistent.vnk: No such file or directory" err.log ||
  fail "missing archive: no program name or reason: $(cat err.log)"

# Unix metadata back: modes, folder times, links made as stored, as tar
# makes them; with --secure-links a link leading outside is refused with a
# warning.
expect_code 0 "unix tree" "$vnkpack" create -q unix.vnk tree
expect_code 0 "unix extraction" "$vnkx" -q -o out-unix unix.vnk
[ "$(stat -c %a out-unix/tree/run.sh)" = 755 ] || fail "755 came back $(stat -c %a out-unix/tree/run.sh)"
[ "$(stat -c %a out-unix/tree/private.txt)" = 600 ] || fail "600 came back $(stat -c %a out-unix/tree/private.txt)"
[ "$(stat -c %Y out-unix/tree/sub)" = "$(stat -c %Y tree/sub)" ] || fail "folder time not restored"
[ "$(stat -c %Y out-unix/tree/empty)" = "$(stat -c %Y tree/empty)" ] || fail "empty folder time not restored"
[ "$(readlink out-unix/tree/inner-link)" = sub/target.txt ] || fail "the inner link was not made as a link"
[ "$(readlink out-unix/tree/outer-link)" = /etc/passwd ] || fail "the absolute link was not made as stored"
"$vnkx" -l unix.vnk >out.log
grep -q ' link  tree/outer-link -> /etc/passwd$' out.log || fail "the outer link is not stored as a link: $(cat out.log)"
[ "$(grep -c passwd out.log)" -eq 1 ] || fail "the outer link's target file was packed: $(cat out.log)"
expect_code 1 "--secure-links" "$vnkx" -q --secure-links -o out-secure unix.vnk
[ "$(readlink out-secure/tree/inner-link)" = sub/target.txt ] || fail "--secure-links: the inner link was not made"
[ -e out-secure/tree/outer-link ] || [ -L out-secure/tree/outer-link ] && fail "--secure-links: the outer link was made"
grep -q "leads outside the destination" err.log || fail "--secure-links: no warning: $(cat err.log)"

# A read-only folder of the archive takes its contents again when the
# archive is extracted once more into the same place. Root passes every
# permission, so the run is a plain user's: nobody's, when this runs as root.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}
mkdir -p rotree/rodir && printf 'inner\n' >rotree/rodir/inner.txt && chmod 555 rotree/rodir
expect_code 0 "read-only folder packed" "$vnkpack" create -q ro.vnk rotree
chmod 755 "$work"
mkdir out-ro && chown 65534:65534 out-ro 2>/dev/null
expect_code 0 "read-only folder, first run" as_user "$vnkx" -q -o out-ro ro.vnk
expect_code 0 "read-only folder, second run" as_user "$vnkx" -q -y -o out-ro ro.vnk
[ "$(stat -c %a out-ro/rotree/rodir)" = 555 ] || fail "read-only folder: mode $(stat -c %a out-ro/rotree/rodir)"
cmp -s rotree/rodir/inner.txt out-ro/rotree/rodir/inner.txt || fail "read-only folder: contents differ"

# 6. A name that is not UTF-8: stored as its bytes, a warning, exit code 1.
mkdir -p odd && printf 'latin1\n' >odd/$'caf\xe9.txt'
expect_code 1 "non-UTF-8 name" "$vnkpack" create -q odd.vnk odd
grep -q "not UTF-8" err.log || fail "non-UTF-8 name: no warning: $(cat err.log)"
grep -q "1 warning" err.log || fail "non-UTF-8 name: no summary: $(cat err.log)"
expect_code 0 "non-UTF-8 name extracted" "$vnkx" -q -o out-odd odd.vnk
cmp -s odd/$'caf\xe9.txt' out-odd/odd/$'caf\xe9.txt' || fail "non-UTF-8 name: not extracted under its bytes"

# A "\" in a Linux name would be read back as a folder separator ("a\b.txt"
# as a/b.txt, "..\..\x" as a name that climbs): such names are skipped
# with a warning, a folder with everything in it.
mkdir -p slashed/'x\y' && printf 'a\n' >slashed/'a\b.txt' && printf 'e\n' >slashed/'..\..\evil.txt'
printf 'in\n' >slashed/'x\y'/in.txt && printf 'ok\n' >slashed/plain.txt
expect_code 1 "backslash names" "$vnkpack" create -q slashed.vnk slashed
[ "$(grep -c 'holds a \\' err.log)" -eq 3 ] || fail "backslash names: not each one said: $(cat err.log)"
"$vnkx" -l slashed.vnk >out.log
grep -q ' 2 entries$' out.log && grep -qF 'slashed/plain.txt' out.log ||
  fail "backslash names: not only the folder and its plain file stored: $(cat out.log)"

# 12. Skipped inputs give exit code 1 and a summary line.
mkdir -p special && printf 'x\n' >special/file && mkfifo special/fifo
expect_code 1 "FIFO skipped" "$vnkpack" create -q special.vnk special
grep -q "skipping special/fifo" err.log || fail "FIFO: no warning: $(cat err.log)"
grep -q "1 warning: the archive was written" err.log || fail "FIFO: no summary: $(cat err.log)"
[ -s special.vnk ] || fail "FIFO: no archive"

# Sparse files come back sparse.
truncate -s 64M sparse/big 2>/dev/null || { mkdir -p sparse && truncate -s 64M sparse/big; }
printf 'end' >>sparse/big
expect_code 0 "sparse pack" "$vnkpack" create -q -m normal sparse.vnk sparse
expect_code 0 "sparse extraction" "$vnkx" -q -o out-sparse sparse.vnk
cmp -s sparse/big out-sparse/sparse/big || fail "sparse: contents differ"
[ "$(du -k out-sparse/sparse/big | cut -f1)" -lt 1024 ] || fail "sparse: extracted with $(du -k out-sparse/sparse/big | cut -f1) KiB on disk"

# -C and -T: names as listed, found below the base folder.
printf 'tree/run.sh\n\ntree/sub\n' >list.txt
expect_code 0 "-T -C" "$vnkpack" create -q -T list.txt -C "$work" listed.vnk
"$vnkx" -l listed.vnk >out.log
# Each path is stored under the name given, as on the command line.
grep -qF ' tree/run.sh' out.log && grep -qF ' tree/sub/target.txt' out.log || fail "-T: entries missing: $(cat out.log)"

# Names as given, as tar stores them: the path below -C, with "." parts
# dropped, and a leading "/" and ".." left out (with a note, no warning).
mkdir -p w/proj/lib w/a/src w/b/src && printf 'lib\n' >w/proj/lib/libfoo.so.1
printf 'main\n' >w/a/src/main.c && printf 'other\n' >w/b/src/other.c
while IFS='|' read -r what arguments stored; do
  # shellcheck disable=SC2086  # the arguments are words
  expect_code 0 "$what" "$vnkpack" create -q -f -C w named.vnk $arguments
  "$vnkx" -l named.vnk >list.log 2>&1
  for name in $stored; do
    grep -qF " $name" list.log || fail "$what: $name not stored: $(cat list.log)"
  done
done <<'CASES'
a deep folder and a deep file|proj/lib a/src/main.c|proj/lib proj/lib/libfoo.so.1 a/src/main.c
two folders of one last name|a/src b/src|a/src/main.c b/src/other.c
dot parts and a trailing slash|./proj/./lib/|proj/lib/libfoo.so.1
a climbing path|../w/a/src|w/a/src/main.c
an inner climb|proj/../a/src|a/src/main.c
CASES
expect_code 0 "an absolute path" "$vnkpack" create -q -f absolute.vnk "$work/w/a/src"
grep -q "a leading / and .. are left out" err.log || fail "an absolute path: no note: $(cat err.log)"
"$vnkx" -l absolute.vnk >list.log
grep -qF " ${work#/}/w/a/src/main.c" list.log || fail "an absolute path: not stored without its /: $(cat list.log)"
expect_code 0 "a climbing path" "$vnkpack" create -q -f -C w climb.vnk ../w/a
grep -q "a leading / and .. are left out" err.log || fail "a climbing path: no note: $(cat err.log)"
expect_code 0 "a climbing path extracts" "$vnkx" -q -o out-climb climb.vnk
[ -f out-climb/w/a/src/main.c ] || fail "a climbing path: not extracted inside: $(find out-climb)"
grep -q private out.log && fail "-T: an entry not listed was stored"
printf 'f1\n' | "$vnkpack" create -q -T - stdin.vnk >/dev/null 2>&1 || fail "-T -: exit code"
"$vnkx" -l stdin.vnk | grep -q f1 || fail "-T -: f1 missing"

# Members and exclusions.
expect_code 0 "member" "$vnkx" -q -o out-member unix.vnk tree/sub
[ -e out-member/tree/sub/target.txt ] && [ ! -e out-member/tree/run.sh ] || fail "member: $(find out-member)"
expect_code 0 "exclude" "$vnkx" -q -o out-exclude --exclude='*.txt' --exclude='*link' unix.vnk
[ -e out-exclude/tree/run.sh ] && [ ! -e out-exclude/tree/private.txt ] || fail "exclude: $(find out-exclude)"
expect_code 1 "missing member" "$vnkx" -q -o out-missing-member unix.vnk nothing-here
grep -q "nothing-here: not found in the archive" err.log || fail "missing member: $(cat err.log)"

# Listing: real methods, packed sizes, totals, "1 entry"; -t says Testing.
text 100000 >t.txt
"$vnkpack" create -q -m ppm ppm.vnk t.txt && "$vnkx" -l ppm.vnk >out.log
grep -q " ppm " out.log || fail "listing: a PPM entry is not shown as ppm: $(cat out.log)"
grep -q "1 entry" out.log || fail "listing: no \"1 entry\": $(cat out.log)"
expect_code 0 "testing" "$vnkx" -v -t ppm.vnk
grep -q "Testing t.txt" out.log || fail "-t does not say Testing: $(cat out.log)"
grep -q "Extracting" out.log && fail "-t says Extracting"

# 11. A self-extractor can be run as written, and names itself.
expect_code 0 "sfx" "$vnkpack" create -q --sfx "$vnkx" setup.run f1
[ -x setup.run ] || fail "the self-extractor is not executable"
./setup.run --help | grep -q "Usage: ./setup.run" || fail "the self-extractor's help does not use its name"

# In a Windows self-extractor files and folders are recorded as made on
# Windows, whose module keeps a read-only file read-only (and drops Unix
# modes): vnkx gives them back as Windows entries.
{ printf 'MZ'; head -c 4094 /dev/zero; } >windows-module.exe
printf 'locked\n' >locked.txt && chmod 444 locked.txt
expect_code 0 "Windows self-extractor" "$vnkpack" create -q --sfx ./windows-module.exe win.exe locked.txt tree/run.sh
expect_code 0 "Windows self-extractor extracted" "$vnkx" -q -o out-win win.exe
case "$(stat -c %A out-win/locked.txt)" in *w*) fail "Windows self-extractor: the read-only file became writable" ;; esac
case "$(stat -c %A out-win/tree/run.sh)" in *x*) fail "Windows self-extractor: a Unix mode was stored" ;; esac
chmod u+w locked.txt out-win/locked.txt 2>/dev/null

# 3. A self-extractor with encrypted headers takes -pPASSWORD and --password=.
expect_code 0 "sfx, encrypted headers" "$vnkpack" create -q -pS3cret --encrypt-headers --sfx "$vnkx" enc.run f1
mkdir -p sfx-p sfx-long
(cd sfx-p && ../enc.run -q -pS3cret --no-run </dev/null >/dev/null 2>../err.log) || fail "sfx -pPASSWORD: $(cat err.log)"
(cd sfx-long && ../enc.run -q --password=S3cret --no-run </dev/null >/dev/null 2>../err.log) ||
  fail "sfx --password=: $(cat err.log)"
cmp -s f1 sfx-p/f1 && cmp -s f1 sfx-long/f1 || fail "sfx with a password: contents differ"

# 9. Wrong and missing passwords: one line, no output folder, a table code.
expect_code 0 "encrypted headers" "$vnkpack" create -q -pS3cret --encrypt-headers hdr.vnk f1
expect_code 3 "listing, wrong password" "$vnkx" -l -pwrong hdr.vnk
[ "$(wc -l <err.log)" -eq 1 ] && grep -qi "wrong password" err.log || fail "listing, wrong password: $(cat err.log)"
[ -s out.log ] && fail "listing, wrong password: a table was printed: $(cat out.log)"
expect_code 3 "extraction, wrong password" "$vnkx" -q -pwrong -o out-wrong hdr.vnk
[ -e out-wrong ] && fail "wrong header password: an output folder was made"

# 5. A pipe as the archive: a clear line.
expect_code 2 "archive from a pipe" "$vnkx" -t /dev/stdin < <(cat inline.vnk)
cat inline.vnk | "$vnkx" -t /dev/stdin >out.log 2>err.log
[ $? -ne 0 ] && grep -q "regular file" err.log || fail "archive from a pipe: $(cat err.log)"
cat inline.vnk | "$vnkx" -t - >out.log 2>err.log
[ $? -eq 2 ] && grep -q "cannot come from standard input" err.log || fail "archive as -: $(cat err.log)"

# 10. A later volume named: vnkx starts at the first; a missing one is named.
head -c 300000 /dev/urandom >random.bin
expect_code 0 "volumes" "$vnkpack" create -q --volume-size 100k vol.vnk random.bin
expect_code 0 "test from part 2" "$vnkx" -t vol.part2.vnk
grep -q "vol.part1.vnk" out.log err.log || fail "part 2: the first volume is not named"
expect_code 0 "extract from part 3" "$vnkx" -q -o out-vol vol.part3.vnk
cmp -s random.bin out-vol/random.bin || fail "volumes from part 3: contents differ"
rm vol.part2.vnk
expect_code 2 "missing volume" "$vnkx" -q -o out-missing vol.part1.vnk
grep -q "vol.part2.vnk" err.log || fail "missing volume: not named: $(cat err.log)"

# 7. Storing does not hold a file in memory: 400 MiB pack within 150 MB.
truncate -s 400M sparse-big
(ulimit -v 150000 && "$vnkpack" create -q -m store stored-big.vnk sparse-big >out.log 2>err.log) ||
  fail "-m store of 400 MiB within 150 MB of memory: $(cat err.log)"
"$vnkx" -q -t stored-big.vnk || fail "-m store of 400 MiB: the archive does not test"
rm -f sparse-big stored-big.vnk

# 2. Interrupted or out of memory: no temporary file left, a clear end.
wait_for_file() {  # wait_for_file PATTERN: at most 20 s until a file matches
  for _ in $(seq 1 200); do compgen -G "$1" >/dev/null && return; sleep 0.1; done
}
head -c 40000000 /dev/urandom >big.bin && cp big.bin big2.bin
for signal in INT TERM; do
  "$vnkpack" create -q -m best "killed-$signal.vnk" big.bin big2.bin >/dev/null 2>&1 &
  pid=$!
  wait_for_file "killed-$signal.vnk.*.tmp"
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  [ "$code" -ne 0 ] || fail "SIG$signal: exit code 0"
  no_temporaries "SIG$signal"
  [ -e "killed-$signal.vnk" ] && fail "SIG$signal: an archive was left"
done
# Each method's model is made in its own way: the best LZ level takes its
# memory when the method is made, the PPM model when it starts.
while read -r limit method; do
  # shellcheck disable=SC2086  # the method is two words
  (ulimit -v "$limit" && "$vnkpack" create -q $method oom.vnk f1 >out.log 2>err.log)
  code=$?
  [ "$code" -eq 8 ] || fail "out of memory ($method): exit code $code, expected 8; stderr: $(cat err.log)"
  grep -qi "vnkpack: .*\(out of\|not enough\) memory" err.log || fail "out of memory ($method): no message: $(cat err.log)"
  grep -q "terminate called" err.log && fail "out of memory ($method): an exception escaped"
  no_temporaries "out of memory ($method)"
done <<'LIMITS'
200000 --ppm=8:256
30000 -m best
LIMITS

# Progress: one redrawn line on a terminal that reaches 100 %, none when
# piped; an interrupted run says "cancelled".
mkdir -p many/d && for i in $(seq 1 2000); do printf '%d\n' "$i" >"many/d/f$i"; done
"$on_terminal" --time-limit 120 "$vnkpack" create many.vnk many >shown.log
grep -q "100%" shown.log || fail "vnkpack on a terminal: no bar at 100 %: $(tail -c 300 shown.log | cat -v)"
[ "$(wc -l <shown.log)" -le 3 ] || fail "vnkpack on a terminal: $(wc -l <shown.log) lines"
expect_code 0 "vnkpack piped" "$vnkpack" create many-piped.vnk many
grep -q "%" err.log out.log && fail "vnkpack piped: progress shown"
"$on_terminal" --time-limit 120 "$vnkx" -o out-many many.vnk >shown.log
grep -q "100%" shown.log || fail "vnkx on a terminal: no bar at 100 %: $(tail -c 300 shown.log | cat -v)"
[ "$(wc -l <shown.log)" -le 3 ] || fail "vnkx on a terminal: $(wc -l <shown.log) lines for 2,000 files"
[ "$(find out-many -type f | wc -l)" -eq 2000 ] || fail "vnkx on a terminal: not every file extracted"
head -c 300000000 /dev/urandom >random-big.bin
"$vnkpack" create -q -m store random-big.vnk random-big.bin || fail "random-big: vnkpack"
"$vnkx" -o out-cancel random-big.vnk >/dev/null 2>err.log &
pid=$!
wait_for_file "out-cancel/__vnk_*.tmp"
kill -INT "$pid"
wait "$pid"
code=$?
[ "$code" -eq 255 ] || fail "interrupted vnkx: exit code $code, expected 255"
grep -q "vnkx: cancelled" err.log || fail "interrupted vnkx: not said: $(cat err.log)"
[ -e out-cancel/random-big.bin ] && fail "interrupted vnkx: the file was left"
rm -f random-big.bin random-big.vnk

# -lt lists, then tests; --comment and -lv show the comment.
printf 'Title=Hello\n' >comment.txt
expect_code 0 "comment" "$vnkpack" create -q --comment-file comment.txt commented.vnk f1
expect_code 0 "-lt" "$vnkx" -lt commented.vnk
grep -q "1 entry$" out.log && grep -q "1 entry tested" out.log || fail "-lt: $(cat out.log)"
expect_code 0 "--comment" "$vnkx" --comment commented.vnk
grep -q "Title=Hello" out.log || fail "--comment: $(cat out.log)"
expect_code 0 "-lv" "$vnkx" -lv commented.vnk
grep -q "Title=Hello" out.log || fail "-lv: no comment: $(cat out.log)"

if [ $failures -eq 0 ]; then echo "unix tools: ok"; exit 0; fi
exit 1
