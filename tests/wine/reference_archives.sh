#!/usr/bin/env bash
# The reference archives of tests/conformance (laid out byte by byte from the
# format's documentation) under Wine: extracted by vnkx.exe, and by the module
# with each archive appended to it and run silently. The build's kind must be
# the session's: a 64-bit build cannot start in a 32-bit prefix, and a 32-bit
# one in a 64-bit prefix would run under another loader than the one asked for.
#   reference_archives.sh KIND VNKX_EXE MODULE_EXE     (KIND: win32 or win64)
source "$(dirname "$0")/wine-lib.sh"
kind=$1 vnkx=$2 module=$3
if [ "${WINEARCH:-}" != "$kind" ]; then
  echo "FAIL: this Wine session is ${WINEARCH:-of no kind}, the build is $kind: run it in wine-session --arch $kind" >&2
  exit 1
fi
checker=$(dirname "$0")/../conformance/check_reference.py
python3 "$checker" --windows wine "$vnkx" || fail "vnkx.exe over the reference archives"
python3 "$checker" --module "$module" wine || fail "the module over the reference archives"
finish
