#!/usr/bin/env bash
# Set-up, build and run on Debian. Needs only bash and apt-get: every tool the build uses is
# installed here first (only what is missing), so it also works on a bare Debian 12 root.
#   bash tools/setup.sh demo            install, build (release), run the demo application
#   bash tools/setup.sh test            install, build with AddressSanitizer + UBSan, run every test
#   bash tools/setup.sh snapshots [DIR] install, build, render the demo's windows to PNG files
#   bash tools/setup.sh bench [ARGS]    install, build, run every benchmark (ARGS go to each one)
#   bash tools/setup.sh tsan            install, build with ThreadSanitizer, run the thread, layout
#                                       and layout-teardown tests under it (TSANBUILD, default build/tsan)
#   bash tools/setup.sh deps            only install the Debian packages
#   bash tools/setup.sh build DIR [SAN] configure and build into DIR (SAN=1: sanitizers, Debug)
# BUILD (default build/release) and TESTBUILD (default build/asan) choose the build trees.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ make qt6-base-dev libgl-dev libgtest-dev libgmock-dev qt6-tools-dev libqt6opengl6-dev
          libsqlite3-dev poppler-utils
          libbenchmark-dev fonts-dejavu-core)
# Not needed, but shares compiled objects between build trees when present.
OPTIONAL_PACKAGES=(ccache)

BUILD=${BUILD:-build/release}
TESTBUILD=${TESTBUILD:-build/asan}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

deps() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: these Debian packages are missing: ${missing[*]}" >&2
      echo "setup: run this command as root, or install them first." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  for p in "${OPTIONAL_PACKAGES[@]}"; do
    installed "$p" || "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "$p" || true
  done
}

build() {
  local dir="$1" san="${2:-0}" extra=()
  if [ "$san" = "1" ]; then extra+=(-DXO_SANITIZE=ON -DXO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug); fi
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  deps
  build "$TESTBUILD" 1
  (cd "$TESTBUILD" && ctest --output-on-failure)
}

# The tests where threads meet: the platform's threads, the sub-row layout jobs and the Gantt
# rows that start and release them.
run_tsan() {
  deps
  local dir=${TSANBUILD:-build/tsan}
  cmake -S . -B "$dir" -G Ninja -DXO_TSAN=ON -DXO_BUILD_BENCH=OFF -DXO_BUILD_DEMO=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target test_platform test_gantt
  QT_QPA_PLATFORM=offscreen "$dir/tests/test_platform" --gtest_filter='Threads*'
  QT_QPA_PLATFORM=offscreen "$dir/tests/test_gantt" --gtest_filter='TimeDistinct*:Collision*'
}

run_demo() {
  deps
  # Only the demo and the library it links: the tests and benchmarks are not needed to run it.
  cmake -S . -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target xoStintDemo
  "$BUILD/demo/xoStintDemo" "$@"
}

run_bench() {
  deps
  build "$BUILD"
  local b failed=()
  for b in "$BUILD"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@" || failed+=("$(basename "$b")")
  done
  if [ ${#failed[@]} -ne 0 ]; then
    echo "setup: benchmarks failed: ${failed[*]}" >&2
    return 1
  fi
}

case "${1:-}" in
  deps) deps ;;
  build) shift; build "$@" ;;
  test) run_tests ;;
  demo) shift; run_demo "$@" ;;
  snapshots) run_demo --snapshot "${2:-snapshots}" ;;
  bench) shift; run_bench "$@" ;;
  tsan) run_tsan ;;
  *)
    echo "usage: bash $0 demo | test | snapshots [DIR] | bench [ARGS] | tsan | deps | build DIR [SAN]" >&2
    exit 2
    ;;
esac
