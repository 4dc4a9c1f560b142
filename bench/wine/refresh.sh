#!/usr/bin/env bash
# One refresh of the window catalogue under Wine, at 50, 200 and 400 fixture
# windows: the time of one buildWindowList and of one executableName call,
# measured inside the benchmark program with QueryPerformanceCounter over the product's
# own code. Prints figures; asserts nothing.
#
# Usage: bench/wine/refresh.sh BUILD_DIR [REPETITIONS]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [REPETITIONS]" >&2; exit 2; }
build_dir=$(cd "$1" && pwd) || exit 2
reps=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/lib.sh"

e2e_start "$build_dir" || exit 1
echo "buildWindowList and executableName under Wine, median and 95th percentile of $reps runs"
echo "windows  top-level  listed  build-median-ms  build-p95-ms  exe-name-median-ms  exe-name-p95-ms"
first=1
for count in 50 200 400; do
  [ "$first" = 1 ] || e2e_fresh_desktop
  first=0
  start_bg windows "$E2E_FIXTURE" many "$count" Bench
  if ! poll 60000 grep -q '^ready' "$E2E_WORK/windows.out"; then
    echo "the fixture did not open $count windows"
    exit 1
  fi
  # The windows are drawn and the server is quiet before the clock starts.
  screenshot_settled "$E2E_WORK/settled.png"
  line=$(bench_drv bench-refresh "$reps" | grep '^bench-refresh')
  field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
  printf '%7s  %9s  %6s  %15s  %12s  %18s  %15s\n' "$count" "$(field top-level)" "$(field listed)" \
    "$(field build-ms-median)" "$(field build-ms-p95)" "$(field exe-name-ms-median)" "$(field exe-name-ms-p95)"
done
# Every query about another process's window is a round trip to Wine's
# server. The same refresh once more with the benchmark program and the server on one
# processor, where a round trip needs no other processor woken: the
# difference is what waking costs on this machine.
server=$(e2e_wineserver_pid)
if [ -n "$server" ] && command -v taskset >/dev/null; then
  mask=$(taskset -p "$server" | awk '{ print $NF }')
  taskset -p 1 "$server" >/dev/null
  line=$(taskset -p 1 "$BASHPID" >/dev/null && bench_drv bench-refresh "$reps" | grep '^bench-refresh')
  taskset -p "$mask" "$server" >/dev/null
  printf '%7s  %9s  %6s  %15s  %12s  %18s  %15s  (measurer and server on one processor)\n' "$count" "$(field top-level)" \
    "$(field listed)" "$(field build-ms-median)" "$(field build-ms-p95)" "$(field exe-name-ms-median)" "$(field exe-name-ms-p95)"
fi
echo "what one window costs at $count windows (Wine's server round trips):"
bench_drv bench-calls | sed 's/^bench-call /  /' 
