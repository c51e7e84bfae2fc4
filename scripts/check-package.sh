#!/usr/bin/env bash
# Builds the Debian package from a release build and checks it: lintian
# finds no error, every file lies where the file system hierarchy puts it,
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
lintian --fail-on error "$deb" 2>&1 | { grep -v 'running with root privileges' || true; } \
  ; [ "${PIPESTATUS[0]}" = 0 ] || fail "lintian reports errors"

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
