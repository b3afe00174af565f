#!/usr/bin/env bash
# Installers built twice give the same bytes: the same tree, made anew in
# another folder, packed there under another umask, time zone and clock,
# with file times past SOURCE_DATE_EPOCH that differ between the two trees,
# gives a byte-identical plain archive, encrypted archive (--reproducible),
# Windows installer and Linux installer.
#   reproducible_test.sh PATH-TO-VNKPACK PATH-TO-VNKX [WINDOWS-MODULE]
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"
module=${3:-}
level=--sfx-level=requireAdministrator
if [ -z "$module" ] || [ ! -f "$module" ]; then
  # No Windows build here: a stand-in module (without a manifest to set a
  # level in) shows what vnkpack adds to one.
  module=$work/module.exe
  { printf 'MZ'; head -c 4094 /dev/zero; } >"$module"
  level=
fi
epoch=1700000000  # 2023-11-14 22:13:20 UTC

# make_tree FOLDER LATE-TIME: the same files, modes and times, but for one
# file's time after the epoch, which differs from tree to tree.
make_tree() {
  mkdir -p "$1/proj/src" "$1/proj/docs" "$1/proj/empty" && cd "$1" || exit 1
  text 20000 >proj/src/main.c
  head -c 70000 /dev/zero | tr '\0' 'z' >proj/docs/zeros.txt
  printf '#!/bin/sh\necho run\n' >proj/run.sh
  printf 'written after the release\n' >proj/docs/late.txt
  ln -s src/main.c proj/link
  chmod 755 proj/run.sh proj/src proj/docs proj/empty proj
  chmod 644 proj/src/main.c proj/docs/zeros.txt proj/docs/late.txt
  printf 'Title=Reproducible\r\nPath=repro\r\n' >setup.txt
  touch -h -d @1600000000 proj/src/main.c proj/docs/zeros.txt proj/run.sh proj/link proj/src proj/empty
  touch -d "@$2" proj/docs/late.txt proj/docs proj
  cd "$work" || exit 1
}

# pack_all FOLDER UMASK TZ: every kind of archive, from inside FOLDER.
pack_all() {
  (
    cd "$1" && umask "$2" && export TZ=$3 SOURCE_DATE_EPOCH=$epoch || exit 1
    "$vnkpack" create -q -m normal --solid --comment-file setup.txt plain.vnk proj &&
      "$vnkpack" create -q --reproducible -psecret --encrypt-headers encrypted.vnk proj &&
      "$vnkpack" create -q --reproducible -psecret --salt=archive shared-salt.vnk proj &&
      "$vnkpack" create -q -m best --solid --sfx "$module" $level \
        --comment-file setup.txt setup.exe proj &&
      "$vnkpack" create -q -m best --solid --sfx linux --comment-file setup.txt setup.run proj
  ) || fail "packing in $1 failed"
}

make_tree one $((epoch + 100))
make_tree two/deeper $((epoch + 86400 * 400))
pack_all one 022 UTC
sleep 2  # a later clock: the archive's own time must not come from it
pack_all two/deeper 077 Asia/Tokyo

for archive in plain.vnk encrypted.vnk shared-salt.vnk setup.exe setup.run; do
  cmp -s "one/$archive" "two/deeper/$archive" || fail "$archive differs between the two builds"
done

# What they hold is right: a file time past the epoch is stored as the epoch
# (in UTC), and the encrypted archive opens with its password.
TZ=UTC "$vnkx" -l one/plain.vnk >list.txt 2>&1 || fail "listing: $(cat list.txt)"
grep -q '2023-11-14 22:13:20 *proj\\docs\\late.txt' list.txt ||
  grep -q '2023-11-14 22:13 *.*late.txt' list.txt || fail "the late file's time was not clamped: $(cat list.txt)"
"$vnkx" -q -psecret -o out one/encrypted.vnk >/dev/null 2>&1 && cmp -s one/proj/src/main.c out/proj/src/main.c ||
  fail "the reproducible encrypted archive does not extract"
( cd one && "$vnkx" -q -o ../run-out ./setup.run >/dev/null 2>&1 ) ; cmp -s one/proj/run.sh run-out/proj/run.sh ||
  fail "the reproducible Linux installer does not extract"

# Without --reproducible, salts are random: the same archive differs.
( cd one && SOURCE_DATE_EPOCH=$epoch "$vnkpack" create -q -psecret random1.vnk proj &&
  SOURCE_DATE_EPOCH=$epoch "$vnkpack" create -q -psecret random2.vnk proj ) || fail "random salts: packing failed"
cmp -s one/random1.vnk one/random2.vnk && fail "without --reproducible, two encrypted archives are the same"

# A SOURCE_DATE_EPOCH that is no number is refused.
SOURCE_DATE_EPOCH=yesterday "$vnkpack" create -q bad.vnk one/proj 2>err.log
[ $? -eq 2 ] || fail "a bad SOURCE_DATE_EPOCH: not exit 2"
grep -q "SOURCE_DATE_EPOCH" err.log || fail "a bad SOURCE_DATE_EPOCH: no message: $(cat err.log)"
[ -e bad.vnk ] && fail "a bad SOURCE_DATE_EPOCH left an archive"

[ "$failures" = 0 ] && echo "the same inputs gave the same bytes"
[ "$failures" = 0 ]
