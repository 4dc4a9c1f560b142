# Installs the Debian packages the builds and the Wine tests need, once.
# Sourced by scripts/run, scripts/test and scripts/bench.
velmora_packages=(cmake g++ googletest libbenchmark-dev g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 wine wine64 fonts-wine xvfb xauth xdotool x11-utils imagemagick
  clang-format git)

install_missing_packages() {
  local missing=()
  local package
  for package in "${velmora_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
