#!/usr/bin/env bash
# Whether the hook thread's priority matters: a key injected, then the time
# until a low-level hook is called, with the hook's thread at normal, above
# normal and highest priority, on an idle machine and with busy threads of
# normal priority in the same process (as many as there are processors, and
# twice as many). Prints one "hook-latency" line per run; asserts nothing.
#
# Usage: bench/wine/hook_priority.sh BUILD_DIR [EVENTS]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [EVENTS]" >&2; exit 2; }
build_dir=$(cd "$1" && pwd) || exit 2
events=${2:-300}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/lib.sh"

e2e_start "$build_dir" || exit 1
processors=$(nproc)
for busy in 0 "$processors" $((2 * processors)); do
  for priority in normal above highest; do
    bench_drv hook-latency "$priority" "$events" "$busy" | grep '^hook-latency'
  done
done
