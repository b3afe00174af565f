#!/usr/bin/env bash
# What a Linux self-extractor tells and asks its user: its own short --help
# (what it installs, where, its options), an absolute Path taken and the
# destination shown before extracting (and by -l), -o over Path, the
# TempMode question asked on a terminal whatever the script's Silent says
# (declined: nothing extracted, nothing run), and "Cannot run" with its
# reason.
#   linux_installer_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

export HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR" payload
printf 'installed\n' >payload/a.txt
printf 'read me\n' >payload/readme.txt
printf '#!/bin/sh\necho ran >"$RECORD"\n' >payload/setup.sh
export RECORD="$work/record.txt"
bytes=$(cat payload/* | wc -c)

# make_sfx NAME SCRIPT: a self-extractor of the payload with SCRIPT as its comment.
make_sfx() {
  printf '%s' "$2" | sed 's/$/\r/' >"$1.script"
  (cd payload && "$vnkpack" create -f -q --sfx "$vnkx" --comment-file "$work/$1.script" "$work/$1" .) ||
    fail "vnkpack could not make $1"
  chmod +x "$1"
}

# on_terminal ANSWER COMMAND...: runs COMMAND on a terminal, answers the
# first question with ANSWER; prints what it showed and "exit N".
on_terminal() { "$on_terminal" --prompt '\[y/n\]' --wait 0.2 --answer "$1" --show-exit "${@:2}"; }

# An absolute Path: the destination is said before extracting, -l shows it,
# -o changes it.
make_sfx opt.run "Title=Opt Tool
Path=$work/opt/tool
Setup=setup.sh"
./opt.run -y >out.log 2>err.log || fail "absolute Path: exit code $?: $(cat err.log)"
[ -e "$work/opt/tool/a.txt" ] || fail "absolute Path: not extracted there: $(cat out.log err.log)"
grep -qx "Extracting into $work/opt/tool" out.log || fail "absolute Path: the destination is not shown: $(cat out.log)"
[ "$(cat "$RECORD" 2>/dev/null)" = ran ] || fail "absolute Path: Setup did not run"
"$vnkx" -l opt.run >out.log 2>&1 || fail "-l: exit code $?"
grep -qx "Destination: $work/opt/tool (the script's Path); -o DIR changes it" out.log ||
  fail "-l: no destination: $(cat out.log)"
./opt.run -q -y -o other >out.log 2>err.log || fail "-o over Path: exit code $?: $(cat err.log)"
[ -e other/a.txt ] || fail "-o over Path: not extracted into -o's folder"
[ -s out.log ] && fail "-q: the destination is shown: $(cat out.log)"

# The self-extractor's own help: what, where, its options; vnkx's whole help
# with -v, and vnkx's own help unchanged.
./opt.run --help >help.log 2>&1 || fail "--help: exit code $?"
for line in "Opt Tool" "Usage: ./opt.run [OPTION]... [-- ARGS...]" \
            "Installs 3 files, $bytes bytes into $work/opt/tool." "Runs programs of its own after that (-l shows them)." \
            "  -o, --output=DIR   install into DIR instead (made when missing)"; do
  grep -qxF -- "$line" help.log || fail "--help lacks \"$line\": $(cat help.log)"
done
grep -q 'sh opt.run" cannot run it' help.log || fail "--help does not say how to run it"
[ "$(wc -l <help.log)" -le 30 ] || fail "--help is not short: $(wc -l <help.log) lines"
./opt.run --help -v | grep -q "MEMBER|MASK" || fail "--help -v is not vnkx's whole help"
"$vnkx" --help | grep -q "MEMBER|MASK" || fail "vnkx --help changed"
make_sfx temp-help.run 'TempMode'
./temp-help.run -h | grep -qx "Installs 3 files, $bytes bytes into a new temporary folder, removed once its programs have ended." ||
  fail "TempMode --help: $(./temp-help.run -h)"

# The TempMode question is asked on a terminal, also without Silent=0 (the
# script's TempMode makes the run silent); No extracts and runs nothing.
make_sfx question.run 'TempMode=Install the tool now?@Tool
Setup=setup.sh'
rm -f "$RECORD"
on_terminal n "$work/question.run" >shown.log
grep -q "Tool: Install the tool now? \[y/n\]" shown.log || fail "TempMode question not asked: $(cat -v shown.log)"
grep -q "^exit 255" shown.log || fail "TempMode question declined: $(tail -1 shown.log), expected 255"
[ -e "$RECORD" ] && fail "TempMode question declined: Setup ran"
[ -n "$(ls "$TMPDIR")" ] && fail "TempMode question declined: $(ls "$TMPDIR") left in TMPDIR"
on_terminal y "$work/question.run" >shown.log
grep -q "^exit 0" shown.log && [ "$(cat "$RECORD" 2>/dev/null)" = ran ] ||
  fail "TempMode question accepted: $(cat -v shown.log)"
# Without a terminal, and with -y, the answer is yes.
rm -f "$RECORD"
"$work/question.run" -q </dev/null >out.log 2>&1 && [ -e "$RECORD" ] || fail "TempMode without a terminal: $(cat out.log)"
rm -f "$RECORD"
on_terminal n "$work/question.run" -y >shown.log
grep -q "\[y/n\]" shown.log && fail "TempMode with -y: asked: $(cat -v shown.log)"
[ -e "$RECORD" ] || fail "TempMode with -y: Setup did not run"

# "Cannot run" says why: a document is no program, a missing file is missing.
while IFS='|' read -r setup reason; do
  make_sfx cannot.run "Setup=$setup"
  rm -rf dest
  "$work/cannot.run" -q -o dest >out.log 2>err.log
  code=$?
  [ "$code" -eq 1 ] || fail "Setup=$setup: exit code $code, expected 1"
  grep -qF "$setup: $reason" err.log || fail "Setup=$setup: $(cat err.log)"
done <<'CASES'
readme.txt|it is no program (neither a script starting with #! nor an ELF program)
missing.sh|No such file or directory
CASES

[ "$failures" -eq 0 ] && echo "linux installer: ok"
exit $((failures > 0))
