#!/usr/bin/env bash
# Encrypted archives made by the real vnkpack and extracted by the real vnkx:
# -p on both sides, the hidden prompts on a terminal (a pseudo-terminal here),
# wrong and missing passwords with their messages and exit codes, and the
# refusals of vnkpack's encryption options. The password never shows in any
# output.
#   encrypted_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"
secret='s3cret-Pässwörd'

# expect_unshown WANT WHAT COMMAND...: expect_code within a time limit (no
# question may hang it), and the password is not in what was printed.
expect_unshown() {
  expect_code "$1" "$2" timeout 60 "${@:3}"
  ! grep -qF -- "$secret" out.log err.log || fail "$2: the password was printed"
}

# No file with contents: an empty file has no data for a password to guard,
# and comes out empty whatever the password.
no_files_in() { [ -z "$(find "$1" -type f -size +0 2>/dev/null)" ]; }

# Runs COMMAND... on a pseudo-terminal, answers each line of ANSWERS (one
# per prompt, in order) when a prompt ending in ": " appears, and prints
# everything the terminal showed; exits with the command's exit code. The
# answer waits a moment: a password prompt discards what was typed before
# it turned the echo off, as it should.
on_terminal() {
  local answers=()
  [ -z "$1" ] || mapfile -t answers <<<"$1"
  "$on_terminal" "${answers[@]/#/--answer=}" "${@:2}"
}

mkdir -p tree/docs
for i in $(seq 1 200); do printf 'line %d of a text that compresses\n' "$i"; done >tree/docs/text.txt
head -c 200000 /dev/urandom >tree/random.bin
: >tree/empty

# Round trips with the password on the command line.
check_tree() {  # check_tree WHAT FOLDER
  diff -r tree "$2/tree" >/dev/null || fail "$1: contents differ"
}
"$vnkpack" create -q --password="$secret" -m normal enc.vnk tree || fail "vnkpack -p"
expect_unshown 0 "encrypted data" "$vnkx" -q -p"$secret" -o out-enc enc.vnk
check_tree "encrypted data" out-enc

"$vnkpack" create -q --password="$secret" --encrypt-headers --enc-version 29 --solid -m good hdr.vnk tree ||
  fail "vnkpack --encrypt-headers"
expect_unshown 0 "encrypted headers, version 29, solid" "$vnkx" -q --password="$secret" -o out-hdr hdr.vnk
check_tree "encrypted headers" out-hdr
expect_unshown 0 "listing with encrypted headers" "$vnkx" -l -p"$secret" hdr.vnk
grep -q 'text.txt' out.log || fail "listing with encrypted headers lacks a name"
# Without the password not even the names can be read.
grep -qa 'text.txt' hdr.vnk && fail "encrypted headers: a name is readable in the archive"

# One salt for the whole archive: the same round trip, headers included.
"$vnkpack" create -q --password="$secret" --salt=archive --encrypt-headers --solid -m normal shared.vnk tree ||
  fail "vnkpack --salt=archive"
expect_unshown 0 "shared salt" "$vnkx" -q -p"$secret" -o out-shared shared.vnk
check_tree "shared salt" out-shared

"$vnkpack" create -q --password="$secret" --encrypt-headers --volume-size 64k vol.vnk tree || fail "vnkpack volumes"
[ -e vol.part3.vnk ] || fail "volumes: fewer than three"
expect_unshown 0 "encrypted volumes" "$vnkx" -q -p"$secret" -o out-vol vol.part1.vnk
check_tree "encrypted volumes" out-vol

# A wrong password: text 112 per file, exit code 3, nothing left behind.
expect_unshown 3 "wrong password" "$vnkx" -q -pwrong -o out-wrong enc.vnk
grep -qF 'CRC failed in the encrypted file tree/docs/text.txt (wrong password ?)' err.log ||
  fail "wrong password: no message for text.txt: $(cat err.log)"
no_files_in out-wrong || fail "wrong password: files left behind: $(find out-wrong -type f)"
expect_unshown 3 "wrong header password" "$vnkx" -q -pwrong -o out-wrong-hdr hdr.vnk
grep -q "CRC failed in the encrypted file .*hdr.vnk (wrong password ?)" err.log ||
  fail "wrong header password: no message naming the archive: $(cat err.log)"
no_files_in out-wrong-hdr || fail "wrong header password: files left behind"

