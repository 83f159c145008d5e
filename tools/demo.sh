#!/usr/bin/env bash
# Builds the library and the sample database, then runs the demo host on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
out=build/release
"$out/ruvo-demo" "$out/sample-data" "$out/statement.txt"
echo "statement written to $out/statement.txt"
