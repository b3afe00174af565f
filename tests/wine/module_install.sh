#!/usr/bin/env bash
# The ordinary run: the start dialog shows the script's text and destination,
# Install extracts everything and ends the module with exit code 0. Cancel
# before Install ends it with 255 and extracts nothing; Cancel during the
# run stops it.
#   module_install.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

make_sfx setup.exe $'Title=Install test\nText=Welcome to <b>Install test</b>.</b>\nPath=C:\\install'
start_module setup.exe
expect_ok "start dialog appears" drv wait "Install test" 60000
expect_equal "start text" "$(drv text 'Install test' 103)" "Welcome to Install test."
expect_equal "destination" "$(drv text 'Install test' 101)" 'C:\install'
expect_equal "destination editable" "$(drv enabled 'Install test' 101)" 1
drv click "Install test" 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\install')"

make_sfx cancel.exe $'Title=Cancel test\nPath=C:\\cancelled'
start_module cancel.exe
expect_ok "start dialog appears" drv wait "Cancel test" 60000
drv click "Cancel test" 2
expect_exit_code "$MODULE_PID" 255
[ -e "$(unix_path 'C:\cancelled')" ] && fail "Cancel created the destination"

# Cancel during a run: SIZE of zeros (a small archive, a long run) is
# stopped while the file is being written (under its temporary name: it
# takes its own name only once complete); the half-written file goes and the
# module ends with 255. Returns 1, with no verdict, when the run ended with
# exit 0 and the whole file: the cancel was ignored, or the run ended before
# it could be cancelled (on a loaded machine starting the driver twice can
# take longer than the whole run), so the caller tries once more with a file
# four times larger.
writing() { find "$1" -name '__vnk_*' 2>/dev/null | grep -q .; }
cancel_during_run() {  # cancel_during_run SIZE
  local long
  long=$(unix_path 'C:\long')
  rm -rf "$WORK/large" "$long"
  mkdir -p "$WORK/large"
  truncate -s "$1" "$WORK/large/zero.bin"
  local size
  size=$(stat -c %s "$WORK/large/zero.bin")
  (cd "$WORK/large" && "$VNKPACK" create -f -q -m fastest --sfx "$MODULE" --comment-file "$WORK/long.script" \
    "$WORK/long.exe" zero.bin) || { fail "vnkpack could not make long.exe"; return 0; }
  start_module long.exe
  expect_ok "start dialog appears" drv wait "Long run" 60000
  drv click "Long run" 1
  for _ in $(seq 1 600); do
    writing "$long" && break
    kill -0 "$MODULE_PID" 2>/dev/null || break
    sleep 0.1
  done
  if writing "$long"; then
    drv click "Long run" 2 2>/dev/null  # the window is gone if the run just ended
  elif kill -0 "$MODULE_PID" 2>/dev/null; then
    fail "the run did not start writing"
    return 0
  fi
  wait_exit_code "$MODULE_PID"
  if [ "$EXIT_CODE" = 0 ] && [ "$(stat -c %s "$long/zero.bin" 2>/dev/null)" = "$size" ]; then
    echo "the run ended before it could be cancelled; trying a larger file" >&2
    return 1
  fi
  [ "$EXIT_CODE" = 255 ] || fail "cancel during the run: exit code $EXIT_CODE, expected 255"
  [ -e "$long/zero.bin" ] && fail "the cancelled file is there"
  writing "$long" && fail "the half-written file is left"
  return 0
}
printf 'Title=Long run\r\nPath=C:\\long\r\n' >"$WORK/long.script"
cancel_during_run 300M || cancel_during_run 1200M ||
  fail "the run was not cancelled: twice it ended with exit 0 and the whole file"

# Without a script: the default text, the current folder as destination,
# and Browse.
make_sfx bare.exe ""
start_module bare.exe
expect_ok "start dialog appears" drv wait "$START_TITLE" 60000
expect_contains "default text" "$(drv text "$START_TITLE" 103)" "Press Install button to start extraction."
expect_equal "current folder" "$(unix_path "$(drv text "$START_TITLE" 101)")" "$WORK"
# Browse: the folder browser starts at the desktop; OK takes it.
drv click "$START_TITLE" 102
expect_ok "folder browser" drv wait "Browse for Folder" 60000
drv click "Browse for Folder" 1
desktop="$(wine cmd /c echo %USERPROFILE% | tr -d '\r')\Desktop"
expect_ok "destination from the browser" drv waittext "$START_TITLE" 101 "$desktop"
drv click "$START_TITLE" 2
expect_exit_code "$MODULE_PID" 255
finish
