#!/usr/bin/env bash
# Signals leave nothing behind. Every signal that would end vnkpack or vnkx
# and can be caught is an interrupt: vnkpack removes its temporary archive
# and ends by the signal, vnkx cancels (exit code 255) and removes the file
# it was writing. SIGPIPE is ignored: a write to a pipe whose reader has
# gone fails instead, and the run goes on to its end.
#   signals_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

wait_for_file() {  # wait_for_file PATTERN: at most 20 s until a file matches
  for _ in $(seq 1 200); do compgen -G "$1" >/dev/null && return; sleep 0.1; done
  fail "no file $1 appeared"
}

# The interrupts beside SIGINT and SIGTERM (tested with the tools' other
# checks): a key, requests, timers, a limit, a real-time signal.
interrupts="QUIT USR1 USR2 ALRM VTALRM XCPU RTMIN"

head -c 40000000 /dev/urandom >big.bin && cp big.bin big2.bin
for signal in PIPE $interrupts; do
  "$vnkpack" create -q -m best "packed-$signal.vnk" big.bin big2.bin >/dev/null 2>&1 &
  pid=$!
  wait_for_file "packed-$signal.vnk.*.tmp"
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  if [ "$signal" = PIPE ]; then
    [ "$code" -eq 0 ] || fail "vnkpack, SIGPIPE: exit code $code, expected 0 (ignored)"
    "$vnkx" -q -t "packed-$signal.vnk" || fail "vnkpack, SIGPIPE: the archive does not test"
  else
    [ "$code" -eq $((128 + $(kill -l "$signal"))) ] || fail "vnkpack, SIG$signal: exit code $code: not ended by it"
    [ -e "packed-$signal.vnk" ] && fail "vnkpack, SIG$signal: an archive was left"
  fi
  compgen -G "packed-$signal.vnk.*.tmp" >/dev/null && fail "vnkpack, SIG$signal: its temporary archive was left"
done
rm -f packed-*.vnk big2.bin

head -c 300000000 /dev/urandom >random.bin
"$vnkpack" create -q random.vnk random.bin || fail "vnkpack of random.bin"
for signal in PIPE $interrupts; do
  "$vnkx" -o "out-$signal" random.vnk >/dev/null 2>err.log &
  pid=$!
  wait_for_file "out-$signal/__vnk_*.tmp"
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  if [ "$signal" = PIPE ]; then
    [ "$code" -eq 0 ] || fail "vnkx, SIGPIPE: exit code $code, expected 0 (ignored)"
    cmp -s random.bin "out-$signal/random.bin" || fail "vnkx, SIGPIPE: the file was not extracted whole"
  else
    [ "$code" -eq 255 ] || fail "vnkx, SIG$signal: exit code $code, expected 255"
    grep -q "vnkx: cancelled" err.log || fail "vnkx, SIG$signal: not said: $(cat err.log)"
    [ -e "out-$signal/random.bin" ] && fail "vnkx, SIG$signal: the file was left"
  fi
  compgen -G "out-$signal/__vnk_*.tmp" >/dev/null && fail "vnkx, SIG$signal: the staged file was left"
  rm -rf "out-$signal"
done

# A real broken pipe: vnkx's lines go to a reader that has gone when the
# next volume is announced, in the middle of the entry.
"$vnkpack" create -q --volume-size 100m vol.vnk random.bin || fail "vnkpack of the volumes"
rm -f random.vnk
"$vnkx" -o out-pipe vol.part1.vnk 2>err.log | true
code=${PIPESTATUS[0]}
[ "$code" -eq 0 ] || fail "vnkx into a closed pipe: exit code $code, expected 0: $(cat err.log)"
cmp -s random.bin out-pipe/random.bin || fail "vnkx into a closed pipe: the file was not extracted whole"
compgen -G "out-pipe/__vnk_*.tmp" >/dev/null && fail "vnkx into a closed pipe: the staged file was left"

# The programs a self-extractor starts get SIGPIPE's default action back.
mkdir -p payload
printf '#!/bin/sh\nawk %s /proc/$$/status >"$RECORD"\n' "'/^SigIgn/ { print \$2 }'" >payload/ignored.sh
printf 'Setup=ignored.sh\r\n' >script.txt
(cd payload && "$vnkpack" create -q --sfx "$vnkx" --comment-file ../script.txt ../setup.run .) || fail "sfx: vnkpack"
mkdir -p dest
RECORD="$work/ignored.txt" ./setup.run -q -o dest </dev/null >/dev/null 2>err.log || fail "sfx: $(cat err.log)"
for _ in $(seq 1 100); do [ -s ignored.txt ] && break; sleep 0.1; done
[ -s ignored.txt ] || fail "sfx: the Setup program did not run"
(( (16#$(cat ignored.txt 2>/dev/null || echo 0) & 0x1000) == 0 )) || fail "sfx: the Setup program runs with SIGPIPE ignored"

if [ $failures -eq 0 ]; then echo "signals: ok"; exit 0; fi
exit 1
