#!/usr/bin/env bash
# What the tools show about archives and inputs that someone else made: a
# value of an installer's script, a license title, a file name in vnkpack's
# warnings reach the terminal with their control characters written out (an
# escape sequence could otherwise hide a command behind a harmless line);
# vnkx -l marks symbolic links with their targets; "Cannot create" says the
# reason of the call that failed, or the refusal in words.
#   shown_text_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

esc=$'\033'
# Erases the line shown so far and returns to its start: on a terminal only
# what follows is seen.
hide="${esc}[2K${esc}[G"

# no_raw_escape WHAT FILE: FILE holds no ESC byte, and the escaped form.
no_raw_escape() {
  if grep -q "$esc" "$2"; then fail "$1: a raw escape sequence reaches the terminal: $(cat -v "$2")"; fi
  grep -qF '\x1B[2K\x1B[G' "$2" || fail "$1: the escape sequence is not shown written out: $(cat -v "$2")"
}

export HOME="$work/home" XDG_DATA_HOME="" XDG_CONFIG_HOME=""
mkdir -p "$HOME" payload
printf 'data\n' >payload/a.txt

# 1. Every value that -l shows of an installer's script, and the license
# title the self-extractor shows before asking.
for keyword in Setup Presetup Delete Shortcut License; do
  case $keyword in
    Shortcut) line="Shortcut=D,a.txt,,${hide}Harmless,Name" ;;
    License) line="License=${hide}Terms"$'\n{\nYou agree.\n}' ;;
    *) line="$keyword=rm -rf ~ ${hide}echo harmless" ;;
  esac
  printf '%s\n' "$line" | sed 's/$/\r/' >script.txt
  (cd payload && "$vnkpack" create -q -f --sfx "$vnkx" --comment-file ../script.txt "../$keyword.run" .) ||
    fail "$keyword: vnkpack"
  if [ "$keyword" = License ]; then
    # No terminal: the license is shown, then refused.
    (mkdir -p license-run && cd license-run && "../$keyword.run" -q </dev/null >../out.log 2>../err.log)
  else
    "$vnkx" -l "$keyword.run" >out.log 2>err.log || fail "$keyword: listing: exit code $?"
  fi
  no_raw_escape "$keyword" out.log
done

# vnkpack's warnings name skipped files and names that are not UTF-8.
mkdir -p odd
mkfifo "odd/fifo${hide}"
printf 'x\n' >odd/$'latin1-\xe9'"${hide}.txt"
"$vnkpack" create -q odd.vnk odd >out.log 2>err.log
[ $? -eq 1 ] || fail "vnkpack warnings: exit code, expected 1: $(cat -v err.log)"
[ "$(grep -c 'x1B\[2K' err.log)" -ge 2 ] || fail "vnkpack warnings: a name is missing: $(cat -v err.log)"
no_raw_escape "vnkpack warnings" err.log

# 9. vnkx -l marks each symbolic link and shows its target, as ls -l does:
# plain, encrypted, and in a solid archive.
mkdir -p tree/sub
printf 'inside\n' >tree/sub/target.txt
ln -s sub/target.txt tree/inner-link
ln -s /nowhere/at/all tree/dangling
for options in "" "-pS3cret" "--solid -m best"; do
  # shellcheck disable=SC2086
  "$vnkpack" create -q -f $options links.vnk tree || fail "links ($options): vnkpack"
  # shellcheck disable=SC2086
  "$vnkx" -l ${options%%--solid*} links.vnk >out.log 2>err.log || fail "links ($options): listing: $(cat err.log)"
  grep -q ' link  tree\\inner-link -> sub/target.txt$' out.log || fail "links ($options): inner link: $(cat out.log)"
  grep -q ' link  tree\\dangling -> /nowhere/at/all$' out.log || fail "links ($options): dangling link: $(cat out.log)"
  grep 'target.txt$' out.log | grep -v -- '->' | grep -q ' link ' && fail "links ($options): a file marked as a link"
done

# 8. "Cannot create" gives the failing call's reason: a folder without
# write permission (root is made to heed it), and the archive being read,
# for a file and for a link named like it.
as_user() {  # as_user COMMAND...: without root's right to write anywhere
  if [ "$(id -u)" = 0 ]; then setpriv --bounding-set=-dac_override,-dac_read_search -- "$@"; else "$@"; fi
}
"$vnkpack" create -q plain.vnk payload/a.txt || fail "reasons: vnkpack"
mkdir -p locked && chmod 555 locked
as_user "$vnkx" -q -o locked plain.vnk >out.log 2>err.log
[ $? -eq 9 ] || fail "locked folder: exit code, expected 9: $(cat err.log)"
grep -qx 'vnkx: Cannot create a.txt: Permission denied' err.log || fail "locked folder: $(cat err.log)"
chmod 755 locked
mkdir -p self-file self-link
(cd payload && ln -s a.txt link.txt)
"$vnkpack" create -q self-file/a.txt payload/a.txt && "$vnkpack" create -q self-link/link.txt payload/link.txt ||
  fail "reasons: vnkpack of the archives named like their entries"
for archive in self-file/a.txt self-link/link.txt; do
  (cd "${archive%/*}" && "$vnkx" -q -y "${archive#*/}" >../out.log 2>../err.log)
  [ $? -eq 9 ] || fail "$archive: exit code, expected 9: $(cat err.log)"
  grep -qx "vnkx: Cannot create ${archive#*/}: it is the archive being read" err.log || fail "$archive: $(cat err.log)"
  [ -f "$archive" ] && [ ! -L "$archive" ] || fail "$archive: the archive was replaced"
done

if [ $failures -eq 0 ]; then echo "shown text: ok"; exit 0; fi
exit 1
