#!/usr/bin/env bash
# Installers as authors ship them: signed afterwards with osslsigncode (the
# signature goes after the archive), with and without a replacement-texts
# block. The signature verifies, and the installer still finds its archive
# and extracts everything. Also the execution level vnkpack writes into the
# module's manifest: the manifest Windows reads from the written file names
# the level asked for, and such an installer still runs.
#   module_signed.sh MODULE_EXE DRIVER_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
source "$(dirname "$0")/module-lib.sh"
make_work_dir
make_payload

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/key.pem" -out "$WORK/cert.pem" -days 2 \
  -subj "/CN=Vornak SFX test signer" >/dev/null 2>&1 || fail "no test certificate"
printf 's\tExtracting %%s\tEntpacke %%s\n$STARTDLG\tInstall\tInstallieren\n' >"$WORK/texts.txt"

# sign_and_run NAME [VNKPACK OPTIONS...]: a silent installer into C:\NAME, signed, verified, run.
sign_and_run() {
  local name=$1
  shift
  make_sfx "$name-unsigned.exe" "Silent=1"$'\n'"Path=C:\\$name" "$@"
  osslsigncode sign -certs "$WORK/cert.pem" -key "$WORK/key.pem" -n "Vornak SFX test" \
    -in "$WORK/$name-unsigned.exe" -out "$WORK/$name.exe" >/dev/null || fail "$name: osslsigncode sign failed"
  osslsigncode verify -CAfile "$WORK/cert.pem" "$WORK/$name.exe" >"$WORK/$name.verify" 2>&1 ||
    { cat "$WORK/$name.verify" >&2; fail "$name: the signature does not verify"; }
  expect_equal "$name: windows shown" "$(cd "$WORK" && drv run "$name.exe")" ""
  expect_payload "$(unix_path "C:\\$name")"
}
sign_and_run signed
sign_and_run signedtexts --texts "$WORK/texts.txt"

make_sfx admin.exe $'Silent=1\nPath=C:\\admin' --sfx-level=requireAdministrator
expect_contains "default level" "$(drv manifest "$(windows_path "$MODULE")")" 'level="asInvoker" '
manifest=$(drv manifest "$WORK/admin.exe")
expect_contains "written level" "$manifest" 'level="requireAdministrator" uiAccess="false"'
expect_contains "manifest whole" "$manifest" '</assembly>'
expect_equal "admin: windows shown" "$(cd "$WORK" && drv run admin.exe)" ""
expect_payload "$(unix_path 'C:\admin')"
finish
