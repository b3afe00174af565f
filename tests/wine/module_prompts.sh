#!/usr/bin/env bash
# The questions of a run: the password of an encrypted archive (asked once
# for all its files; Cancel cancels the run), and the next volume of a
# multi-volume installer that is not where it should be, found with Browse.
#   module_prompts.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
password="Enter password"

# An encrypted comment could not be read before the password is known: no
# script here, the destination is typed.
make_sfx secret.exe "" --password='open sesame'
start_module secret.exe
expect_ok "start dialog appears" drv wait "$START_TITLE" 60000
drv settext "$START_TITLE" 101 'C:\secret'
drv click "$START_TITLE" 1
expect_ok "password question" drv waittext "$password" 102 a.txt 60000
drv settext "$password" 101 'open sesame'
drv click "$password" 1
expect_exit_code "$MODULE_PID" 0
expect_payload "$(unix_path 'C:\secret')"

start_module secret.exe
expect_ok "start dialog appears" drv wait "$START_TITLE" 60000
drv settext "$START_TITLE" 101 'C:\no-password'
drv click "$START_TITLE" 1
expect_ok "password question" drv wait "$password" 60000
# Cancel: the file fails, the run stops with its summary, and as nothing was
# extracted the code is the warning of an empty run.
drv click "$password" 2
expect_ok "summary" drv wait Error 60000
drv click Error 1
expect_ok "Close after the cancel" drv waittext "$START_TITLE" 1 Close
drv click "$START_TITLE" 1
expect_exit_code "$MODULE_PID" 1
[ -e "$(unix_path 'C:\no-password')/a.txt" ] && fail "a.txt extracted without its password"

# Volumes: the second one is moved away and found again through Browse.
head -c 300000 /dev/urandom >"$WORK/payload/big.bin"
make_sfx multi.exe $'Title=Volumes\nPath=C:\\volumes' --volume-size 400k
mkdir -p "$WORK/away"
mv "$WORK/multi.part2.vnk" "$WORK/away/" || fail "no second volume"
volume="Next volume is required"
start_module multi.part1.exe
expect_ok "start dialog appears" drv wait Volumes 60000
drv click Volumes 1
expect_ok "volume question" drv wait "$volume" 60000
expect_equal "expected volume" "$(unix_path "$(drv text "$volume" 101)")" "$WORK/multi.part2.vnk"
drv click "$volume" 102
expect_ok "volume chooser" drv wait "Next volume" 60000
# The chooser's file name box (cmb13) takes the path, Open (1) confirms it.
drv settext "Next volume" 1148 "$(windows_path "$WORK/away/multi.part2.vnk")"
drv click "Next volume" 1
expect_ok "chosen volume" drv waittext "$volume" 101 "$(windows_path "$WORK/away/multi.part2.vnk")" 60000
drv click "$volume" 1
expect_exit_code "$MODULE_PID" 0
cmp -s "$WORK/payload/big.bin" "$(unix_path 'C:\volumes')/big.bin" || fail "big.bin differs after the volume change"
finish
