#!/usr/bin/env bash
# Installs the Debian packages the build, tests and tools need, and the German
# locale the locale test runs under. Safe to run again: only what is missing
# is installed or generated.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update() {
  if [ $updated -eq 0 ]; then
    $SUDO apt-get update -qq
    updated=1
  fi
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The major version of the clang this release installs: that of the clang
# already there, else the one the `clang` package depends on.
clang_major() {
  local v=""
  if command -v clang >/dev/null 2>&1; then
    v=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n1)
  fi
  if [ -z "$v" ]; then
    v=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  if [ -z "$v" ]; then
    apt_update
    v=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  echo "$v"
}

# libFuzzer and the sanitizer runtimes: libclang-rt-<v>-dev from Debian 12 on,
# part of libclang-common-<v>-dev before.
clang_runtime_package() {
  local v=$1
  if installed "libclang-rt-$v-dev" || apt-cache show "libclang-rt-$v-dev" >/dev/null 2>&1; then
    echo "libclang-rt-$v-dev"
  else
    echo "libclang-common-$v-dev"
  fi
}

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite sqlite3
  libtinyxml-dev zlib1g-dev nettle-dev libgmp-dev
  rapidjson-dev libcpp-httplib-dev libssl-dev
  libprotobuf-dev protobuf-compiler
  libgtest-dev libgmock-dev libbenchmark-dev
  gsoap libgsoap-dev openssl
  clang clang-format clang-tidy
  locales xvfb xauth xdotool openbox libx11-dev libxext-dev libxtst-dev libunwind-dev stress-ng
  python3 universal-ctags graphviz
  qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev libqt5quicktest5
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtgraphicaleffects qml-module-qttest qml-module-qtqml-models2 qml-module-qtquick-dialogs
  qtwebengine5-dev libqt5x11extras5-dev qml-module-qtwebengine
  libyuv-dev libxvidcore-dev fonts-liberation libtiff-dev
  libmfx-dev
  fonts-material-design-icons-iconfont fonts-noto-cjk fonts-noto-color-emoji
  unicode-data bzip2
  libical-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  libpulse-dev pulseaudio pulseaudio-utils libopus-dev libxcb-shm0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

clang_version=$(clang_major)
if [ -z "$clang_version" ]; then
  echo "install-deps: cannot tell which clang this system has" >&2
  exit 1
fi
runtime=$(clang_runtime_package "$clang_version")
if ! installed "$runtime"; then
  echo "Installing: $runtime"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "$runtime"
fi

# The locale test formats numbers under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating locale de_DE.UTF-8"
  if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -qs '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
