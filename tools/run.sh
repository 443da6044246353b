#!/usr/bin/env bash
# Builds Stravelin (release) into build/ and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_TESTS=OFF >/dev/null
cmake --build build --parallel
exec build/bin/vexon "$@"
