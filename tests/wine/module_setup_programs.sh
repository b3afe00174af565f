#!/usr/bin/env bash
# Setup and Presetup programs, started with the module's /s switch: the
# command tail reaches every program after its own parameters; a quoted
# program path with spaces; "setup.exe/x"; Presetup waited for before
# extraction and a missing one skipped; a Setup program that cannot be
# started: the shell's own error box (the second try lets the system speak),
# then the script goes on and the run ends with 0; a text file opened
# with its program (Notepad); a setup information file installed with the
# verb Install. Programs started and not waited for record their run when
# they end.
#   module_setup_programs.sh MODULE_EXE DRIVER_EXE VNKPACK RECORDER_EXE
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload
use_recorder

cp "$RECORDER" "$WORK/payload/setup.exe"
tools="$(unix_path 'C:\')/vnk tools"
mkdir -p "$tools"
cp "$RECORDER" "$tools/rec.exe"
printf 'Read me.\r\n' >"$WORK/payload/readme.txt"
printf '[Version]\r\nSignature="$Windows NT$"\r\n\r\n[DefaultInstall]\r\nAddReg=Values\r\n\r\n[Values]\r\nHKCU,Software\\VnkSetupTest,Installed,,"yes"\r\n' \
  >"$WORK/payload/install.inf"

make_sfx programs.exe 'Path=C:\programs
Presetup="C:\vnk tools\rec.exe" pre
Presetup=missing
Setup=missing.exe
Setup=setup.exe /silent "two words"
Setup=setup.exe/x
Setup="C:\vnk tools\rec.exe" -x
Setup=install.inf
Setup=readme.txt'
# Wine's prefix leaves ".txt" without its file type; Windows has it.
wine reg query 'HKCR\.txt' >/dev/null 2>&1 || wine reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
export VNK_SLEEP_MS=1500
start_module programs.exe /s
expect_ok "the shell's error box for missing.exe" drv wait Error 60000
expect_equal "the shell's error text" "$(drv text Error 65535)" "File not found."
drv click Error 1
expect_ok "Notepad opens the text" drv wait "readme.txt - Notepad" 60000
drv close "readme.txt - Notepad"
if ! drv gone "readme.txt - Notepad" 30000; then
  fail "Notepad did not close"
  wine taskkill /f /im notepad.exe >/dev/null 2>&1
fi
expect_exit_code "$MODULE_PID" 0
dest=$(unix_path 'C:\programs')
expect_payload "$dest"
wait_for_ends "programs" 4

pre=$(record_block "arg [pre]")
expect_equal "Presetup" "$(printf '%s' "$pre" | sed '/^end/d')" \
  "$(printf 'run rec.exe\ncwd C:\\programs\narg [pre]\narg [/s]\nseen ')"
is_before "$(block_end "$pre")" "$(changed_at "$dest/a.txt")" || fail "Presetup was not waited for"
expect_equal "Setup with parameters and the tail" "$(record_block "arg [/silent]" | sed -n '1,5p')" \
  "$(printf 'run setup.exe\ncwd C:\\programs\narg [/silent]\narg [two words]\narg [/s]')"
expect_equal "setup.exe/x" "$(record_block "arg [/x]" | sed -n '1,4p')" \
  "$(printf 'run setup.exe\ncwd C:\\programs\narg [/x]\narg [/s]')"
expect_equal "quoted path with spaces" "$(record_block "arg [-x]" | sed -n '1,4p')" \
  "$(printf 'run rec.exe\ncwd C:\\programs\narg [-x]\narg [/s]')"
expect_equal "nothing else ran" "$(grep -c '^run' "$RECORD_FILE")" 4

# The Install verb of the .inf ran its DefaultInstall section.
for _ in $(seq 1 100); do
  wine reg query 'HKCU\Software\VnkSetupTest' /v Installed >/dev/null 2>&1 && break
  sleep 0.2
done
expect_contains "install.inf installed" "$(wine reg query 'HKCU\Software\VnkSetupTest' /v Installed 2>&1 | tr -d '\r')" \
  "yes"

finish
