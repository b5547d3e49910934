#!/usr/bin/env bash
# Runs the fuzz targets for a long time, by hand:
#   tests/fuzz/run-long.sh [SECONDS_PER_TARGET] [TARGET...]
# Builds build-fuzz with clang first. New inputs go to build-fuzz/tests/fuzz/found/<target>/;
# a crash, leak or timeout is written to build-fuzz/tests/fuzz/ (crash-*, leak-*,
# timeout-*). Keep each one as a regression case: copy it into
# tests/fuzz/regress/<target>/ once it is fixed.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
shift || true
build="$FC_ROOT/build-fuzz"
cmake -S "$FC_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(cd "$FC_ROOT/tests/fuzz/corpus" && ls))
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$FC_ROOT/tests/lsan.supp
# Long runs grow their corpus in memory: half an hour of a target reaches
# several hundred megabytes without any leak, so the limit is set well above.
for t in "${targets[@]}"; do
  mkdir -p "$build/tests/fuzz/found/$t"
  regress=()
  [ -d "$FC_ROOT/tests/fuzz/regress/$t" ] && regress=("$FC_ROOT/tests/fuzz/regress/$t")
  # The -max_len that tests/fuzz/CMakeLists.txt gives the target, if any.
  max_len=($(sed -n "s/^fc_add_fuzzer($t .*MAX_LEN \([0-9]*\).*/-max_len=\1/p" "$FC_ROOT/tests/fuzz/CMakeLists.txt"))
  echo "== $t for $seconds s"
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 "${max_len[@]}" \
    -artifact_prefix="$build/tests/fuzz/" "$build/tests/fuzz/found/$t" "$FC_ROOT/tests/fuzz/corpus/$t" "${regress[@]}" ||
    { echo "== $t found something: see the artifact above"; status=1; }
done
exit "${status:-0}"
