#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing;
# arguments name further packages (tools/fuzz.sh adds its compiler).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpolyclipping-dev gerbv qt6-base-dev fonts-dejavu-core chromium
      python3-ezdxf python3-matplotlib libdxflib-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
