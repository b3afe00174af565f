#!/usr/bin/env bash
# HTML start and license texts on a system without a browser engine (the
# sessions disable Wine's): the module creates the browser control, finds
# that it cannot make a document and gives up at once, and the text area
# (a rich edit) shows the text with its formatting. The first log line still
# replaces the start text, formats and all.
#   module_html_text.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

text=$'<h3>Example Tool 2.1</h3>\n<p>This installs <b>Example Tool</b> on your computer.</p>\n<ul><li>Press <b>Install</b> to begin.</li><li>Read the <a href="https://example.com/">manual</a> later.</li></ul>'
license=$'<p><b>Terms of use</b></p>\n<p>You may <i>use</i> this program <u>freely</u>.</p>\n<ol><li>Keep this notice.</li><li>No warranty.</li></ol>\n<style>p{color:red}</style><script>document.write("hidden")</script>'
make_sfx html.exe $'Title=HTML test\nPath=C:\\html\nText\n{\n'"$text"$'\n}\nLicense=HTML license\n{\n'"$license"$'\n}'
# A damaged file keeps the dialog open with its log after the run.
corrupt_b html.exe

# The module tells where the browser step gave up on the debug channel.
WINEDEBUG=-all,+debugstr start_module html.exe 2>"$WORK/debug.log"
expect_ok "license appears" drv wait "HTML license" 60000
expect_equal "license text" "$(drv text 'HTML license' 101)" \
  $'Terms of use\n\nYou may use this program freely.\n\n1. Keep this notice.\n2. No warranty.'
# Runs of one format: flags (b bold, i italic, u underline, - none), text.
expect_equal "license formats" "$(drv runs 'HTML license' 101)" \
  'b Terms of use\n
- \nYou may 
i use
-  this program 
u freely
- .\n\n1. Keep this notice.\n2. No warranty.'
drv click "HTML license" 1

expect_ok "start dialog appears" drv wait "HTML test" 60000
expect_equal "start text" "$(drv text 'HTML test' 103)" \
  $'Example Tool 2.1\n\nThis installs Example Tool on your computer.\n\nPress Install to begin.\nRead the manual later.'
# The heading is bold, and the list items (l) have bullets.
expect_equal "start text formats" "$(drv runs 'HTML test' 103)" \
  'b Example Tool 2.1\n
- \nThis installs 
b Example Tool
-  on your computer.\n\n
l Press 
bl Install
l  to begin.\nRead the manual later.'

# Each of the three texts (the default text, the script's, the license) got
# as far as a browser control in place, and no text waited for a document.
notes=$(grep -c "vnksfx: HTML view: the browser control is in place, but loading its HTML engine failed" \
  "$WORK/debug.log")
expect_equal "browser steps given up" "$notes" 3
grep -q "waiting for the browser's document" "$WORK/debug.log" && fail "a text waited for the browser's document"

# The log takes the text area over: no start text, no bullets, no bold but
# the error line's.
drv click "HTML test" 1
expect_ok "summary after the damaged file" drv wait Error 60000
drv click Error 1
log=$(drv runs "HTML test" 103)
expect_contains "log" "$log" "- Extracting a.txt"
expect_contains "log" "$log" "b CRC failed in b.txt"
case "$log" in *"Example Tool"*) fail "the start text outlived the first log line: $log" ;; esac
cut -d' ' -f1 <<<"$log" | grep -q l && fail "bullets outlived the first log line: $log"
drv click "HTML test" 1
expect_exit_code "$MODULE_PID" 3
finish
