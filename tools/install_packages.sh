#!/usr/bin/env bash
# Makes sure that the Debian 12 packages tools/check.sh needs are installed. The missing ones
# are installed with apt-get: directly as root, through sudo where it exists. A user with
# neither gets the one command that installs them, to run as root, and the check stops
# before it builds anything.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev zlib1g-dev
          libbenchmark-dev clang libclang-rt-14-dev binutils python3
          g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64
          clang-tools-14 lld llvm)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "== the checks need Debian 12 (apt-get and dpkg-query); these are its packages:" \
       "${packages[*]}" >&2
  exit 1
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
((${#missing[@]})) || exit 0

# The command a root shell runs, on one line to paste.
stop_with_command() {
  echo "== $1; as root, run:" >&2
  echo "apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 \
    || stop_with_command "missing Debian packages, and neither root nor sudo to install them"
  as_root=(sudo)
fi
echo "== installing: ${missing[*]}"
# sudo passes on no environment of its own accord: env sets apt's inside.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq \
  && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
  || stop_with_command "installing the missing Debian packages failed"
