#!/usr/bin/env bash
# The installer script of a Linux self-extractor (vnkx with an archive
# appended, started without an archive argument): Presetup waited for before
# extraction, Delete confined to the destination, Shortcut as freedesktop
# launchers, Setup with its parameters and the arguments after "--", in the
# foreground with its exit code, TempMode with its own folder removed at the
# end (or -o's folder kept); and nothing run for an archive named on the
# command line, with --no-run, or when a step fails (with a line that says
# why).
#   self_extractor_script_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

# The freedesktop places and the temporary folder stay inside the work folder.
export HOME="$work/home" XDG_DATA_HOME="" XDG_CONFIG_HOME="" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
export RECORD="$work/record.txt"

# record.sh notes how it was started: its folder, its arguments, what the
# folder held when it ended, and when that was. SLEEP makes it take longer.
mkdir -p payload
cat >payload/record.sh <<'SCRIPT'
#!/bin/sh
{
  printf 'run %s\n' "$(basename "$0")"
  printf 'cwd %s\n' "$(pwd)"
  for a in "$@"; do printf 'arg [%s]\n' "$a"; done
  [ -n "${SLEEP:-}" ] && sleep "$SLEEP"
  [ -n "${READ:-}" ] && read -r answer && printf 'read %s\n' "$answer"
  printf 'seen %s\n' "$(ls | tr '\n' ' ')"
  printf 'end %s\n' "$(date +%s.%N)"
} >>"$RECORD"
exit "${EXIT:-0}"
SCRIPT
printf 'payload-7431\n' >payload/a.txt
cp payload/record.sh "$work/prep.sh"
chmod +x "$work/prep.sh"

# make_sfx NAME SCRIPT: a self-extractor with the payload and SCRIPT as its comment.
make_sfx() {
  printf '%s' "$2" | sed 's/$/\r/' >"$1.script"
  (cd payload && "$vnkpack" create -f -q --sfx "$vnkx" --comment-file "$work/$1.script" "$work/$1" .) ||
    fail "vnkpack could not make $1"
  chmod +x "$1"
}

# expect_record WHAT LINE...: the record holds these lines, in this order
# (other lines between them are allowed).
expect_record() {
  local what=$1
  shift
  local rest
  rest=$(cat "$RECORD" 2>/dev/null)
  for line in "$@"; do
    case "$rest" in
      *"$line"*) rest=${rest#*"$line"} ;;
      *) fail "$what: \"$line\" not recorded in order: $(cat "$RECORD" 2>/dev/null)"; return ;;
    esac
  done
}

# wait_for_record WHAT N: waits (at most 10 s) until N programs have recorded
# their end, for a program that was not waited for.
wait_for_record() {
  for _ in $(seq 1 100); do [ "$(grep -c '^end' "$RECORD" 2>/dev/null)" = "$2" ] && return; sleep 0.1; done
  fail "$1: fewer than $2 programs recorded their end"
}

