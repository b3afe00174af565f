#!/usr/bin/env bash
# Every example of docs/script.md, packed as the document says and run the
# way its test remark says: the installer is started (with the remark's
# arguments), the named dialogs are answered in order, and the files the
# remark expects must exist (or be absent) afterwards, with the exit code it
# expects (default 0). So the document cannot drift from the module.
#   module_script_examples.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE DOCUMENT
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
document=$5
make_work_dir
make_payload
printf 'Read me first.\n' >"$WORK/payload/readme.txt"

count=$(python3 "$(dirname "$0")/script_examples.py" "$document" "$WORK/examples") || fail "examples not read"
[ "${count:-0}" -gt 0 ] || fail "no examples found in $document"

for test in "$WORK"/examples/*.test; do
  name=$(basename "$test" .test)
  args=() clicks=() expects=() absents=() want_exit=0
  while IFS= read -r line; do
    case "$line" in
      args:*) read -r -a args <<<"${line#args:}" ;;
      click:*) clicks+=("${line#click: }") ;;
      expect:*) expects+=("${line#expect: }") ;;
      absent:*) absents+=("${line#absent: }") ;;
      exit:*) want_exit=${line#exit: } ;;
    esac
  done <"$test"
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
  for path in "${absents[@]}"; do
    [ -e "$(unix_path "$path")" ] && fail "example $name: $path is still there"
  done
  [ $_failures -eq "$before" ] && echo "example $name: ok"
done
finish