# No terminal and no -p: one line saying what to give, exit code 2, no
# question, no hang, and no output folder.
expect_unshown 2 "no password, no terminal" "$vnkx" -q -o out-none enc.vnk
grep -q "a password is needed: give -pPASSWORD" err.log || fail "no password: no hint: $(cat err.log)"
[ "$(wc -l <err.log)" -eq 1 ] || fail "no password: more than one line: $(cat err.log)"
[ -e out-none ] && fail "no password: an output folder was made"
# With encrypted headers nothing can be read without it: the same.
expect_unshown 2 "header password, no terminal" "$vnkx" -q -o out-none-hdr hdr.vnk
grep -q "hdr.vnk: its headers are encrypted: a password is needed: give -pPASSWORD" err.log ||
  fail "header password: no hint: $(cat err.log)"
[ -e out-none-hdr ] && fail "header password: an output folder was made"

# On a terminal vnkx asks once, without echoing what is typed.
shown=$(on_terminal "$secret" "$vnkx" -q -o out-tty enc.vnk)
[ $? -eq 0 ] || fail "terminal prompt: exit code; shown: $shown"
[ "$(grep -c 'Password for' <<<"$shown")" -eq 1 ] || fail "terminal prompt: not asked exactly once: $shown"
grep -qF -- "$secret" <<<"$shown" && fail "terminal prompt: the password was echoed"
check_tree "terminal prompt" out-tty

# vnkpack -p without a value asks twice on a terminal.
shown=$(on_terminal "$secret"$'\n'"$secret" "$vnkpack" create -p -q asked.vnk tree)
[ $? -eq 0 ] || fail "vnkpack prompt: exit code; shown: $shown"
grep -qF -- "$secret" <<<"$shown" && fail "vnkpack prompt: the password was echoed"
expect_unshown 0 "archive of a typed password" "$vnkx" -q -p"$secret" -o out-asked asked.vnk
check_tree "typed password" out-asked
shown=$(on_terminal "one"$'\n'"two" "$vnkpack" create -p -q differ.vnk tree)
[ $? -ne 0 ] || fail "vnkpack prompt: different passwords accepted"
grep -q "the two passwords differ" <<<"$shown" || fail "vnkpack prompt: no message for different passwords: $shown"
[ -e differ.vnk ] && fail "vnkpack prompt: an archive was written"

# Refusals: a message, exit code 2, no archive.
refuse() {  # refuse WHAT MESSAGE-PART ARGS...
  local what=$1 message=$2
  shift 2
  expect_unshown 2 "$what" "$vnkpack" create "$@"
  grep -qF -- "$message" err.log || fail "$what: no \"$message\" in: $(cat err.log)"
  [ -e bad.vnk ] && fail "$what: an archive was written"
  rm -f bad.vnk
}
refuse "headers without password" "need a password" --encrypt-headers bad.vnk tree
refuse "version without password" "need a password" --enc-version 29 bad.vnk tree
refuse "salt without password" "need a password" --salt archive bad.vnk tree
refuse "unknown salt mode" "bad --salt \"file\" (entry or archive)" -px --salt=file bad.vnk tree
refuse "unknown version" "bad encryption version" -px --enc-version 30 bad.vnk tree
refuse "empty password" "the password is empty" --password= bad.vnk tree
refuse "long password" "longer than 127 bytes" --password="$(head -c 128 /dev/zero | tr '\0' x)" bad.vnk tree
refuse "no terminal to ask on" "no terminal" -p -q bad.vnk tree
# -p alone asks on a terminal; it never takes the next word as the password.
expect_unshown 2 "vnkx -p without a terminal" "$vnkx" -p enc.vnk
grep -q -- "-p alone asks for the password on a terminal" err.log || fail "vnkx -p without a terminal: $(cat err.log)"
shown=$(on_terminal "$secret" "$vnkx" -q -p -o out-p-asked enc.vnk)
[ $? -eq 0 ] || fail "vnkx -p on a terminal: exit code; shown: $shown"
check_tree "vnkx -p on a terminal" out-p-asked
"$vnkpack" create --help | grep -q -- "--encrypt-headers" || fail "vnkpack help lacks --encrypt-headers"
"$vnkpack" create --help | grep -q -- "--salt entry|archive" || fail "vnkpack help lacks --salt"
"$vnkx" --help | grep -q -- "--password\[=PASSWORD\]" || fail "vnkx help lacks -p"

if [ $failures -eq 0 ]; then echo "encrypted round trips: ok"; exit 0; fi
exit 1
