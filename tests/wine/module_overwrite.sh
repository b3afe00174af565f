#!/usr/bin/env bash
# Files that already exist, with Overwrite=0: the replace dialog shows the
# existing file and is answered No (kept), Rename (the new file under the
# name typed in the rename dialog) and Yes to All (this and every later file
# replaced without another question). The rename dialog keeps at most 79
# characters of the name typed, and its Cancel brings the replace question
# back. Install, pressed while a run waits for an answer, starts no second
# run; pressed with no error logged, the start text goes (the area shows
# the log alone). Overwrite=2
# keeps every existing file without asking. (The start text of the rename
# case also shows %sfxname% expanded to the module's path.)
#   module_overwrite.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
mkdir -p "$WORK/payload/z"
printf 'zulu\n' >"$WORK/payload/z/z.txt"
replace="Confirm file replace"

dest=$(unix_path 'C:\existing')
mkdir -p "$dest/sub" "$dest/z"
for name in a.txt b.txt sub/c.txt z/z.txt; do printf 'old\n' >"$dest/$name"; done

make_sfx ask.exe $'Title=Overwrite test\nOverwrite=0\nPath=C:\\existing'
start_module ask.exe
expect_ok "start dialog appears" drv wait "Overwrite test" 60000
drv click "Overwrite test" 1

expect_ok "question for a.txt" drv waittext "$replace" 101 a.txt 60000
expect_equal "existing size" "$(drv text "$replace" 104)" "4 bytes"
expect_equal "new size" "$(drv text "$replace" 105)" "6 bytes"
expect_contains "existing date" "$(drv text "$replace" 106)" "modified on "
drv click "$replace" 109

expect_ok "question for b.txt" drv waittext "$replace" 101 b.txt 60000
drv click "$replace" 110
expect_ok "rename dialog" drv waittext Rename 101 b.txt 60000
drv settext Rename 102 "b-new.txt"
drv click Rename 1
expect_ok "rename dialog closed" drv gone Rename

expect_ok "question for c.txt" drv waittext "$replace" 101 'sub\c.txt' 60000
drv click "$replace" 111
expect_exit_code "$MODULE_PID" 0

expect_file "$dest/a.txt" old
expect_file "$dest/b.txt" old
expect_file "$dest/b-new.txt" bravo
expect_file "$dest/sub/c.txt" charlie
expect_file "$dest/z/z.txt" zulu

# Only a.txt exists in C:\renamed.
renamed=$(unix_path 'C:\renamed')
mkdir -p "$renamed"
printf 'old\n' >"$renamed/a.txt"
long_name=$(printf 'n%.0s' $(seq 1 96)).txt
make_sfx rename.exe $'Title=Rename test\nOverwrite=0\nPath=C:\\renamed\nText=Some start text from %sfxname%'
start_module rename.exe
expect_ok "start dialog appears" drv wait "Rename test" 60000
# %sfxname% in a script value: the module's own path.
expect_contains "start text" "$(drv text 'Rename test' 103)" "Some start text from $(windows_path "$WORK/rename.exe")"
drv click "Rename test" 1
expect_ok "question for a.txt" drv waittext "$replace" 101 a.txt 60000
expect_equal "text area: the log alone" "$(drv text 'Rename test' 103)" "Extracting a.txt"
# Enter on the start dialog while the run waits: ignored (the question stays,
# and no second run asks about a.txt again after it).
drv click "Rename test" 1
drv click "$replace" 110
expect_ok "rename dialog" drv waittext Rename 101 a.txt 60000
expect_ok "the replace question closed for the rename dialog" drv gone "$replace" 5000
drv click Rename 2
expect_ok "rename dialog closed" drv gone Rename
expect_ok "question again after Cancel" drv waittext "$replace" 101 a.txt 60000
drv click "$replace" 110
expect_ok "rename dialog again" drv waittext Rename 101 a.txt 60000
drv settext Rename 102 "$long_name"
drv click Rename 1
expect_exit_code "$MODULE_PID" 0
expect_file "$renamed/a.txt" old
expect_file "$renamed/${long_name:0:79}" alpha
expect_file "$renamed/b.txt" bravo

for name in a.txt b.txt; do printf 'old\n' >"$dest/$name"; done
make_sfx keep.exe $'Silent=1\nOverwrite=2\nPath=C:\\existing'
expect_equal "Overwrite=2: no question" "$(cd "$WORK" && drv run keep.exe)" ""
expect_file "$dest/a.txt" old
expect_file "$dest/b.txt" old
finish
