#!/usr/bin/env bash
# Installs what building, running and testing Mirell needs on Debian 12,
# and nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake clang-format ninja-build ccache pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-translations-l10n
  libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev
  libspng-dev libwebp-dev libheif-dev libtiff-dev
  fonts-ipafont fonts-ipaexfont fonts-noto-cjk fontconfig
  imagemagick libvips-tools libtiff-tools giflib-tools libjpeg-turbo-progs netpbm
  webp libheif-examples libimage-exiftool-perl pngcrush
  poppler-utils cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev
  xvfb xauth x11-utils xdotool libxcb1-dev feh
  appstream desktop-file-utils groff-base
  gsettings-desktop-schemas libglib2.0-bin
  libexiv2-dev liblcms2-dev libturbojpeg0-dev libraw-dev libraw-bin
  icc-profiles-free colord-data python3-tifffile python3-numpy python3-pil
  openbox wmctrl lintian dpkg-dev file librsvg2-bin
  dbus-daemon dbus-bin python3-dbus python3-gi
  slurm-wlm munge parallel python3-jsonschema python3-debian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
