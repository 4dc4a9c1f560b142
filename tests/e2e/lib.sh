# The Wine harness, sourced by tests/e2e/run.sh, scripts/run and bench/wine/.
#
# One Wine prefix under /tmp (made once, reused while it is complete), one
# Xvfb display of our own (-displayfd, so no clash with anybody else's), one
# Wine virtual desktop in that display and no window manager. Every wait is a
# poll with a timeout: under Wine a foreground change arrives some
# milliseconds after the call that asked for it.
#
# After e2e_start BUILD_DIR:
#   E2E_PREFIX E2E_DISPLAY E2E_WORK  the prefix, the display, a scratch folder
#   E2E_ARTIFACTS      where screenshots and logs are kept (BUILD_DIR/e2e-artifacts)
#   E2E_PRODUCT E2E_DRIVER E2E_FIXTURE  the three programs (Unix paths)
#   E2E_BENCH          the Wine benchmark program (bench/wine/, scripts/bench only)
#   E2E_PLANTED_DLL E2E_PLANTED_EXE  files that leave a mark when they run (test "planted")
#   drv ARGS...        the driver: one line per fact on standard output
#   bench_drv ARGS...  the Wine benchmark program, the same way
#   start_bg NAME EXE ARGS...  a program of ours in the background; its pid is
#                      in E2E_PIDS[NAME], its streams in $E2E_WORK/NAME.out/.err
# e2e_stop (also run on exit) ends what we started, wineserver first.
# VELMORA_E2E_DISPLAY=:N uses that display instead of an own Xvfb;
# VELMORA_E2E_ROOT keeps the prefix and the lock in another folder.

E2E_ROOT=${VELMORA_E2E_ROOT:-/tmp/velmora-e2e-$(id -u)}
E2E_PREFIX=$E2E_ROOT/prefix
E2E_IMPORT=/usr/bin/import
E2E_CONVERT=/usr/bin/convert
declare -A E2E_PIDS=()
E2E_XVFB_PID=""
E2E_DISPLAY=""
E2E_STARTED=0
E2E_LOCKED=0  # set once this run holds the prefix's lock

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

e2e_log() { printf '%s\n' "$*" >&2; }

# Milliseconds since the epoch.
e2e_now_ms() { date +%s%3N; }

# poll TIMEOUT_MS COMMAND...: runs COMMAND every 50 ms until it succeeds or
# the time is up; the status tells which.
poll() {
  local timeout_ms=$1
  shift
  local deadline=$(($(e2e_now_ms) + timeout_ms))
  while true; do
    "$@" && return 0
    [ "$(e2e_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# Keys reach a window through its queue, at a moment of its thread's choosing:
# its text is read once it matches what the last key typed should have made of
# it (or the time runs out), and printed for the caller to judge.
text_once_arrived() {
  local window=$1 arrived=$2 text
  text_matches() {
    text=$(drv text "$window")
    grep -Eq "$arrived" <<<"$text"
  }
  poll 5000 text_matches
  echo "$text"
}

# Wine programs get neither the lock (a program that outlived the run would
# hold it) nor anything else of ours but their environment.
e2e_wine() { WINEPREFIX="$E2E_PREFIX" DISPLAY="$E2E_DISPLAY" wine "$@" {E2E_LOCK_FD}>&- {E2E_LOG_FD}>&-; }
e2e_wineserver() { WINEPREFIX="$E2E_PREFIX" wineserver "$@" {E2E_LOCK_FD}>&- {E2E_LOG_FD}>&-; }
# The same for the harness's own steps, which no test's time limit covers:
# e2e_wine_within SECONDS ARGS... ends the call after that long (status 124),
# so that a Wine that hangs stops the run with a line instead of stalling it.
e2e_wine_within() {
  local seconds=$1
  shift
  WINEPREFIX="$E2E_PREFIX" DISPLAY="$E2E_DISPLAY" timeout -k 10 "$seconds" wine "$@" \
    {E2E_LOCK_FD}>&- {E2E_LOG_FD}>&- ||
    e2e_step_status $? "wine $*" "$seconds"
}
e2e_wineserver_within() {
  local seconds=$1
  shift
  WINEPREFIX="$E2E_PREFIX" timeout -k 10 "$seconds" wineserver "$@" \
    {E2E_LOCK_FD}>&- {E2E_LOG_FD}>&- ||
    e2e_step_status $? "wineserver $*" "$seconds"
}
# Passes a status on, and says so when it is timeout's: on the standard
# error of the whole run, which the callers' redirections do not reach.
e2e_step_status() {
  [ "$1" -eq 124 ] && printf "the harness step '%s' took longer than %s s and was stopped\n" \
    "$2" "$3" >&"$E2E_LOG_FD"
  return "$1"
}

# The processes of our prefix: every one of them was started by us, directly
# or by a program of ours (Wine's own services, what the product opened).
e2e_prefix_pids() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$E2E_PREFIX" && echo "$pid"
  done
}

# The pid of Wine's server for our prefix.
e2e_wineserver_pid() {
  local pid
  for pid in $(e2e_prefix_pids); do
    case "$(readlink /proc/"$pid"/exe 2>/dev/null)" in
      */wineserver*) echo "$pid"; return 0 ;;
    esac
  done
  return 1
}

