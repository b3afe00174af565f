#!/usr/bin/env bash
# Shortcuts in all four places (desktop, Programs menu, Start menu, Startup
# folder; a place letter of none of them means the desktop, so no unknown
# place exists), each in a subfolder made for it, read back through the shell-link
# object: target made absolute, arguments (after a quoted target they keep
# the space that follows the quote), description, icon and working folder;
# the name from F4 or the target, ".lnk" appended when missing; a hard link
# at a shortcut's place replaced, not written into; a subfolder that leaves
# its place refused with a log line; a shortcut that cannot be made (a file
# stands where its folder would be) left out without a word.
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

# A hard link at a shortcut's place: the shortcut takes the name, the file
# it shared keeps its contents.
mkdir -p "$desktop_unix/Vendor"
printf 'the user'"'"'s notes\n' >"$WORK/notes.txt"
ln "$WORK/notes.txt" "$desktop_unix/Vendor/Tool.lnk"

make_sfx shortcuts.exe 'Title=Shortcut test
Path=C:\short
Silent=1
Shortcut=D,tool.exe --desk,Vendor,Desktop tool,Tool,icon.ico
Shortcut=P,tool.exe,Vendor\Tool
Shortcut=S,""tool.exe"" -a,Vendor,,Run
Shortcut=T,tool.exe/x,Vendor\Start,,tool.lnk
Shortcut=X,tool.exe,Elsewhere,,Unknown place'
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
expect_link "unknown place letter" "$desktop\\Elsewhere\\Unknown place.lnk" \
  "$(printf 'target=C:\\short\\tool.exe\narguments=\ndescription=\nicon=,0\nfolder=C:\\short')"
[ -e "$(unix_path "$(folder_of 7)")/Vendor/Start/tool.lnk.lnk" ] && fail "a second .lnk was appended"
expect_file "$WORK/notes.txt" "the user's notes"
[ "$(ls "$desktop_unix/Vendor")" = Tool.lnk ] || fail "left beside the shortcut: $(ls "$desktop_unix/Vendor")"

# A subfolder that climbs out of its place, or is absolute, makes nothing
# and is said in the log; the installation ends with a warning.
make_sfx climb.exe 'Title=Climbing shortcuts
Path=C:\climb
Silent=1
Shortcut=D,tool.exe,..\..\..\escaped,,Escaped
Shortcut=T,tool.exe,C:\escaped-too,,Escaped'
start_module climb.exe
expect_ok "summary box" drv wait Error 60000
drv click Error 1
expect_contains "log" "$(drv text "Climbing shortcuts" 103)" \
  'Shortcut not made, its folder leads out of its place: ..\..\..\escaped'
expect_contains "log" "$(drv text "Climbing shortcuts" 103)" \
  'Shortcut not made, its folder leads out of its place: C:\escaped-too'
drv click "Climbing shortcuts" 1
expect_exit_code "$MODULE_PID" 1
found=$(find "$WINEPREFIX" -name 'Escaped.lnk' 2>/dev/null)
[ -z "$found" ] || fail "a climbing shortcut was made: $found"
# A file where the shortcut's folder would be: no shortcut, no log line, no
# window, and the installation ends as a clean one.
printf 'a file\n' >"$desktop_unix/Blocked"
make_sfx blocked.exe 'Path=C:\blocked
Silent=1
Shortcut=D,tool.exe,Blocked,,Tool'
seen=$(cd "$WORK" && drv run blocked.exe)
expect_equal "blocked shortcut: exit code" "$?" 0
expect_equal "blocked shortcut: windows shown" "$seen" ""
expect_file "$desktop_unix/Blocked" "a file"
expect_file "$(unix_path 'C:\blocked')/a.txt" alpha

[ -d "$XDG_DATA_HOME" ] && fail "shortcuts reached the desktop environment's menus"
finish
