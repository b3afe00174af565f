#!/usr/bin/env bash
# No copy of the password is left in vnkx's or vnkpack's memory when they
# end: each run goes under gdb to its last system call, where every
# writable page is searched for the password and its UTF-16 form
# (secret_scan.py). Given on the command line and typed at a terminal;
# extracting, testing and listing; plain and with encrypted headers. Exits
# 77 (skipped) where gdb cannot run a program, or where the vnkx given (the
# static stub) has not been built.
#   password_memory_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
scan=$(realpath "$(dirname "${BASH_SOURCE[0]}")/secret_scan.py")
if [ ! -x "$2" ]; then
  echo "skipped: no vnkx at $2"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

if ! command -v gdb >/dev/null || ! gdb -q -batch -ex run --args /bin/true >/dev/null 2>&1; then
  echo "skipped: gdb cannot run programs here"
  exit 77
fi

export SECRET='Vk8#qT2mZ4pL9wXr'
printf 'secret contents\n' >f.txt

# under_gdb WHAT COMMAND...: runs COMMAND under gdb with the scan; what the
# password prompts ask for is typed at a terminal after a moment (a prompt
# flushes what was typed before it). Fails unless the run reached its exit
# and left no piece of the password behind.
under_gdb() {
  local what=$1
  shift
  "$on_terminal" --time-limit 300 --prompt assword --answer "$SECRET" --keep-answering \
    gdb -q -batch -x "$scan" --args "$@" >scan.log 2>&1
  grep -q "reached exit" scan.log || fail "$what: did not reach its exit: $(tail -5 scan.log)"
  grep -q "pieces found: 0" scan.log || fail "$what: the password is left in memory: $(grep -a 'secret in\|found' scan.log)"
}

under_gdb "vnkpack -pPASSWORD" "$vnkpack" create -q -p"$SECRET" data.vnk f.txt
under_gdb "vnkpack --encrypt-headers" "$vnkpack" create -q --encrypt-headers -p"$SECRET" headers.vnk f.txt
under_gdb "vnkpack -p, typed" "$vnkpack" create -q -p typed.vnk f.txt
"$vnkx" -q -t -p"$SECRET" typed.vnk || fail "the typed password is not the one given"
under_gdb "vnkx -t" "$vnkx" -q -t -p"$SECRET" data.vnk
under_gdb "vnkx extracting" "$vnkx" -q -o out -p"$SECRET" data.vnk
cmp -s f.txt out/f.txt || fail "vnkx extracting: contents differ"
under_gdb "vnkx -l, encrypted headers" "$vnkx" -l -p"$SECRET" headers.vnk
under_gdb "vnkx -p, typed" "$vnkx" -q -t -p headers.vnk

if [ $failures -eq 0 ]; then echo "password memory: ok"; exit 0; fi
exit 1
