#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests, the benchmarks and the demo need.
# Idempotent: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # foundation
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libssl-dev openssl zlib1g-dev ca-certificates
  unicode-data gettext locales
  # schemas
  protobuf-compiler libprotobuf-dev python3-protobuf
  # media
  libavcodec-dev libavutil-dev libavformat-dev libswscale-dev libopus-dev opus-tools libx264-dev ffmpeg sox
  # voice clips for the microphone tests
  espeak-ng
  # test peers and infrastructure
  python3 python3-websockets openssh-client iproute2 iptables util-linux xvfb
  # pairing: an independent decryption of device tokens, session keys and escrow tickets
  python3-cryptography
  # player: windows, screenshots, pointer and key events, video accelerators and display planes
  xdotool x11-xserver-utils imagemagick x11-utils libx11-dev libxcb1-dev libva-dev libdrm-dev libegl-dev libgbm-dev
  libwayland-dev libudev-dev
  # the compositor accelerator's test compositor: the published linux-dmabuf protocol description
  wayland-protocols
  # the X11 video accelerator: GL and GLX headers (the libraries load at run time)
  libgl-dev
  # player keyboard: shifted keycodes from the X keyboard map
  libxkbcommon-x11-dev
  # overlay UI: layouts, SVG artwork, fonts (fontconfig finds the machine's font for a language
  # whose font download failed)
  libtinyxml2-dev librsvg2-dev libcairo2-dev libgdk-pixbuf-2.0-dev libfontconfig-dev fonts-dejavu-core fonts-roboto-unhinted
  picojson-dev
  # the shell's and the overlay's glyphs beyond Latin, Greek and Cyrillic: Noto Sans CJK JP, KR,
  # SC and TC for ja_JP, ko_KR, zh_CN and zh_TW (fonts-noto-cjk), Noto Sans Thai for th_TH
  # (fonts-noto-core); without them those shells draw every character as an empty box
  fonts-noto-cjk fonts-noto-core
  # in-stream dialogs and the shell's screens end to end: reading the window's text, also in
  # Japanese and Thai
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn tesseract-ocr-tha
  # benchmark references
  libisal-dev rapidjson-dev
  # the Qt shell: widgets, SVG icons, image-format plugins, translations built by lrelease,
  # a QR code on the support panel, its independent decoder in the tests
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-l10n-tools qt6-tools-dev-tools libgl1-mesa-dev
  libqrencode-dev zbar-tools
  # STUN and TURN: the independent server the ICE client's requests are checked against
  coturn
  # SASLprep of TURN passwords
  libicu-dev
  # the far end of the own ICE client's connectivity checks
  libnice-dev
  # ENet: the reliable-UDP library the direct-UDP connections are measured beside (bench/ only)
  libenet-dev
  # the install: the icon's PNG sizes rendered from its SVG, the desktop entry's and the AppStream
  # component's validators
  librsvg2-bin desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# An English UTF-8 locale for the locale-dependent text tests.
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
fi
