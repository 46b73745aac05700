#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine.
#   tools/dev.sh run            install what is missing, build (release), start Tovrenic
#   tools/dev.sh test           install what is missing, build (debug), run the whole test suite,
#                               the Windows programs' (built with MinGW-w64, run under Wine) too
#   tools/dev.sh windows        the Windows programs, 32- and 64-bit, their installers and zips
#   tools/dev.sh asan           the whole test suite built with AddressSanitizer and
#                               UndefinedBehaviorSanitizer, leaks checked; fails on any report
#   tools/dev.sh fuzz [-j J] N  every fuzz target for N seconds, J at a time (tools/fuzz.sh)
#   tools/dev.sh bench          build (release and Windows), run every benchmark, print one table of figures
#   tools/dev.sh package        build (release, program only) and pack the Debian package
#   tools/dev.sh deb-test       the package installed with apt, started on Xvfb, removed (root)
# Without a display, "run" starts the program on Xvfb, saves a screenshot and prints its path.
# Each preset builds in build/<preset>, or in $TOVRENIC_BUILD_ROOT/<preset> when that is set;
# $TOVRENIC_JOBS sets the parallel jobs of the build and the tests (default: the machine's cores).
set -euo pipefail
cd "$(dirname "$0")/.."

root=${TOVRENIC_BUILD_ROOT:-build}

build() {
  local options=()
  # The Windows builds' request tests run the Linux test build's local servers.
  [[ $1 == windows-* ]] && options=("-DTOVRENIC_HOST_BUILD=$(realpath -m "$root/default")")
  cmake --preset "$1" -B "$root/$1" "${options[@]}" >/dev/null
  cmake --build "$root/$1" -j "${TOVRENIC_JOBS:-$(nproc)}"
}

# What the test presets do, in whichever folder the build is: a test preset always runs the
# tests of its own preset's folder.
run_tests() {
  ctest --test-dir "$root/$1" --output-on-failure -j "${TOVRENIC_JOBS:-$(nproc)}"
}

# Without a display: the program on a private Xvfb, a picture of its window, then closed.
start_headless() {
  local program=$1 shot window
  shot=$(realpath -m "$root")/screenshot.png
  # shellcheck source=../tests/lib/headless.sh
  source tests/lib/headless.sh
  headless_start
  headless_launch "$(realpath "$program")"
  window=$(headless_wait_window '^Tovrenic  ')
  headless_screenshot "$window" "$shot"
  echo "No display here: Tovrenic ran on Xvfb $DISPLAY; its window is in $shot"
  headless_close_with_esc "$window"
}

# The benchmarks' own output scrolls by as usual; the figures also go to files that
# tools/bench-report.py reads for the closing table.
run_benchmarks() {
  local bin=$root/release/bench out=$root/release/bench-results
  rm -rf "$out"
  mkdir -p "$out"
  for bench in text web request; do
    "$bin/tovrenic_${bench}_bench" --benchmark_counters_tabular=true \
      --benchmark_out="$out/$bench.json" --benchmark_out_format=json
  done
  "$bin/tovrenic_briefing_bench" | tee "$out/briefing.log"
  "$bin/tovrenic_briefing_memory_bench" | tee "$out/briefing-memory.log"
  QT_QPA_PLATFORM=offscreen "$bin/tovrenic_responsiveness_bench" | tee "$out/responsiveness.log"
  bench/run-startup-bench.sh "$bin/tovrenic_startup_bench" | tee "$out/startup.log"
  bench/windows/run-windows-bench.sh "$root/windows-x86" | tee "$out/windows.log"
  echo
  python3 tools/bench-report.py "$out"
}

# The package preset is the release build without the tests and benchmarks.
package() {
  build package
  rm -f "$root/package"/tovrenic_*.deb
  cpack -G DEB --config "$root/package/CPackConfig.cmake" -B "$(realpath -m "$root/package")"
}

case ${1:-} in
  run)
    bash tools/install-deps.sh
    build release
    if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
      exec "$root/release/app/tovrenic"
    fi
    start_headless "$root/release/app/tovrenic"
    ;;
  test)
    bash tools/install-deps.sh
    build default
    status=0
    run_tests default || status=$?
    # The Windows programs, 32-bit as their users run them, built and tested under Wine.
    build windows-x86
    run_tests windows-x86 || status=$?
    exit "$status"
    ;;
  windows)
    bash tools/install-deps.sh
    build windows-x86
    build windows-x64
    echo
    for arch in x86 x64; do
      for file in "$root/windows-$arch"/tovrenic-*-setup.exe "$root/windows-$arch"/tovrenic-*.zip \
        "$root/windows-$arch/win32/tovrenic.exe" "$root/windows-$arch/cli/tovrenic-briefing.exe"; do
        [[ -f $file ]] && echo "windows: $file"
      done
    done
    ;;
  asan)
    bash tools/install-deps.sh
    build asan-ubsan
    # The asan-ubsan test preset's settings, and every report also in a file of its own, so that
    # one from a child process whose exit status a test does not look at still fails the run.
    reports=$(realpath -m "$root/asan-ubsan/sanitizer-reports")
    rm -rf "$reports"
    mkdir -p "$reports"
    status=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:log_path=$reports/report \
      LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/report \
      run_tests asan-ubsan || status=$?
    if compgen -G "$reports/report*" >/dev/null; then
      for report in "$reports"/report*; do
        echo "--- $report"
        cat "$report"
      done
      echo "asan: sanitizer reports above" >&2
      status=1
    fi
    exit "$status"
    ;;
  fuzz)
    bash tools/install-deps.sh
    shift
    exec bash tools/fuzz.sh "$@"
    ;;
  bench)
    bash tools/install-deps.sh
    build release
    build windows-x86
    run_benchmarks
    ;;
  package)
    bash tools/install-deps.sh
    package
    ;;
  deb-test)
    bash tools/install-deps.sh
    package
    exec bash packaging/deb-install-test.sh "$root/package"/tovrenic_*.deb
    ;;
  *)
    echo "usage: tools/dev.sh run|test|windows|asan|fuzz [-j JOBS] SECONDS|bench|package|deb-test" >&2
    exit 2
    ;;
esac
