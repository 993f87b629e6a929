#!/usr/bin/env bash
# Installs every Debian package the project needs, when missing. Idempotent.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libvterm-dev tmux libgl-dev
  libhunspell-dev hunspell-en-us qt6-image-formats-plugins
  fonts-noto-color-emoji dbus-daemon
  libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev libqrencode-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  qt6-multimedia-dev qt6-pdf-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx-testdata
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libheif-dev libexif-dev
  qt6-webengine-dev qt6-webchannel-dev xvfb xauth
  tzdata
  openssl libnss3-tools
  libssl-dev unzip zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
