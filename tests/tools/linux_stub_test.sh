#!/usr/bin/env bash
# The static Linux self-extractor stubs (scripts/build stub, arm64): the
# x86-64 stub is static (no program interpreter, no dynamic section),
# stripped and small enough that the archive after it starts within the
# first 524,272 bytes; an installer made with it runs in an empty root,
# where there is no C library at all (unshare and chroot; that part is
# skipped where the host forbids it). The arm64 stub, when built, is the
# same for 64-bit ARM and installs under qemu-aarch64 (vnkpack --sfx
# linux-arm64). Exits 77 (skipped) when the x86-64 stub is not built, or
# when the host forbids the empty root.
#   linux_stub_test.sh PATH-TO-VNKPACK X86-64-STUB ARM64-STUB
stub=$(realpath -m "$2")
arm64_stub=$(realpath -m "$3")
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$1"
if [ ! -x "$stub" ]; then
  echo "skipped: no static stub at $stub (scripts/build stub)"
  exit 77
fi
skipped=""
# The archive's marker must start at or before this offset.
last_marker_offset=524272

# check_static WHAT STUB MACHINE: an ELF program of MACHINE that needs
# nothing from the system, stripped, small enough.
check_static() {
  local headers
  headers=$(readelf -h -l -S -d "$2" 2>&1)
  grep -q "Machine: *$3" <<<"$headers" || fail "$1: not a program for $3: $(grep Machine <<<"$headers")"
  grep -q "Requesting program interpreter\|INTERP" <<<"$headers" && fail "$1: needs a program interpreter"
  grep -q "There is no dynamic section" <<<"$headers" || fail "$1: has a dynamic section (libraries to load)"
  grep -q "\.symtab" <<<"$headers" && fail "$1: not stripped"
  local size
  size=$(stat -c %s "$2")
  echo "$1: $size bytes"
  [ "$size" -le "$last_marker_offset" ] || fail "$1: $size bytes, beyond the $last_marker_offset within which the archive must start"
}

mkdir -p payload/sub
printf 'static stub\n' >payload/sub/a.txt
printf '#!/bin/sh\nexit 0\n' >payload/setup.sh
printf 'Path=/installed\r\n' >script.txt

check_static "x86-64 stub" "$stub" "Advanced Micro Devices X86-64"
(cd payload && "$vnkpack" create -q -f --sfx "$stub" --comment-file ../script.txt ../setup.run .) || fail "vnkpack --sfx STUB"
cmp -s <(head -c "$(stat -c %s "$stub")" setup.run) "$stub" || fail "--sfx STUB: the installer does not start with the stub"
./setup.run -q -t || fail "the installer does not test itself"

# An empty root: the installer and nothing else.
if unshare -r true 2>/dev/null && unshare -r chroot / true 2>/dev/null; then
  mkdir -p root
  cp setup.run root/
  unshare -r chroot root /setup.run -q >run.log 2>&1 || fail "empty root: exit code $?: $(cat run.log)"
  cmp -s root/installed/sub/a.txt payload/sub/a.txt || fail "empty root: not installed: $(find root)"
else
  skipped="the empty root (this host allows no user namespace with chroot)"
fi

if [ -x "$arm64_stub" ] && command -v qemu-aarch64 >/dev/null; then
  check_static "arm64 stub" "$arm64_stub" "AArch64"
  (cd payload && "$vnkpack" create -q -f --sfx linux-arm64 ../arm.run .) || fail "vnkpack --sfx linux-arm64"
  cmp -s <(head -c "$(stat -c %s "$arm64_stub")" arm.run) "$arm64_stub" || fail "--sfx linux-arm64 did not take the arm64 stub"
  mkdir -p arm-out
  qemu-aarch64 ./arm.run -q -o arm-out || fail "arm64 installer under qemu: exit code $?"
  cmp -s arm-out/sub/a.txt payload/sub/a.txt || fail "arm64 installer under qemu: not extracted"
else
  echo "note: the arm64 stub is not built (scripts/build arm64) or qemu-aarch64 is missing: not tested"
fi

[ "$failures" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
  echo "skipped: $skipped"
  exit 77
fi
echo "linux stubs: ok"
