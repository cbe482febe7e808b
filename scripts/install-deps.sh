#!/usr/bin/env bash
# Installs from Debian's archive what the project needs (run as root):
#   run   what building and running the program needs;
#   test  that and what the tests, the checks and the benchmarks need (the default).
set -euo pipefail
set_name=${1:-test}

# make: GCC's link-time optimisation (the run and release builds) runs its parallel jobs through it;
# without it each such link warns and runs them one after the other.
run=(
    g++ make cmake ninja-build pkg-config
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev fonts-dejavu-core
    xvfb xauth
)
test=(
    "${run[@]}"
    git clang libclang-rt-14-dev clang-format
    libgtest-dev libbenchmark-dev
    python3 python3-pil python3-fusepy fuse3 openbox
    nodejs npm
)
case "$set_name" in
run) packages=("${run[@]}") ;;
test) packages=("${test[@]}") ;;
*)
    echo "usage: install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac

# A package counts as there when it is installed or an installed package provides it (a node.js build
# of another origin provides npm, and Debian's npm cannot be installed beside it).
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' | sed -n 's/^ii *|//p' | tr ',' '\n' |
    sed 's/ *(.*//; s/^ *//')
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        grep -qxF "$p" <<<"$provided" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}"
fi