fresh_destination() {
  rm -rf dest "$RECORD" "$HOME"/* "$HOME"/.[!.]* 2>/dev/null
  mkdir -p dest/old/inner
  printf 'x' >dest/x.tmp
  printf 'x' >dest/keep.txt
  printf 'x' >dest/old/inner/f.txt
}

printf '#!/bin/sh\nexit 4\n' >"$work/failing-prep.sh"
chmod +x "$work/failing-prep.sh"

# The whole script at work: Presetup before extraction (waited for), Delete,
# the shortcuts, Setup with its parameters and the arguments after "--".
make_sfx setup.run 'Title=Ignored on a terminal
Presetup=%PREP% first
Delete=*.tmp
Delete=old
Shortcut=D,record.sh --desktop,,Runs the recorder,Recorder,icon.png
Shortcut=P,record.sh,Vendor\Tool
Shortcut=T,""record.sh"" -a,,,autostart.lnk
Setup=record.sh /silent "two words"'
fresh_destination
PREP="$work/prep.sh" SLEEP=1 "$work/setup.run" -q -o dest -- extra "two words" >out.log 2>err.log
code=$?
[ "$code" -eq 0 ] || fail "setup: exit code $code; $(cat err.log)"
wait_for_record "setup" 2
# The Presetup program looks at the folder after its one-second sleep: had
# extraction not waited for it, a.txt would be there by then. Its recorded end
# also precedes the extracted file's time, within 50 ms: the kernel stamps
# files from a coarse clock that can lag the program's own by a tick.
expect_record "presetup" "run prep.sh" "cwd $work/dest" "arg [first]" "seen keep.txt old x.tmp"
presetup_end=$(grep -m1 '^end' "$RECORD" | cut -d' ' -f2)
extracted=$(stat -c %.9Z dest/a.txt)
awk -v a="$presetup_end" -v b="$extracted" 'BEGIN { exit !(a < b + 0.05) }' ||
  fail "presetup: ended at $presetup_end, after the extraction ($extracted)"
expect_record "setup" "run record.sh" "cwd $work/dest" "arg [/silent]" "arg [two words]" "arg [extra]" \
  "arg [two words]" "seen a.txt keep.txt record.sh"
[ -e dest/x.tmp ] && fail "Delete=*.tmp left x.tmp"
[ -e dest/old ] && fail "Delete=old left the folder"
[ -e dest/keep.txt ] || fail "Delete=*.tmp removed keep.txt"
[ -x dest/record.sh ] || fail "the setup program did not become executable"
desktop="$HOME/Desktop/Recorder.desktop"
[ -x "$desktop" ] || fail "no executable desktop launcher"
grep -qx "Exec=\"$work/dest/record.sh\" \"--desktop\"" "$desktop" || fail "desktop launcher: $(cat "$desktop")"
grep -qx "Comment=Runs the recorder" "$desktop" || fail "desktop launcher has no comment"
grep -qx "Path=$work/dest" "$desktop" || fail "desktop launcher has no working folder"
grep -qx "Icon=icon.png" "$desktop" || fail "desktop launcher: the icon is a theme name when no such file exists"
menu="$HOME/.local/share/applications/Vendor/Tool/record.sh.desktop"
grep -qx "Exec=\"$work/dest/record.sh\"" "$menu" 2>/dev/null || fail "menu launcher missing or wrong"
grep -qx 'Exec="'"$work"'/dest/record.sh" "-a"' "$HOME/.config/autostart/autostart.desktop" 2>/dev/null ||
  fail "autostart launcher missing or wrong"

# Setup runs in the foreground and is waited for: the installer ends after
# it, it reads what the installer was given, and its failure is said in a
# line and becomes the installer's exit code. A failed Presetup program
# stops the installation before anything is extracted, and says so.
make_sfx foreground.run 'Setup=record.sh'
fresh_destination
printf 'yes\n' | READ=1 SLEEP=1 EXIT=3 "$work/foreground.run" -q -o dest >out.log 2>err.log
code=$?
[ "$code" -eq 3 ] || fail "failed Setup: exit code $code, expected 3; $(cat err.log)"
grep -q "record.sh ended with exit code 3" err.log || fail "failed Setup: no line: $(cat err.log)"
expect_record "Setup in the foreground" "run record.sh" "read yes" "end"
make_sfx failed-prep.run 'Presetup=%FAILING_PREP%
Setup=record.sh'
fresh_destination
FAILING_PREP="$work/failing-prep.sh" "$work/failed-prep.run" -q -o dest >out.log 2>err.log
code=$?
[ "$code" -eq 4 ] || fail "failed Presetup: exit code $code, expected 4; $(cat err.log)"
grep -q "failing-prep.sh ended with exit code 4" err.log || fail "failed Presetup: no line: $(cat err.log)"
grep -q "the Setup programs were not run: a Presetup program failed" err.log ||
  fail "failed Presetup: the skipped Setup is not explained: $(cat err.log)"
[ -e dest/a.txt ] && fail "failed Presetup: extracted all the same"
[ -e "$RECORD" ] && fail "failed Presetup: Setup ran"

# A symbolic link of the archive that points anywhere is made as stored,
# and the Setup program still runs.
ln -s /etc/hostname payload/system-link
make_sfx link.run 'Setup=record.sh'
rm payload/system-link
fresh_destination
"$work/link.run" -q -o dest >out.log 2>err.log || fail "absolute link: exit code $?; $(cat err.log)"
[ "$(readlink dest/system-link)" = /etc/hostname ] || fail "absolute link: not made as stored"
expect_record "Setup after an absolute link" "run record.sh"

# -l shows what the script does, in the order it does it.
"$vnkx" -l setup.run >out.log 2>&1 || fail "listing: exit code $?"
expected_listing='Script actions (carried out when the self-extractor starts itself, unless --no-run):
  Presetup=%PREP% first
  Delete=*.tmp
  Delete=old
  Shortcut=D,record.sh --desktop,,Runs the recorder,Recorder,icon.png
  Shortcut=P,record.sh,Vendor\Tool
  Shortcut=T,"record.sh" -a,,,autostart.lnk
  Setup=record.sh /silent "two words"'
[ "$(sed -n '/^Script actions/,$p' out.log)" = "$expected_listing" ] || fail "listing: $(cat out.log)"

# Nothing runs with --no-run, nor for the same file named as an archive.
fresh_destination
PREP="$work/prep.sh" "$work/setup.run" -q --no-run -o dest >out.log 2>err.log || fail "--no-run: exit code $?"
fresh_destination
PREP="$work/prep.sh" "$vnkx" -q -o dest setup.run >out.log 2>err.log || fail "named archive: exit code $?"
sleep 1
[ -e "$RECORD" ] && fail "a program ran with --no-run or for a named archive: $(cat "$RECORD")"
[ -e dest/x.tmp ] || fail "Delete acted with --no-run or for a named archive"
[ -e "$HOME/Desktop" ] && fail "a shortcut was made with --no-run or for a named archive"
[ -e dest/a.txt ] || fail "nothing extracted for a named archive"

# Delete outside the destination is refused, reported, and fails the run:
# its Setup does not run.
make_sfx outside.run 'Delete=..\outside.txt
Delete=../*
Setup=record.sh'
fresh_destination
printf 'keep' >outside.txt
"$work/outside.run" -q -o dest >out.log 2>err.log
code=$?
[ "$code" -eq 1 ] || fail "Delete outside: exit code $code, expected 1"
grep -q 'Not deleted, outside the destination folder: ..\\outside.txt' err.log || fail "Delete outside: $(cat err.log)"
[ -e outside.txt ] || fail "Delete outside removed a file outside the destination"
grep -q "the Setup programs were not run: errors were reported" err.log ||
  fail "Delete outside: the skipped Setup is not explained: $(cat err.log)"
sleep 1
[ -e "$RECORD" ] && fail "Setup ran after a failed Delete"

# A Setup program that cannot be started is reported; a missing Presetup
# program is skipped silently.
make_sfx missing.run 'Presetup=missing-prep
Setup=missing-setup.sh'
fresh_destination
"$work/missing.run" -q -o dest >out.log 2>err.log
code=$?
[ "$code" -eq 1 ] || fail "missing Setup program: exit code $code, expected 1"
grep -q "Cannot run missing-setup.sh" err.log || fail "missing Setup program: $(cat err.log)"
grep -q "missing-prep" err.log && fail "missing Presetup program reported: $(cat err.log)"

# TempMode: a new folder in TMPDIR (VnkSFX0 is taken), the Setup program
# runs from it and is waited for, then that folder goes and nothing else.
make_sfx temp.run 'TempMode
Setup=record.sh from-temp'
rm -f "$RECORD"
mkdir -p "$TMPDIR/VnkSFX0"
printf 'other run' >"$TMPDIR/VnkSFX0/f.txt"
SLEEP=1 "$work/temp.run" -q >out.log 2>err.log || fail "TempMode: exit code $?; $(cat err.log)"
expect_record "TempMode" "cwd $TMPDIR/VnkSFX1" "arg [from-temp]" "seen a.txt record.sh" "end"
[ -e "$TMPDIR/VnkSFX1" ] && fail "TempMode left its folder"
[ -e "$TMPDIR/VnkSFX0/f.txt" ] || fail "TempMode removed another folder"
[ -e a.txt ] && fail "TempMode extracted into the current folder"

# -o wins over TempMode: the files go into that folder, which stays.
rm -f "$RECORD"
"$work/temp.run" -q -o temp-out >out.log 2>err.log || fail "TempMode with -o: exit code $?; $(cat err.log)"
[ -e temp-out/a.txt ] || fail "TempMode with -o: not extracted into the -o folder"
expect_record "TempMode with -o" "cwd $work/temp-out" "arg [from-temp]"
[ -e "$TMPDIR/VnkSFX1" ] && fail "TempMode with -o: a temporary folder was left"

# TempMode that ends early, started from a folder named like a temporary
# one: a temporary folder that cannot be made, or a damaged archive. The
# folder it was started from stays with everything in it.
mkdir -p VnkSFXdata
cp temp.run VnkSFXdata/
printf 'mine' >VnkSFXdata/data.txt
rm -f "$RECORD"
printf 'a file' >"$work/blocker"
(cd VnkSFXdata && TMPDIR="$work/blocker/tmp" ./temp.run -q >../out.log 2>../err.log)
code=$?
[ "$code" -eq 9 ] || fail "TempMode without a temporary folder: exit code $code, expected 9"
[ -e VnkSFXdata/data.txt ] && [ -e VnkSFXdata/temp.run ] || fail "TempMode removed the folder it was started from"
[ -e "$RECORD" ] && fail "TempMode without a temporary folder ran its Setup program"
sed -i 's/payload-7431/PAYLOAD-7431/' VnkSFXdata/temp.run
(cd VnkSFXdata && ./temp.run -q >../out.log 2>../err.log)
code=$?
[ "$code" -ne 0 ] || fail "damaged TempMode archive: exit code 0"
[ -e VnkSFXdata/data.txt ] || fail "damaged TempMode run removed the folder it was started from"
[ -e "$TMPDIR/VnkSFX1" ] && fail "damaged TempMode run left its temporary folder"
[ -e "$RECORD" ] && fail "damaged TempMode run ran its Setup program"

# The dialog commands where they make sense on a terminal: Title and Text
# shown once, a License shown and refused without a terminal unless -y,
# Path as the destination (a relative or ~ path; a Windows form left out
# with a notice), Silent asks and shows nothing.
make_sfx texts.run 'Title=My Installer
Text
{
Welcome to <b>the</b> installer
}
Path=inst/here
License=Terms
{
You agree to this.
}'
make_sfx silent.run 'Silent=1
Title=Quiet one
Path=~/silent-place
License=Terms
{
You agree.
}'
make_sfx windows-path.run 'Path=C:\Program Files\App'
mkdir -p script-runs && cd script-runs || exit 1
"$work/texts.run" -q </dev/null >out.log 2>err.log
[ $? -eq 255 ] || fail "unaccepted license: exit code"
[ -e inst ] && fail "unaccepted license: something was extracted"
grep -q "the license must be accepted" err.log || fail "unaccepted license: no message: $(cat err.log)"
grep -q "You agree to this.$" out.log || fail "license text not shown: $(cat -v out.log)"
"$work/texts.run" -y </dev/null >out.log 2>err.log || fail "license accepted with -y: exit code: $(cat err.log)"
[ "$(grep -c "My Installer" out.log)" -eq 1 ] || fail "title not shown once: $(cat out.log)"
grep -q "Welcome to the installer" out.log || fail "start text not shown: $(cat out.log)"
[ -e inst/here/a.txt ] || fail "Path: not extracted into inst/here"
"$work/silent.run" </dev/null >out.log 2>err.log || fail "Silent: exit code: $(cat err.log)"
[ -e "$HOME/silent-place/a.txt" ] || fail "Silent: not extracted into ~/silent-place"
grep -q "Quiet one\|You agree" out.log && fail "Silent: texts shown: $(cat out.log)"
"$work/windows-path.run" -q </dev/null >out.log 2>err.log || fail "Windows Path: exit code: $(cat err.log)"
grep -q "is no Linux path" err.log || fail "Windows Path: no notice: $(cat err.log)"
[ -e a.txt ] || fail "Windows Path: not extracted into the current folder"
cd "$work" || exit 1

[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))
