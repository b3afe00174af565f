#!/usr/bin/env bash
# Takes the screenshots in docs/ from the module running under Wine: the
# start dialog with its text, the log of a run with an error, the license
# dialog and the replace question. The start and license texts are HTML;
# Wine has no browser engine here, so they show in the formatted rendering
# of the rich edit. Needs ImageMagick's import and xdotool.
#   tests/wine/wine-session [--arch KIND] docs/take-screenshots.sh [BUILD_DIR [KIND]]
# KIND is win32 (the default) or win64, the same for the session and the
# module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
kind=${2:-win32}
tests=$root/tests/wine
source "$tests/wine-lib.sh"
source "$tests/module-lib.sh" "$build/$kind/bin/vnksfx.exe" "$build/$kind/bin/vnkdriver.exe" "$build/native/bin/vnkpack"
make_work_dir
make_payload

# Wine draws the window frames itself when no window manager does.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

shoot() {  # shoot TITLE FILE
  sleep 0.5
  import -window "$(xdotool search --name "^$1\$" | head -1)" "$root/docs/$2"
  echo "docs/$2"
}

title="Example Tool Setup"
text=$'<h3>Example Tool 2.1</h3>\n<p>This installs <b>Example Tool</b> on your computer.</p>\n<ul><li>Choose a folder for it below.</li>\n<li>Press <b>Install</b>.</li></ul>'
license=$'<p><b>Example Tool license</b></p>\n<p>Example Tool is <i>free</i> to use.</p>\n<ul><li>You may copy it and give it away.</li>\n<li>It comes <u>without any warranty</u>.</li></ul>'
script=$'Title=Example Tool Setup\nPath=Example Tool\nOverwrite=0\nText\n{\n'"$text"$'\n}\nLicense=Example Tool license\n{\n'"$license"$'\n}'
make_sfx example.exe "$script"
corrupt_b example.exe
start_module example.exe
drv wait "Example Tool license" 60000 >/dev/null
shoot "Example Tool license" license-dialog.png
drv click "Example Tool license" 1
drv wait "$title" 60000 >/dev/null
shoot "$title" start-dialog.png

# A file that exists, then the damaged one: the question, then the log.
destination=$(unix_path "$(drv text "$title" 101)")
mkdir -p "$destination"
printf 'an older alpha\n' >"$destination/a.txt"
drv click "$title" 1
drv wait "Confirm file replace" 60000 >/dev/null
shoot "Confirm file replace" replace-dialog.png
drv click "Confirm file replace" 108
drv wait Error 60000 >/dev/null
drv click Error 1
drv gone Error >/dev/null
shoot "$title" start-dialog-errors.png
drv click "$title" 1
wait "$MODULE_PID" || true