# Ends the prefix's server and the processes it knows, and waits for it to go.
e2e_end_wineserver() {
  e2e_wineserver_within 60 -k 2>/dev/null
  e2e_wineserver_within 60 -w 2>/dev/null
}

# wineserver -k ends the processes it knows; one that lost its server on the
# way is ended here, by its pid.
e2e_end_prefix_processes() {
  e2e_end_wineserver
  local pid
  for pid in $(e2e_prefix_pids); do
    e2e_log "ending pid $pid, left behind by wineserver -k: $({ tr '\0' ' ' </proc/"$pid"/cmdline; } 2>/dev/null)"
    kill -9 "$pid" 2>/dev/null
  done
}

# Xvfb on a free display that it picks itself and reports once it is ready.
e2e_start_xvfb() {
  local display_file=$E2E_WORK/xvfb.display
  : >"$display_file"
  Xvfb -screen 0 1280x800x24 -nolisten tcp -displayfd 3 3>"$display_file" \
    >"$E2E_WORK/xvfb.log" 2>&1 {E2E_LOCK_FD}>&- {E2E_LOG_FD}>&- &
  E2E_XVFB_PID=$!
  if ! poll 10000 grep -q '[0-9]' "$display_file"; then
    e2e_log "Xvfb did not report a display"
    return 1
  fi
  E2E_DISPLAY=:$(tr -dc '0-9' <"$display_file")
}

e2e_font_files() { dpkg -L fonts-wine | grep -i '\.ttf$'; }

# The prefix is complete when its marker is there; a half-made one (an earlier
# run that was stopped) is made again from nothing.
e2e_prepare_prefix() {
  local marker=$E2E_PREFIX/.velmora-complete
  [ -f "$marker" ] && return 0
  e2e_log "Making the Wine prefix $E2E_PREFIX (about half a minute, once)"
  rm -rf "$E2E_PREFIX"
  mkdir -p "$E2E_PREFIX"
  e2e_wine_within 600 wineboot -i </dev/null >"$E2E_WORK/wineboot.log" 2>&1 || return 1
  e2e_wine_within 120 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
    </dev/null >>"$E2E_WORK/wineboot.log" 2>&1 || return 1
  e2e_wine_within 120 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f \
    </dev/null >>"$E2E_WORK/wineboot.log" 2>&1 || return 1
  local fonts=$E2E_PREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  e2e_font_files | while read -r font; do cp -f "$font" "$fonts/"; done
  # Everything written to the registry reaches the disk when the server ends.
  e2e_end_wineserver
  touch "$marker"
}

# The server stays up for the whole run (-p), so that no wine call has to
# wait for Wine's background processes to let go of its output. Each step
# has all three streams away from any pipe that a caller waits on.
e2e_warm_up() {
  e2e_wineserver_within 60 -p </dev/null >/dev/null 2>&1
  e2e_wine_within 120 cmd /c exit </dev/null >/dev/null 2>&1
  # The first window of the prefix starts the virtual desktop's explorer.
  e2e_wine_within 120 "$E2E_DRIVER" windows </dev/null >/dev/null 2>&1
}

# Our own programs and the Paint stand-in in the prefix's system folder.
e2e_install_programs() {
  local system32=$E2E_PREFIX/drive_c/windows/system32
  cp -f "$E2E_FIXTURE" "$system32/mspaint.exe"
}

