#!/usr/bin/env bash
# Installs what the build needs and the machine lacks (Debian); as a non-root
# user it only names the missing packages.
set -euo pipefail
need=()
for pkg in cmake g++ make pkg-config libgtest-dev libbenchmark-dev liblmdb-dev libxxhash-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
else
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install ${need[*]}" >&2
  exit 1
fi
