#!/usr/bin/env bash
# Plants dependences against the floors in a small tree and checks that
# scripts/check-layers finds each, and passes the tree without them.
#   check_layers_test.sh PATH-TO-CHECK-LAYERS C++-COMPILER
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"
check=$(realpath "$1")
cxx=$2

# expect NAME OUTCOME(pass|fail) MESSAGE-PART ARGS...
expect() {
  local name=$1 outcome=$2 message=$3
  shift 3
  local code=0
  python3 "$check" --root "$work" "$@" >"$work/out.log" 2>&1 || code=$?
  if [ "$outcome" = pass ] && [ $code -ne 0 ]; then fail "$name: refused: $(cat "$work/out.log")"; fi
  if [ "$outcome" = fail ] && [ $code -ne 1 ]; then fail "$name: exit code $code: $(cat "$work/out.log")"; fi
  grep -qF -- "$message" "$work/out.log" || fail "$name: no \"$message\" in: $(cat "$work/out.log")"
}

mkdir -p "$work/src/base" "$work/src/support" "$work/src/app" "$work/tools"
echo '#pragma once' >"$work/src/app/shell_state.h"
echo '#pragma once' >"$work/src/support/run.h"
printf '#include "run.h"\n#include "base/none.h"\n' >"$work/src/support/run.cpp"
printf '#include "../support/run.h"\n#include "shell_state.h"\n' >"$work/src/app/shell.cpp"
expect "includes of own folder and floors below" pass "every include"

# Includes that reach a higher floor, however they are written.
for planted in '#include "../app/shell_state.h"' '#include "app/shell_state.h"' '#include "./../app/shell_state.h"'; do
  echo "$planted" >"$work/src/support/planted.cpp"
  expect "$planted in support" fail "support includes app, a floor above it"
done
rm "$work/src/support/planted.cpp"

# A floor library that needs a symbol only a higher floor defines.
libraries=$work/build
mkdir -p "$libraries"
make_library() {  # make_library FLOOR SOURCE
  echo "$2" >"$work/$1.cpp"
  "$cxx" -c -o "$work/$1.o" "$work/$1.cpp" && ar rcs "$libraries/libvnk_$1.a" "$work/$1.o"
}
make_library support 'int SupportValue() { return 1; }'
make_library app 'int SupportValue(); int AppValue() { return SupportValue() + 1; }'
expect "app uses support" pass "every floor library's symbol" --libraries "$libraries"
make_library support 'int AppValue(); int SupportValue() { return AppValue() + 1; }'
expect "support uses app" fail "libvnk_support.a needs" --libraries "$libraries"

[ $failures -eq 0 ] && echo "check-layers: every planted dependence found"
exit $((failures > 0))
