#!/usr/bin/env bash
# Installs the C++ TOML library the benchmark compares against (toml++,
# Debian package libtomlplusplus-dev) when it is missing.
set -euo pipefail
if dpkg -s libtomlplusplus-dev >/dev/null 2>&1; then
    exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get install -y libtomlplusplus-dev
