#!/usr/bin/env bash
# The HTML view with a browser: vnkbrowser.dll, a stand-in for the system's
# web browser object, is registered in the session's prefix under the web
# browser's and the HTML document's class ids for the length of this test.
# The license and start texts go to it; checked are the calls the view makes,
# in order and with their arguments (and the client site's answers), the
# document the stand-in was given and shows, the view following its window's
# size, and the release order when a dialog closes the view.
#   module_html_browser.sh MODULE_EXE DRIVER_EXE VNKPACK STAND_IN_DLL
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh" "$1" "$2" "$3"
STAND_IN=$4
make_work_dir
make_payload

BROWSER_CLASS='{8856F961-340A-11D0-A96B-00C04FD705A2}'
DOCUMENT_CLASS='{25336920-03F9-11CF-8FD0-00AA00686F13}'

# The prefix's own registrations come back when the test ends, so the
# scenarios after it in the session find the system's classes again.
for class in "$BROWSER_CLASS" "$DOCUMENT_CLASS"; do
  wine regedit /E "$(windows_path "$WORK/saved-$class.reg")" "HKEY_CLASSES_ROOT\\CLSID\\$class" ||
    fail "could not save the registration of $class"
done
restore_classes() {
  for class in "$BROWSER_CLASS" "$DOCUMENT_CLASS"; do
    [ -f "$WORK/saved-$class.reg" ] && wine regedit /S "$(windows_path "$WORK/saved-$class.reg")"
  done
}
trap 'restore_classes; _stop_all' EXIT

dll=$(windows_path "$STAND_IN" | sed 's/\\/\\\\/g')
{
  printf 'REGEDIT4\r\n'
  for class in "$BROWSER_CLASS" "$DOCUMENT_CLASS"; do
    printf '\r\n[HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32]\r\n@="%s"\r\n"ThreadingModel"="Apartment"\r\n' \
      "$class" "$dll"
  done
} >"$WORK/stand-in.reg"
wine regedit /S "$(windows_path "$WORK/stand-in.reg")" || fail "could not register the stand-in"

RECORD="$WORK/browser.txt"
VNK_BROWSER_RECORD=$(windows_path "$RECORD")
export VNK_BROWSER_RECORD

text=$'<h3>Example Tool 2.1</h3>\n<p>This installs <b>Example Tool</b>.</p>'
license=$'<p><b>Terms of use</b></p>\n<p>You may <i>use</i> this.</p>'
make_sfx browser.exe $'Title=Browser test\nPath=C:\\browser\nText\n{\n'"$text"$'\n}\nLicense=Browser license\n{\n'"$license"$'\n}'

# The calls that make a browser for a view of WIDTH x HEIGHT and load one
# document into it, with the client site's answers; a document's size is
# shown as "whole stream read" when the stand-in read as many bytes as the
# stream held.
browser_shown() {  # browser_shown WIDTH HEIGHT
  local place="0,0,$1,$2"
  cat <<END
DllGetClassObject web browser IClassFactory
browser class: CreateInstance IUnknown
Browser.QueryInterface IUnknown
Browser.Release -> 1
Browser.QueryInterface IOleObject
Browser.QueryInterface IPersistStreamInit
Browser.SetClientSite the site
site ambient download control -> DISP_E_MEMBERNOTFOUND
Browser.InitNew
Browser.DoVerb INPLACEACTIVATE site=the site parent=VnkHtmlClassName position=$place
site CanInPlaceActivate -> S_OK
site OnInPlaceActivate -> S_OK
site GetWindow -> S_OK VnkHtmlClassName
site GetWindowContext -> S_OK frame=given document=none position=$place clip=$place frameWindow=VnkHtmlClassName
Browser.DoVerb SHOW site=the site parent=VnkHtmlClassName position=$place
site ShowObject -> S_OK
Browser.DoVerb UIACTIVATE site=the site parent=VnkHtmlClassName position=$place
site OnUIActivate -> S_OK
Browser.QueryInterface IWebBrowser2
Browser.Release -> 3
Browser.Release -> 2
Browser.put_Offline TRUE
DllGetClassObject HTML document IClassFactory
Browser.Navigate about:blank flags=empty frame=empty post=empty headers=empty
Browser.get_Document -> none (still loading)
Browser.get_Document -> the document
Document.QueryInterface IPersistStreamInit
Document.InitNew
Document.Load whole stream read, UTF-8 with a byte order mark
Document.Release -> 2
Document.Release -> 1
END
}
# The HTML window's size given to the browser.
browser_placed() {  # browser_placed WIDTH HEIGHT
  printf '%s\n' "Browser.QueryInterface IOleInPlaceObject" \
    "Browser.SetObjectRects position=0,0,$1,$2 clip=0,0,$1,$2" "Browser.Release -> 2"
}
# The release when the view closes: the view's own interface, then the
# browser closed and its site taken away (the site's references all given
# back but the view's own), in-place deactivation, and the last reference.
browser_closed() {
  cat <<END
Browser.Release -> 1
Browser.QueryInterface IOleObject
Browser.Close NOSAVE
site OnUIDeactivate -> E_NOTIMPL
site OnInPlaceDeactivate -> S_OK
site frame released -> 3
site in-place site released -> 2
Browser.SetClientSite null
site released -> 1
Browser.Release -> 1
Browser.QueryInterface IOleInPlaceObject
Browser.UIDeactivate (not active)
Browser.InPlaceDeactivate (not active)
Browser.Release -> 1
Browser.Release -> 0
Document.Release -> 0
END
}
# The document the browser is given for TEXT (an HTML text without its own
# <html>), as the stand-in shows it.
document_of() { printf '<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8"></head>%s\n</html>' "$1"; }

start_module browser.exe
# The license comes first; the browser takes its text area's place, one
# pixel in on either side, and follows the HTML window when it is resized.
expect_ok "license appears" drv wait "Browser license" 60000
expect_equal "license shown" "$(drv text 'Browser license' 4001)" "$(document_of "$license")"
read -r license_width license_height <<<"$(drv frame 'Browser license' 101)"
expect_equal "license view size" "$(drv size 'Browser license' 4001)" "$((license_width - 2)) $license_height"
expect_ok "resizing the HTML window" drv resizeparent "Browser license" 4001 300 100
expect_equal "license view resized" "$(drv size 'Browser license' 4001)" "300 100"
drv click "Browser license" 1

expect_ok "start dialog appears" drv wait "Browser test" 60000
expect_equal "start text shown" "$(drv text 'Browser test' 4001)" "$(document_of "$text")"
read -r start_width start_height <<<"$(drv frame 'Browser test' 103)"
expect_equal "start view size" "$(drv size 'Browser test' 4001)" "$((start_width - 2)) $start_height"
# The first log line closes the view.
drv click "Browser test" 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\browser')"

# In order: the start dialog's default text, replaced by the script's text
# (the first view closed before the second is made); the license dialog's
# view, resized, and closed with its dialog; the start view closed by the
# first log line.
sw=$((start_width - 2)) lw=$((license_width - 2))
expected=$(
  browser_shown "$sw" "$start_height"
  browser_placed "$sw" "$start_height"
  browser_closed
  browser_shown "$sw" "$start_height"
  browser_placed "$sw" "$start_height"
  browser_shown "$lw" "$license_height"
  browser_placed "$lw" "$license_height"
  browser_placed 300 100
  browser_closed
  browser_closed
)
recorded=$(tr -d '\r' <"$RECORD" | sed 's/stream of \([0-9]*\) bytes, read \1,/whole stream read,/')
[ "$recorded" = "$expected" ] || fail "browser calls differ from the expected ones:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$recorded"))"
finish
