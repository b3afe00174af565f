#!/usr/bin/env bash
# Replacement texts stored between the module and the archive: the start
# dialog's title and a button translated, message 101 translated in the log,
# the dialog and its controls scaled to 120 % x 110 %, and a right-to-left
# layout.
#   module_overrides.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
title="Testinstallation"

near() {  # near WHAT GOT WANT: within two pixels (the scaling rounds down)
  [ "$2" -ge $(($3 - 2)) ] && [ "$2" -le $(($3 + 2)) ] || fail "$1: $2, expected about $3"
}

make_sfx plain.exe $'Path=C:\\overrides'
start_module plain.exe
expect_ok "untranslated dialog" drv wait "$START_TITLE" 60000
read -r width height <<<"$(drv size "$START_TITLE")"
read -r button_width button_height <<<"$(drv size "$START_TITLE" 1)"
drv click "$START_TITLE" 2
expect_exit_code "$MODULE_PID" 255

printf '%s\t%s\t%s\n' \
  '$STARTDLG' "$START_TITLE" "$title" \
  '$STARTDLG' 'Install' 'Installieren' \
  '$STARTDLG' '' '120*110' \
  's' 'Extracting %s' 'Entpacke %s' >"$WORK/texts.txt"
mkdir -p "$(unix_path 'C:\overrides')"
printf 'old\n' >"$(unix_path 'C:\overrides')/a.txt"
make_sfx translated.exe $'Path=C:\\overrides\nOverwrite=0' --texts "$WORK/texts.txt"
start_module translated.exe
expect_ok "translated title" drv wait "$title" 60000
expect_equal "translated button" "$(drv text "$title" 1)" "Installieren"
read -r scaled_width scaled_height <<<"$(drv size "$title")"
near "dialog width" "$scaled_width" $((width * 120 / 100))
near "dialog height" "$scaled_height" $((height * 110 / 100))
read -r scaled_button_width scaled_button_height <<<"$(drv size "$title" 1)"
near "button width" "$scaled_button_width" $((button_width * 120 / 100))
near "button height" "$scaled_button_height" $((button_height * 110 / 100))
drv click "$title" 1
expect_ok "replace question" drv wait "Confirm file replace" 60000
expect_contains "translated log line" "$(drv text "$title" 103)" "Entpacke a.txt"
# Cancel in the question ends the run; the log stays until Close.
drv click "Confirm file replace" 113
expect_ok "Close after the cancel" drv waittext "$title" 1 Close
expect_equal "Close is enabled" "$(drv enabled "$title" 1)" 1
drv click "$title" 1
expect_exit_code "$MODULE_PID" 255

printf '$LTR\tLTR\tRTL\n' >"$WORK/rtl.txt"
make_sfx mirrored.exe $'Title=Mirrored' --texts "$WORK/rtl.txt"
start_module mirrored.exe
expect_ok "mirrored dialog" drv wait Mirrored 60000
style=$(drv exstyle Mirrored)
[ $((0x$style & 0x00400000)) -ne 0 ] || fail "no right-to-left layout (extended style $style)"
drv click Mirrored 2
expect_exit_code "$MODULE_PID" 255
finish
