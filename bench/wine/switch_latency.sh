#!/usr/bin/env bash
# Alt+Tab to foreground change under Wine: with Wine's notepad and explorer,
# the Paint stand-in and the program running, the benchmark program injects
# Alt+Tab, polls GetForegroundWindow every millisecond and times the change
# with QueryPerformanceCounter, then pauses before the next switch. Prints
# the median and the 95th percentile; asserts nothing.
#
# Usage: bench/wine/switch_latency.sh BUILD_DIR [SWITCHES] [PAUSE_MS]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [SWITCHES] [PAUSE_MS]" >&2; exit 2; }
build_dir=$(cd "$1" && pwd) || exit 2
switches=${2:-60}
pause=${3:-250}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/lib.sh"

e2e_start "$build_dir" || exit 1
open_demo_programs_and_product || exit 1
bring_forward "title=Untitled - Notepad" || exit 1
drv sleep 300 >/dev/null
# Every switch's line, then the summary line "bench-switch ...".
bench_drv bench-switch "$switches" "$pause"
