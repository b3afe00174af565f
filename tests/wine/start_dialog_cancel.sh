#!/usr/bin/env bash
# The module shows its start dialog; Cancel ends it with exit code 255.
#   start_dialog_cancel.sh VNKSFX_EXE VNKDRIVER_EXE
source "$(dirname "$0")/wine-lib.sh"
module=$1 driver=$2

make_work_dir
cp "$module" "$WORK/setup.exe"
cd "$WORK"
wine setup.exe &
pid=$!
track_pid "$pid"

expect_ok "start dialog appears" wine "$driver" wait "Vornak self-extracting archive" 60000
expect_ok "Cancel is pressed" wine "$driver" click "Vornak self-extracting archive" 2
expect_exit_code "$pid" 255
finish
