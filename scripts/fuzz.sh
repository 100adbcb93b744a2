#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (sanitizers on, key derivation at
# its unsafe fuzzing cost) into build-fuzz, runs that build's own checks, then
# runs every target at once, each for the given seconds (default 60) on a copy
# of its seed corpus with its dictionary. Fails if a build fails or a target
# reports a crash, a leak, undefined behaviour or a broken check.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(request_fuzz url_fuzz records_fuzz)
jobs=$(nproc 2>/dev/null || echo 4)

CC=clang CXX=clang++ bash "$root/scripts/build.sh" build-fuzz \
  -DTESSARY_FUZZ=ON -DTESSARY_FUZZING_UNSAFE_KDF=ON -DTESSARY_TESTS=OFF -DTESSARY_BENCH=OFF
ctest --test-dir "$root/build-fuzz" -j "$jobs" --output-on-failure </dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  cp "$root/fuzz/corpus/$name/"* "$work/$name/corpus/"
  args=(-max_total_time="$seconds" -timeout=60 -print_final_stats=1
        -artifact_prefix="$work/$name/artifacts/")
  [ -f "$root/fuzz/$name.dict" ] && args+=(-dict="$root/fuzz/$name.dict")
  "$root/build-fuzz/fuzz/$target" "${args[@]}" "$work/$name/corpus" \
    </dev/null >"$work/$name/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  name=${target%_fuzz}
  if wait "${pids[$i]}"; then
    echo "fuzz: $target clean after ${seconds}s ($(grep -h 'stat::number_of_executed_units' "$work/$name/log" | awk '{print $2}') inputs, $(grep -h 'stat::average_exec_per_sec' "$work/$name/log" | awk '{print $2}')/s)"
  else
    failed=1
    echo "fuzz: $target FAILED; the end of its log:" >&2
    tail -n 60 "$work/$name/log" >&2
    for crash in "$work/$name/artifacts/"*; do
      [ -e "$crash" ] || continue
      mkdir -p "$root/build-fuzz/artifacts"
      cp "$crash" "$root/build-fuzz/artifacts/"
      echo "fuzz: input kept in build-fuzz/artifacts/$(basename "$crash")" >&2
    done
  fi
done
exit "$failed"
