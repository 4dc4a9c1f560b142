#!/usr/bin/env bash
# Builds the libFuzzer targets with clang from Debian and runs each for a
# bounded time, starting from its seed corpus in fuzz/corpus/<target>/.
#   fuzz/run.sh [SECONDS]    seconds per target, 20 when not given
# New inputs that reach new code go to build/fuzz/corpus/<target>/ (the
# repository's seeds stay as they are); an input that breaks a property is
# saved as build/fuzz/<target>-crash-<hash> and the script fails. The whole
# output of a target is in build/fuzz/<target>.log.
# Replay one: build/fuzz/<target>_fuzzer build/fuzz/<target>-crash-<hash>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
targets=(executable_name switch_order keyboard_hook transition_memory)

source scripts/lib/install-deps.sh
# clang-14 compiles; libclang-rt-14-dev holds libFuzzer and the sanitizer runtimes.
install_missing_packages clang-14 libclang-rt-14-dev

build=build/fuzz
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j"$(nproc)"

for target in "${targets[@]}"; do
  echo "== fuzz $target for $seconds s"
  mkdir -p "$build/corpus/$target"
  log="$build/$target.log"
  # libFuzzer stops an input after 10 s (-timeout) and the run after the time
  # given; should it not stop itself, the run is ended two minutes later.
  status=0
  timeout -k 10 $((seconds + 120)) "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$build/corpus/$target" \
    "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 124 ]; then
    tail -n 60 "$log"
    echo "fuzz $target: still running $((seconds + 120)) s after it was started; stopped" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz $target: a property broke; the input is saved as $build/$target-*" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log"
done