e2e_start() {
  local build_dir=$1
  E2E_PRODUCT=$build_dir/VelmoraDemo.exe
  E2E_DRIVER=$build_dir/velmora_driver.exe
  E2E_FIXTURE=$build_dir/velmora_fixture.exe
  E2E_BENCH=$build_dir/velmora_wine_bench.exe
  E2E_PLANTED_DLL=$build_dir/velmora_planted.dll
  E2E_PLANTED_EXE=$build_dir/velmora_planted.exe
  local program
  for program in "$E2E_DRIVER" "$E2E_FIXTURE"; do
    [ -f "$program" ] || { e2e_log "missing $program (build the windows target first)"; return 1; }
  done
  mkdir -p "$E2E_ROOT"
  E2E_WORK=$(mktemp -d "$E2E_ROOT/work.XXXXXX")
  E2E_ARTIFACTS=${VELMORA_E2E_ARTIFACTS:-$build_dir/e2e-artifacts}
  mkdir -p "$E2E_ARTIFACTS"
  E2E_STARTED=1
  trap e2e_stop EXIT
  trap 'exit 130' INT TERM
  exec {E2E_LOG_FD}>&2
  e2e_lock || return 1
  if [ -n "${VELMORA_E2E_DISPLAY:-}" ]; then
    E2E_DISPLAY=$VELMORA_E2E_DISPLAY  # a display of the user's: no Xvfb
  else
    e2e_start_xvfb || return 1
  fi
  e2e_prepare_prefix || { e2e_log "the Wine prefix could not be made: $E2E_WORK/wineboot.log"; return 1; }
  e2e_install_programs
  e2e_warm_up
}

# One harness at a time per prefix: a second run waits for the first.
e2e_lock() {
  exec {E2E_LOCK_FD}>"$E2E_ROOT/lock"
  if ! flock -n "$E2E_LOCK_FD"; then
    e2e_log "waiting for another run on $E2E_PREFIX to end"
    if ! flock -w 900 "$E2E_LOCK_FD"; then
      e2e_log "another run holds $E2E_ROOT/lock"
      return 1
    fi
  fi
  E2E_LOCKED=1
}

e2e_stop() {
  [ "$E2E_STARTED" = 1 ] || return 0
  E2E_STARTED=0
  # The prefix's processes are another run's while that run holds the lock:
  # a run stopped while it waited for the lock leaves them alone.
  [ "$E2E_LOCKED" = 1 ] && e2e_end_prefix_processes
  poll 10000 e2e_no_background_left
  local name
  for name in "${!E2E_PIDS[@]}"; do kill "${E2E_PIDS[$name]}" 2>/dev/null; done
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  [ -n "${E2E_KEEP_WORK:-}" ] || rm -rf "$E2E_WORK"
}

e2e_no_background_left() {
  local name
  for name in "${!E2E_PIDS[@]}"; do
    kill -0 "${E2E_PIDS[$name]}" 2>/dev/null && return 1
  done
  return 0
}

# The driver, run in the foreground; its output is on standard output.
drv() { e2e_wine "$E2E_DRIVER" "$@" </dev/null 2>>"$E2E_WORK/driver.err"; }
bench_drv() { e2e_wine "$E2E_BENCH" "$@" </dev/null 2>>"$E2E_WORK/bench.err"; }

# start_bg NAME EXE ARGS...: a program in the background, streams to files.
start_bg() {
  local name=$1
  shift
  e2e_wine "$@" </dev/null >"$E2E_WORK/$name.out" 2>"$E2E_WORK/$name.err" &
  E2E_PIDS[$name]=$!
}

# Whether a background program is still running.
bg_alive() { kill -0 "${E2E_PIDS[$1]}" 2>/dev/null; }

# bg_wait NAME TIMEOUT_MS: waits for its end and sets BG_EXIT_CODE to its
# exit code, or to "running" when it is still running at the timeout. Call it
# directly, not in $(...): only this shell can collect its child's code.
bg_wait() {
  local name=$1 timeout_ms=$2
  local pid=${E2E_PIDS[$name]}
  BG_EXIT_CODE=running
  bg_ended() { ! kill -0 "$pid" 2>/dev/null; }
  poll "$timeout_ms" bg_ended || return 1
  BG_EXIT_CODE=0
  wait "$pid" || BG_EXIT_CODE=$?
  unset "E2E_PIDS[$name]"
  return 0
}

# Ends a background program of ours by its pid.
bg_kill() {
  local name=$1
  [ -n "${E2E_PIDS[$name]:-}" ] || return 0
  kill "${E2E_PIDS[$name]}" 2>/dev/null
  wait "${E2E_PIDS[$name]}" 2>/dev/null
  unset "E2E_PIDS[$name]"
}

# A clean desktop for the next test: our background programs end by pid, the
# server ends every Windows process of our prefix (the ones the product
# started too), and a warm server comes back.
e2e_fresh_desktop() {
  local name
  for name in "${!E2E_PIDS[@]}"; do bg_kill "$name"; done
  e2e_end_prefix_processes
  e2e_warm_up
}

