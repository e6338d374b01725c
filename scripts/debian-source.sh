# Sourced by the scripts that build a dependency for the Windows build from
# Debian's source package (build-taglib-mingw.sh, build-xz-mingw.sh).
#
#   debian_source_ready NAME          deb-src entries and dpkg-source present
#   debian_source_version PACKAGE     newest source version apt knows
#   debian_source_fetch PACKAGE VER   unpacks the source into the current folder
#
# NAME prefixes the messages.

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Source lines: apt-get source needs deb-src entries. Derive them from the
# deb entries the machine already has, so no mirror is named here.
have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

debian_source_ready() {
  if ! have_deb_src; then
    echo "$1: adding deb-src entries" >&2
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:[[:space:]]*deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        sudo_if_needed tee /etc/apt/sources.list.d/zan-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
        sudo_if_needed tee /etc/apt/sources.list.d/zan-deb-src.list >/dev/null
    fi
    sudo_if_needed apt-get update -qq
  fi
  command -v dpkg-source >/dev/null || sudo_if_needed apt-get install -y -qq dpkg-dev >/dev/null
}

debian_source_version() {
  local v
  v="$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
  if [ -z "$v" ]; then
    apt-get update -qq 2>/dev/null || sudo_if_needed apt-get update -qq
    v="$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
  fi
  echo "$v"
}

debian_source_fetch() {
  apt-get source -qq "$1=$2" >/dev/null 2>&1 || apt-get source -qq "$1" >/dev/null
}
