#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) into build-fuzz/
# and runs every target (FUZZ_TARGETS: only those named; FUZZ_SKIP: all but
# those named) for SECONDS each
# (default 60), FUZZ_JOBS at a time (default: one per core), from the random
# seed FUZZ_SEED (default 0: a new one each run; a fixed seed repeats a run). Prints
# executions, coverage and findings per target; every finding (crash,
# sanitizer report, hang over 10 s, memory over 2 GB) is copied into
# tests/fuzz/regress/<target>/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
tools/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DSV_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_targets --parallel "$jobs"

root=$PWD
work=$root/build-fuzz/fuzz
rm -rf "$work"
mkdir -p "$work"
targets=${FUZZ_TARGETS:-$(cd tests/fuzz/targets && ls ./*.cpp | sed 's|^\./||; s|\.cpp$||')}
for skip in ${FUZZ_SKIP:-}; do
  targets=$(printf '%s\n' $targets | grep -vx "$skip" || true)
done

run_one() {
  local t=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local seeds=$root/tests/fuzz/seeds/$t regress=$root/tests/fuzz/regress/$t
  local dirs=("$dir/corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  [ -d "$regress" ] && dirs+=("$regress")
  # The design-file targets share their regression inputs.
  case $t in ddf_*)
    for r in ddf_load ddf_roundtrip ddf_check; do
      [ "$r" != "$t" ] && [ -d "$root/tests/fuzz/regress/$r" ] && dirs+=("$root/tests/fuzz/regress/$r")
    done ;;
  esac
  # A dictionary of the reader's words: its own, or the design file's for
  # the design-file and shape targets.
  local dict=$root/tests/fuzz/dict/$t.dict opts=()
  case $t in ddf_*|shape_lib) dict=$root/tests/fuzz/dict/ddf.dict ;; compare) dict=$root/tests/fuzz/dict/netlist.dict ;; esac
  [ -f "$dict" ] && opts+=(-dict="$dict")
  local status=0
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$root/build-fuzz/bin/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -use_value_profile=1 -print_final_stats=1 -seed="${FUZZ_SEED:-0}" "${opts[@]}" -artifact_prefix="$dir/artifacts/" "${dirs[@]}" >"$dir/log" 2>&1) || status=$?
  echo "$status" >"$dir/status"
}
export -f run_one
export root work secs
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'

failed=0
printf '%-16s %12s %8s %8s  %s\n' target executions coverage features findings
for t in $targets; do
  dir=$work/$t
  # A target that failed at once has no statistics.
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  found=()
  for f in "$dir"/artifacts/*; do
    [ -e "$f" ] || continue
    case $(basename "$f") in slow-unit-*) continue ;; esac
    mkdir -p "$root/tests/fuzz/regress/$t"
    known=0
    for g in "$root/tests/fuzz/regress/$t"/*; do
      [ -e "$g" ] && cmp -s "$f" "$g" && known=1
    done
    [ $known = 1 ] || cp "$f" "$root/tests/fuzz/regress/$t/"
    found+=("$(basename "$f")")
  done
  if [ "$(cat "$dir/status")" != 0 ] && [ ${#found[@]} -eq 0 ]; then found+=("exit status $(cat "$dir/status")"); fi
  printf '%-16s %12s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${found[*]:-none}"
  if [ ${#found[@]} -gt 0 ]; then
    failed=1
    echo "  log: $dir/log"
  fi
done
exit $failed