# screenshot FILE: the whole Xvfb screen.
screenshot() { DISPLAY="$E2E_DISPLAY" "$E2E_IMPORT" -window root "$1"; }

# ---- checks used by the test cases: each says what it expected on failure.

check_failed() {
  echo "check failed: $*"
  return 1
}

# expect_line TEXT REGEX WHAT: some line of TEXT matches the extended REGEX.
expect_line() {
  grep -Eq -- "$2" <<<"$1" && return 0
  check_failed "$3 (no line matches /$2/)"
}

# expect_no_line TEXT REGEX WHAT: no line of TEXT matches.
expect_no_line() {
  grep -Eq -- "$2" <<<"$1" || return 0
  check_failed "$3 (a line matches /$2/: $(grep -E -- "$2" <<<"$1" | head -1))"
}

expect_eq() {
  [ "$1" = "$2" ] && return 0
  check_failed "$3 (expected '$2', got '$1')"
}

# The handle in the first "found" line of driver output.
found_handle() { awk '$1 == "found" { print $2; exit }'; }

# The handle of the first dialog in a "wait-dialog" or "dialogs" output.
dialog_handle() { awk '$1 == "dialog" { print $2; exit }'; }

# The handle of a fixture window of one kind, from the fixture's output.
fixture_handle() { awk -v kind="kind=$2" '$1 == "window" && $3 == kind { print $2; exit }' "$E2E_WORK/$1.out"; }

# Where tests leave screenshots and logs.
e2e_artifact() { echo "$E2E_ARTIFACTS/$1"; }

# screenshot_settled FILE: a screenshot once two in a row are alike, so that
# a window that has just opened is fully drawn (at most 3 s).
screenshot_settled() {
  local file=$1 previous=$E2E_WORK/settle-previous.png
  screenshot "$previous"
  settled() {
    screenshot "$file"
    local differing
    differing=$(pixels_differing "$previous" "$file")
    cp -f "$file" "$previous"
    [ "$differing" = 0 ]
  }
  poll 3000 settled
}

# menu_screenshot FILE: a settled screenshot of an open menu with no tooltip
# on screen. The tray icon's tip pops up when the pointer rests on the icon
# and may lie over a menu opened beside it, so the pointer goes elsewhere and
# the shot is taken again until no tip is showing (at most three tries). On
# a busy machine a menu can be on screen a while before its program has
# drawn it, and two shots of it undrawn are alike: the shot waits until the
# menu is drawn.
menu_screenshot() {
  local file=$1 try
  xdo mousemove 640 300
  for try in 1 2 3; do
    drv wait-gone 10000 class=tooltips_class32 visible=1 + wait-painted 10000 class=#32768 visible=1 >/dev/null || return 1
    screenshot_settled "$file" || return 1
    drv find class=tooltips_class32 visible=1 >/dev/null 2>&1 || return 0
    echo "a tooltip showed during the screenshot; taking it again"
  done
  return 1
}

# crop FILE LEFT,TOP,RIGHT,BOTTOM OUT: a part of a screenshot.
crop() {
  local left top right bottom
  IFS=, read -r left top right bottom <<<"$2"
  "$E2E_CONVERT" "$1" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$3"
}

# The number of pixels in which two pictures differ.
pixels_differing() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1; }

# xdo ARGS...: xdotool on our display: real pointer input, as a hand gives it.
xdo() { DISPLAY="$E2E_DISPLAY" xdotool "$@"; }

# The rect=L,T,R,B field of a driver line.
rect_of() { sed -n 's/.* rect=\([-0-9]*,[-0-9]*,[-0-9]*,[-0-9]*\) .*/\1/p' | head -1; }

# The foreground changes of a "watch-foreground" output as "MS NAME HOW"
# lines, NAME being notepad, paint, explorer or other; moments without a
# foreground window are left out and repeats merged. HOW is "opened" for a
# window that took the front as it opened (its first time in front, shown at
# most a second before) and "brought" for one that something brought forward.
foreground_changes() {
  awk '$1 == "at-ms" && $3 == "shown" { shown[$4] = $2 }
    $1 == "at-ms" && $3 == "foreground" && $4 != "none" {
    name = "other"
    if ($0 ~ / class=Notepad /) name = "notepad"
    else if ($0 ~ /title=Untitled - Paint$/) name = "paint"
    else if ($0 ~ / class=ExplorerWClass /) name = "explorer"
    how = ($4 in shown && !($4 in fronted) && $2 - shown[$4] <= 1000) ? "opened" : "brought"
    fronted[$4] = 1
    if (name != last) { print $2, name, how; last = name }
  }'
}

# ---- the product, as a hand reaches it -----------------------------------

