#!/usr/bin/env bash
# Shortcuts in all four places (desktop, Programs menu, Start menu, Startup
# folder), each in a subfolder made for it, read back through the shell-link
# object: target made absolute, arguments (after a quoted target they keep
# the space that follows the quote), description, icon and working folder;
# the name from F4 or the target, ".lnk" appended when missing.
#   module_shortcuts.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
cp "$RECORDER" "$WORK/payload/tool.exe"
printf 'icon' >"$WORK/payload/icon.ico"

# Nothing of this may reach the real desktop or menus: Wine's prefix links
# the desktop to the user's home, and its menu builder mirrors shortcuts
# into the desktop environment's menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
export XDG_DATA_HOME="$WORK/xdg-data" XDG_CONFIG_HOME="$WORK/xdg-config"
folder_of() { drv folder "$1"; }
desktop=$(folder_of 16)
desktop_unix=$(unix_path "$desktop")
if [ -L "$desktop_unix" ]; then rm "$desktop_unix" && mkdir -p "$desktop_unix"; fi
case "$(realpath "$desktop_unix")" in "$WINEPREFIX"/*) ;; *) fail "the desktop lies outside the prefix"; finish ;; esac

make_sfx shortcuts.exe 'Title=Shortcut test
Path=C:\short
Silent=1
Shortcut=D,tool.exe --desk,Vendor,Desktop tool,Tool,icon.ico
Shortcut=P,tool.exe,Vendor\Tool
Shortcut=S,""tool.exe"" -a,Vendor,,Run
Shortcut=T,tool.exe/x,Vendor\Start,,tool.lnk'
start_module shortcuts.exe
expect_exit_code "$MODULE_PID" 0

# expect_link WHAT LINK-PATH FIELDS: the link's fields, one a line.
expect_link() {
  [ -f "$(unix_path "$2")" ] || { fail "$1: no shortcut $2"; return; }
  expect_equal "$1" "$(drv link "$2")" "$3"
}
expect_link "desktop" "$desktop\\Vendor\\Tool.lnk" \
  "$(printf 'target=C:\\short\\tool.exe\narguments=--desk\ndescription=Desktop tool\nicon=icon.ico,0\nfolder=C:\\short')"
expect_link "Programs menu" "$(folder_of 2)\\Vendor\\Tool\\tool.exe.lnk" \
  "$(printf 'target=C:\\short\\tool.exe\narguments=\ndescription=\nicon=,0\nfolder=C:\\short')"
expect_link "Start menu" "$(folder_of 11)\\Vendor\\Run.lnk" \
  "$(printf 'target=C:\\short\\tool.exe\narguments= -a\ndescription=\nicon=,0\nfolder=C:\\short')"
expect_link "Startup folder" "$(folder_of 7)\\Vendor\\Start\\tool.lnk" \
  "$(printf 'target=C:\\short\\tool.exe\narguments=/x\ndescription=\nicon=,0\nfolder=C:\\short')"
[ -e "$(unix_path "$(folder_of 7)")/Vendor/Start/tool.lnk.lnk" ] && fail "a second .lnk was appended"
[ -d "$XDG_DATA_HOME" ] && fail "shortcuts reached the desktop environment's menus"
finish
