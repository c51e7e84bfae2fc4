#!/usr/bin/env bash
# Builds the Debian package from a release build and checks it: lintian
# finds no error, the copyright file is machine-readable and lintian has
# nothing to say about it, every file lies where the file system hierarchy puts it,
# the dependencies name libheif (opened at run time, so dpkg-shlibdeps cannot
# see it), and the programs start from the unpacked package. The package is
# unpacked into a temporary folder, never installed into this machine.
#
#   scripts/check-package.sh [BUILD]      (default build/release)
set -euo pipefail
build="${1:-build/release}"
cd "$(dirname "$0")/.."
fail() { echo "package: $*" >&2; exit 1; }

rm -f "$build"/mirell_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack failed"
deb=$(ls "$build"/mirell_*.deb)
echo "package: $deb"

# (lintian's own note about running as root is no finding)
status=0
findings=$(lintian --fail-on error --display-info "$deb" 2>&1) || status=$?
findings=$(grep -v 'running with root privileges' <<<"$findings" || true)
[ -z "$findings" ] || echo "$findings"
[ "$status" = 0 ] || fail "lintian reports errors"
# The copyright file: machine-readable (Debian's copyright format 1.0, read
# by python3-debian's strict parser), every file under a licence whose text
# it holds, and nothing lintian says about it at any level.
! grep -qiE 'copyright|dep5|licen[cs]e' <<<"$findings" || fail "lintian finds fault with the copyright file"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/mirell/copyright | /usr/bin/python3 -c '
import sys
from debian import copyright
c = copyright.Copyright(sys.stdin, strict=True)
assert c.header.current_format(), "Format: " + str(c.header.format)
texts = {p.license.synopsis for p in c.all_license_paragraphs()}
files = list(c.all_files_paragraphs())
assert files and files[0].files == ("*",), "no Files: * paragraph first"
for p in files:
    assert p.copyright, "Files: %s has no Copyright" % " ".join(p.files)
    assert p.license.text or p.license.synopsis in texts, "no text for licence " + p.license.synopsis
' || fail "copyright file is not machine-readable"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
! grep -v '^\./usr/' <<<"$files" | grep -qv '^\./$' || fail "files outside /usr"
want=(
  ./usr/bin/mirell ./usr/bin/mirell-cli ./usr/libexec/mirell/mirell-cli-qt
  ./usr/share/applications/io.github.mirell.Mirell.desktop
  ./usr/share/metainfo/io.github.mirell.Mirell.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/mirell.svg
  ./usr/share/man/man1/mirell.1.gz ./usr/share/man/man1/mirell-cli.1.gz
  ./usr/share/doc/mirell/copyright ./usr/share/doc/mirell/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  want+=("./usr/share/icons/hicolor/${size}x${size}/apps/mirell.png")
done
for f in "${want[@]}"; do grep -qxF "$f" <<<"$files" || fail "missing $f"; done

depends=$(dpkg-deb -f "$deb" Depends)
for d in libheif1 libqt6widgets6 libtiff6 libspng0; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/mirell-cli" --version)" = "mirell-cli $version" ] || fail "mirell-cli --version"
[ "$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/mirell" --version)" = "mirell $version" ] \
  || fail "mirell --version"
# A command that needs Qt goes through the unpacked libexec/mirell/mirell-cli-qt.
"$root/usr/bin/mirell-cli" print-sheet --help | grep -q print-sheet || fail "mirell-cli-qt"
status=0
env -u DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/mirell" --bogus 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "mirell --bogus exits $status, not 2"
echo "package: lintian clean, layout, dependencies and programs checked"