# Wine's notepad and explorer and the Paint stand-in, each with its window
# open. On failure says so and returns 1.
open_demo_programs() {
  start_bg notepad notepad
  start_bg explorer explorer.exe
  start_bg paint mspaint.exe
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 class=ExplorerWClass \
    + wait-window 15000 "title=Untitled - Paint" >/dev/null || { check_failed "the three programs did not open"; return 1; }
}

# The program, started as the user starts it, with its welcome dialog closed.
# On failure says so and returns 1. Runs in the caller's shell, so that the
# program is its to end.
start_product() {
  start_bg app "$E2E_PRODUCT"
  dismiss_welcome || { check_failed "the welcome dialog did not come and go"; return 1; }
}

# The three demo programs (open_demo_programs), then the program with
# its welcome dialog closed. On failure says what did not come and returns 1.
# Runs in the caller's shell, so that the programs are its to end.
open_demo_programs_and_product() {
  open_demo_programs || return 1
  start_product
}

# Wine's notepad and the Paint stand-in's key-log window (it runs as mspaint
# so that the program's non-demo notice stays away), then the program with its
# welcome dialog closed. On failure says what did not come and returns 1.
open_notepad_keylog_and_product() {
  start_bg notepad notepad
  start_bg keylog mspaint.exe keylog
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 "title=Velmora Key Log" >/dev/null ||
    { check_failed "notepad or the key-log window did not open"; return 1; }
  start_product
}

# wait_welcome TIMEOUT_MS: waits for the program's welcome dialog and prints
# it with its controls.
wait_welcome() { drv wait-dialog "$1" "caption=Velmora Demo" "text=Welcome to the Velmora Demo!"; }

# Closes the welcome dialog with its close box: the program goes on to its
# switch loop, which installs the hook, and opens no applications. Just after
# a dialog closes Wine brings some window forward on its own, at a moment of
# its choosing: the dialog counts as dismissed once the foreground window has
# stayed the same for half a second.
dismiss_welcome() {
  wait_welcome 15000 >/dev/null || return 1
  drv close class=#32770 "title=Velmora Demo" + wait-gone 5000 class=#32770 "title=Velmora Demo" \
    + wait-steady 5000 500 >/dev/null
}

# Brings a window forward as the user would, by a click, and sees it stay in
# front for a moment, as long as a hand takes to go from the mouse to Alt+Tab.
# Wine hands an activation to the window's thread and that thread may act on
# it late, after our click: a window that lost the front that way is clicked
# again, as the user would, and the log says so.
bring_forward() {
  local attempt out
  for attempt in 1 2 3; do
    out=$(drv activate "$@" + wait-foreground 5000 "$@" + wait-steady 3000 300 + wait-foreground 0 "$@") &&
      return 0
    echo "$out"
    echo "the window $* did not stay in front after click $attempt"
  done
  check_failed "the window $* did not come to the front and stay there"
}

# The centre of the first icon of the notification area: the right end of
# Wine's taskbar, one square cell as high as the bar. Tests keep it in
# TRAY_POINT ("X Y").
tray_icon_point() {
  local rect left top right bottom
  rect=$(drv find class=Shell_TrayWnd visible=1 | rect_of)
  [ -n "$rect" ] || return 1
  IFS=, read -r left top right bottom <<<"$rect"
  echo "$((right - (bottom - top) / 2)) $(((top + bottom) / 2))"
}

# Opens the tray menu with a right click on the icon, moves the pointer
# away (neither the icon's tip nor a highlighted item in the picture) and
# prints the menu's rect.
open_tray_menu() {
  xdo mousemove $TRAY_POINT click 3
  local rect
  rect=$(drv wait-window 10000 class=#32768 visible=1 | rect_of)
  xdo mousemove 640 300
  [ -n "$rect" ] && echo "$rect"
}

# wait_exit_prompt: waits for one of the Yes/No prompts that Exit shows and
# prints it with its controls.
wait_exit_prompt() { drv wait-dialog 5000 "caption=Velmora Demo" text=Yes text=No; }

# answer_no PROMPT: presses No on that prompt (a "wait-dialog" output) and
# waits for it to go.
answer_no() {
  drv press No "caption=Velmora Demo" + wait-gone 5000 "hwnd=$(dialog_handle <<<"$1")" >/dev/null
}

menu_item_point() {  # MENU_RECT INDEX COUNT: the centre of one item
  local left top right bottom
  IFS=, read -r left top right bottom <<<"$1"
  echo "$(((left + right) / 2)) $((top + (bottom - top) * (2 * $2 + 1) / (2 * $3)))"
}
