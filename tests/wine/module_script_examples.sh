#!/usr/bin/env bash
# Every example of docs/script.md, packed as the document says and run the
# way its test remark says, so the document cannot drift from the module.
# The payload holds a.txt, b.txt, sub/c.txt, readme.txt, and setup.exe and
# tool.exe (the recorder, which notes how it was started). A remark's lines:
#   args: WORDS              the installer's arguments
#   prepare: WINPATH         a file made before the run (its folders too): a
#                            copy of the recorder for a name ending in .exe
#   click: TITLE ID          a dialog answered, in order
#   expect: WINPATH          must exist afterwards
#   absent: WINPATH          must not exist afterwards
#   link: CSIDL RELPATH      a shortcut in that special folder must exist
#   recorded: TEXT           a started program's record holds TEXT
#   exit: CODE               the installer's exit code (default 0)
#   module_script_examples.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE DOCUMENT
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
document=$5
make_work_dir
make_payload
printf 'Read me first.\n' >"$WORK/payload/readme.txt"
cp "$RECORDER" "$WORK/payload/setup.exe"
cp "$RECORDER" "$WORK/payload/tool.exe"
use_recorder
# Shortcuts stay in the prefix: no menu entries mirrored to the desktop
# environment of the machine.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
export XDG_DATA_HOME="$WORK/xdg-data" XDG_CONFIG_HOME="$WORK/xdg-config"

count=$(python3 "$(dirname "$0")/script_examples.py" "$document" "$WORK/examples") || fail "examples not read"
[ "${count:-0}" -gt 0 ] || fail "no examples found in $document"

for test in "$WORK"/examples/*.test; do
  name=$(basename "$test" .test)
  args=() clicks=() expects=() absents=() links=() recordeds=() want_exit=0
  while IFS= read -r line; do
    case "$line" in
      args:*) read -r -a args <<<"${line#args:}" ;;
      click:*) clicks+=("${line#click: }") ;;
      expect:*) expects+=("${line#expect: }") ;;
      absent:*) absents+=("${line#absent: }") ;;
      prepare:*)
        prepared=$(unix_path "${line#prepare: }")
        mkdir -p "$(dirname "$prepared")"
        case "$prepared" in *.exe) cp "$RECORDER" "$prepared" ;; *) printf 'old\n' >"$prepared" ;; esac
        ;;
      link:*) links+=("${line#link: }") ;;
      recorded:*) recordeds+=("${line#recorded: }") ;;
      exit:*) want_exit=${line#exit: } ;;
    esac
  done <"$test"
  rm -f "$RECORD_FILE"
  cp "$WORK/examples/$name.script" "$WORK/$name.script"
  (cd "$WORK/payload" && "$VNKPACK" create -f -q --sfx "$MODULE" --comment-file "$WORK/$name.script" \
    "$WORK/$name.exe" .) || fail "example $name: vnkpack failed"
  start_module "$name.exe" "${args[@]}"
  for click in "${clicks[@]}"; do
    title=${click% *} id=${click##* }
    expect_ok "example $name: \"$title\" appears" drv wait "$title" 60000
    drv click "$title" "$id"
  done
  before=$_failures
  expect_exit_code "$MODULE_PID" "$want_exit"
  for path in "${expects[@]}"; do
    [ -e "$(unix_path "$path")" ] || fail "example $name: $path was not made"
  done
  for link in "${links[@]}"; do
    folder=$(drv folder "${link%% *}")
    [ -f "$(unix_path "$folder\\${link#* }")" ] || fail "example $name: no shortcut ${link#* } in $folder"
  done
  for text in "${recordeds[@]}"; do
    # A program the module does not wait for may still be writing.
    for _ in $(seq 1 100); do grep -qF -- "$text" "$RECORD_FILE" 2>/dev/null && break; sleep 0.1; done
    grep -qF -- "$text" "$RECORD_FILE" 2>/dev/null || fail "example $name: no \"$text\" recorded: $(cat "$RECORD_FILE" 2>/dev/null)"
  done
  for path in "${absents[@]}"; do
    [ -e "$(unix_path "$path")" ] && fail "example $name: $path is still there"
  done
  [ $_failures -eq "$before" ] && echo "example $name: ok"
done
finish
