#!/usr/bin/env bash
# Builds the Debian package quillmark_<version>_amd64.deb into
# ./build-package and checks it with lintian when that is installed. The
# package's build is a Release build of the program alone (no tests, no
# benchmarks) with the distribution's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
eval "$(dpkg-buildflags --export=sh)"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=OFF -DQM_FUZZ=OFF
cmake --build build-package -j"$(nproc)"
cd build-package
cpack -G DEB
deb=$(ls -t quillmark_*_amd64.deb | head -1)
echo "built build-package/$deb"
if ! command -v lintian >/dev/null && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
