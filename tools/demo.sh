#!/usr/bin/env bash
# Builds the library (optimised).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "built: build/release/libruvo-1.5.so"
