#!/usr/bin/env bash
# What the program costs while nothing happens, under Wine: with Wine's
# notepad open and the welcome dialog dismissed, the CPU time (user + system,
# all threads) of the Linux process that runs VelmoraDemo.exe over one idle
# period, and its resident memory beside notepad's, read in the same run.
# Wine's server does work on the program's behalf (every window query is a
# round trip to it); its CPU time over the same period is printed too.
# To show where the time goes it then measures a bare copy of the switch
# loop's idle cycle, and its pauses alone, in the benchmark program. Prints
# figures; asserts nothing.
#
# Usage: bench/wine/idle.sh BUILD_DIR [SECONDS]
# SECONDS (60 by default) must stay under 120: at two minutes without a
# switch the program shows its idle prompts.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [SECONDS]" >&2; exit 2; }
build_dir=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/lib.sh"

# The Linux process of our prefix that runs the Windows program whose path
# ends in NAME (the process's first argument is that path); not the
# start.exe that waits for it.
process_running() {
  local name=$1 pid first
  for pid in $(e2e_prefix_pids); do
    first=$({ tr '\0' '\n' </proc/"$pid"/cmdline | head -1; } 2>/dev/null)
    case "$first" in
      *[\\/]"$name") echo "$pid"; return 0 ;;
    esac
  done
  return 1
}

# utime + stime of a process, in clock ticks (the fields after the command,
# which may hold blanks, are counted from its closing parenthesis).
cpu_ticks() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'; }

# The time the scheduler has run all threads of a process, in ns: the same
# time, exact to the nanosecond.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }

rss_kb() { awk '$1 == "VmRSS:" { print $2 }' /proc/"$1"/status; }

e2e_start "$build_dir" || exit 1
start_bg notepad notepad
drv wait-window 15000 "title=Untitled - Notepad" >/dev/null || { echo "notepad did not open"; exit 1; }
start_bg app "$E2E_PRODUCT"
dismiss_welcome || { echo "the welcome dialog did not come and go"; exit 1; }
app=$(process_running VelmoraDemo.exe) || { echo "no process runs VelmoraDemo.exe"; exit 1; }
notepad=$(process_running notepad.exe) || { echo "no process runs notepad.exe"; exit 1; }
server=$(e2e_wineserver_pid)
# The first refresh after the dialog and the desktop's own start have passed.
sleep 2

ticks_per_second=$(getconf CLK_TCK)
app_before=$(cpu_ticks "$app")
app_run_before=$(run_ns "$app")
server_before=$([ -n "$server" ] && cpu_ticks "$server")
sleep "$seconds"
app_after=$(cpu_ticks "$app")
app_run_after=$(run_ns "$app")
server_after=$([ -n "$server" ] && cpu_ticks "$server")
bg_alive app || { echo "the program ended while idle"; exit 1; }
app_rss=$(rss_kb "$app")
notepad_rss=$(rss_kb "$notepad")

per_minute() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz * 60 / s }'; }
# The switch loop's idle cycle is a 100 ms pause and three queries: about
# ten cycles a second.
run_s=$(awk -v ns=$((app_run_after - app_run_before)) 'BEGIN { printf "%.4f", ns / 1e9 }')
echo "idle-cpu seconds=$seconds app-cpu-s-per-min=$(per_minute $((app_after - app_before)))" \
  "app-run-s-per-min=$(awk -v r="$run_s" -v s="$seconds" 'BEGIN { printf "%.4f", r * 60 / s }')" \
  "app-run-us-per-cycle=$(awk -v r="$run_s" -v s="$seconds" 'BEGIN { printf "%.0f", r * 1e6 / (s * 10) }')" \
  "wineserver-cpu-s-per-min=$([ -n "$server" ] && per_minute $((server_after - server_before)) || echo unknown)" \
  "tick-s=$(awk -v hz="$ticks_per_second" 'BEGIN { printf "%.3f", 1 / hz }')"
echo "idle-rss app-kb=$app_rss notepad-kb=$notepad_rss ratio=$(awk -v a="$app_rss" -v n="$notepad_rss" 'BEGIN { printf "%.2f", a / n }')"

# Where the program's idle time goes: the same cycle without the program
# around it (the benchmark program's idle-cycles), and its pauses alone, each measured
# from outside like the program over 15 s, then the queries call by call.
bare_cycle_us() {  # bare_cycle_us [pause-only]: run time per 100 ms cycle, in us
  start_bg cycles "$E2E_BENCH" idle-cycles 190 "$@"
  sleep 1.5
  local pid before after
  pid=$(process_running velmora_wine_bench.exe) || { bg_wait cycles 30000; echo "?"; return; }
  before=$(run_ns "$pid")
  sleep 15
  after=$(run_ns "$pid")
  bg_wait cycles 30000
  awk -v ns=$((after - before)) 'BEGIN { printf "%.0f", ns / 1000 / 150 }'
}
echo "idle-cycle bare-cycle-us=$(bare_cycle_us) pause-only-us=$(bare_cycle_us pause-only)"
echo "what the queries of one idle cycle cost under Wine, back to back, measured in the benchmark program:"
bench_drv bench-idle-calls | sed 's/^bench-idle-call /  /'
