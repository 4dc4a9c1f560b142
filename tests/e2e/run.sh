#!/usr/bin/env bash
# The end-to-end tests under Wine.
#
# Usage: tests/e2e/run.sh BUILD_DIR [TEST...]
# BUILD_DIR holds VelmoraDemo.exe, velmora_driver.exe, velmora_fixture.exe
# and velmora_contract.exe (the windows preset or any cross build). Without TEST names it runs the
# default set. Each test starts on a clean Wine desktop; its log and
# screenshots go to BUILD_DIR/e2e-artifacts. One line per test, then
# "e2e: N passed, N failed"; the exit code is non-zero when any failed.
# A test that runs longer than VELMORA_E2E_CASE_LIMIT seconds (300 unless
# set; the longest, contract and soak, took 78 s and 64 s on 2 cores) is
# stopped and fails with a line that names it; what it started is ended by
# the next test's fresh desktop.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [TEST...]" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
shift

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
for case_file in "$here"/cases/*.sh; do source "$case_file"; done

# Run by default, in this order.
default_tests=(catalogue foundation hook rolled_alt_tab held_tab hook_back engine correction titles opened_behind save_as save_changes modal_window minimised_save_as find_box replace_it_box press_from_save_as shell shell_restart tray_menu planted contract unresponsive soak)

tests=("$@")
[ ${#tests[@]} -eq 0 ] && tests=("${default_tests[@]}")
for name in "${tests[@]}"; do
  if ! declare -F "test_$name" >/dev/null; then
    echo "unknown test: $name (known: ${default_tests[*]})" >&2
    exit 2
  fi
done

if [ ! -f "$build_dir/VelmoraDemo.exe" ]; then
  echo "no VelmoraDemo.exe in $build_dir (build the windows preset first)"
  echo "e2e: 0 passed, ${#tests[@]} failed"
  exit 1
fi

# Seconds, to a tenth, since a moment read with e2e_now_ms.
seconds_since() { awk -v ms=$(($(e2e_now_ms) - $1)) 'BEGIN { printf "%.1f", ms / 1000 }'; }

run_started=$(e2e_now_ms)
if ! e2e_start "$build_dir"; then
  echo "the Wine harness could not start"
  echo "e2e: 0 passed, ${#tests[@]} failed"
  exit 1
fi
echo "Wine desktop on display $E2E_DISPLAY, prefix $E2E_PREFIX, logs in $E2E_ARTIFACTS"

# The standard streams of the programs that the test started in the
# background, the last 40 lines of each.
print_program_streams() {
  local stream
  for stream in "$E2E_WORK"/*.out "$E2E_WORK"/*.err; do
    [ -s "$stream" ] || continue
    echo "    --- $(basename "$stream") (last 40 lines)"
    tail -n 40 "$stream" | sed 's/^/    | /'
  done
}

case_limit_s=${VELMORA_E2E_CASE_LIMIT:-300}

# The processes under a pid, deepest first, the pid itself last.
descendants_and_self() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do descendants_and_self "$child"; done
  echo "$1"
}

# run_case NAME: the test in a subshell of its own under the time limit. A
# test stopped at the limit gets its own processes ended here (the shell of
# the test, a poll's sleep, a driver waiting in Wine); the Wine programs it
# left are the prefix's, which the next fresh desktop (or the end of the
# run) ends. The status is the test's, or 124 when it was stopped.
run_case() {
  local name=$1
  ("test_$name") &
  local case_pid=$!
  local deadline=$(($(e2e_now_ms) + case_limit_s * 1000))
  while kill -0 "$case_pid" 2>/dev/null && [ "$(e2e_now_ms)" -lt "$deadline" ]; do
    sleep 0.2
  done
  if kill -0 "$case_pid" 2>/dev/null; then
    echo "check failed: the test $name ran longer than its limit of ${case_limit_s} s and was stopped"
    kill -9 $(descendants_and_self "$case_pid") 2>/dev/null
    wait "$case_pid" 2>/dev/null
    return 124
  fi
  wait "$case_pid"
}

passed=0
failed=0
first=1
for name in "${tests[@]}"; do
  log=$E2E_ARTIFACTS/$name.log
  [ "$first" = 1 ] || e2e_fresh_desktop
  rm -f "$E2E_WORK"/*.out "$E2E_WORK"/*.err
  first=0
  started=$(e2e_now_ms)
  if run_case "$name" >"$log" 2>&1; then
    result=PASS
    passed=$((passed + 1))
  else
    result=FAIL
    failed=$((failed + 1))
    screenshot "$E2E_ARTIFACTS/$name-at-failure.png" 2>/dev/null
  fi
  seconds=$(seconds_since "$started")
  echo "$result $name (${seconds} s)"
  if [ "$result" = FAIL ]; then
    grep '^check failed' "$log" | sed 's/^/    /'
    echo "    log: $log"
    # CI keeps only what is printed: the test's own log and the streams of
    # the programs it started, so that a failure can be read afterwards.
    echo "    --- the test's log (last 60 lines)"
    tail -n 60 "$log" | sed 's/^/    | /'
    print_program_streams
  fi
done

e2e_stop
total=$(seconds_since "$run_started")
echo "whole run: ${total} s"
echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
