#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests in build/ and runs every test (the
# benchmark programs build with bench/run.sh, and .ci/run checks that they compile).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

mv_install_missing
mv_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_BUILD_BENCHMARKS=OFF -DMV_WARNINGS_AS_ERRORS=ON
mv_runtime_dir
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"
