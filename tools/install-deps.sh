#!/usr/bin/env bash
# Installs the Debian 12 packages Tovrenic needs to build, run and test: the one list of them.
# As root it runs apt-get; otherwise it prints the command to run and stops.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # libraries
  qt6-base-dev libgl-dev libturbojpeg0-dev libicu-dev libpcre2-dev libcurl4-openssl-dev
  # tovrenic-briefing: the JSON of its post, its man page (help2man), and the check of its
  # systemd units (systemd-analyze)
  nlohmann-json3-dev help2man systemd
  # the signatures of a signed robot's post (OpenSSL's libcrypto, also the tests' TLS)
  libssl-dev
  # the panels' 黑体 face and its fallback
  fonts-wqy-zenhei fonts-noto-cjk
  # pinyin readings, read by the table generator
  unicode-data
  # tests and benchmarks: local HTTP, HTTPS and proxy servers
  libgtest-dev libbenchmark-dev libcpp-httplib-dev openssl nginx tinyproxy
  # the program under a real X server (tests/lib/headless.sh): the server and its cookie, a
  # window manager, driving the window, reading a control's text back, the pointer's cursor
  # (libXfixes through python3), screenshots; the sites' private network
  xvfb xauth openbox xdotool x11-utils x11-xserver-utils xclip libxfixes3 imagemagick iproute2
  # the rules CI keeps: the scripts' lint, the C++ format and lint, the Windows sources'
  # syntax check with the MinGW-w64 cross compiler
  shellcheck clang-format clang-tidy g++-mingw-w64-x86-64-posix
  # fuzzing (clang's libFuzzer and sanitizer runtimes), the benchmark table, the Debian package
  clang libclang-rt-14-dev python3 dpkg-dev desktop-file-utils
  # Windows: the MinGW-w64 cross compilers, GoogleTest's sources for the tests, NSIS for the
  # installer, Wine (32- and 64-bit) to run and test the programs, a Chinese locale for Wine's
  # code page 936
  mingw-w64 googletest nsis wine wine32 wine64 locales python3-fonttools
)

# Debian's source packages: the Windows programs' PCRE2 is built from pcre2's, fetched (and
# checked by apt's signatures) into build/sources.
sources_list=/etc/apt/sources.list.d/tovrenic-sources.sources
pcre2_sources=build/sources

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package:$(dpkg --print-architecture)" 2>/dev/null ||
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
i386=$(dpkg --print-foreign-architectures | grep -cx i386 || true)
locale_ready=$(locale -a 2>/dev/null | grep -cix 'zh_CN.utf8' || true)
have_sources=$(compgen -G "$pcre2_sources/pcre2-*/CMakeLists.txt" >/dev/null && echo 1 || echo 0)

if [[ ${#missing[@]} -eq 0 && $i386 -ge 1 && $locale_ready -ge 1 && -f $sources_list &&
      $have_sources == 1 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Tovrenic needs these on a Debian 12 machine; as root:" >&2
  [[ $i386 -ge 1 ]] || echo "  dpkg --add-architecture i386" >&2
  [[ -f $sources_list ]] ||
    echo "  a deb-src entry for bookworm main in $sources_list (as this script writes it)" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  [[ $locale_ready -ge 1 ]] ||
    echo "  sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen && locale-gen" >&2
  [[ $have_sources == 1 ]] || echo "  then, here: (mkdir -p $pcre2_sources && cd $pcre2_sources && apt-get source pcre2)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
[[ $i386 -ge 1 ]] || dpkg --add-architecture i386
if [[ ! -f $sources_list ]]; then
  cat >"$sources_list" <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
fi
apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ $locale_ready -lt 1 ]]; then
  sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  locale-gen >/dev/null
fi
if [[ $have_sources != 1 ]]; then
  mkdir -p "$pcre2_sources"
  (cd "$pcre2_sources" && apt-get source -qq pcre2)
fi
