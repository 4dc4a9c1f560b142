# The application shell under Wine: the welcome dialog, the walkthrough that
# its OK starts, the tray icon in the virtual desktop's notification area
# with its left-click box and its menu, and Exit with both prompts answered
# No. Screenshots of the dialog and the menu are kept with the test's log.

# check_walkthrough CHANGES [START]: three switches about 1.5 s apart in the
# built-in order (notepad, Paint, explorer, round again), ending where they
# began and followed by no other switch; when START is given, beginning
# there. Sets WALKTHROUGH_START. The first step may come up to 3.2 s after
# its window came forward: a demo program that opens last is already in
# front before the dialog's one-second wait, and bringing it forward again
# changes nothing that can be seen; a window that comes to the front during
# a step's pause waits out the rest of that pause, then a pause of its own.
# The watch sees a change once Wine shows it to another process and the
# watch looks again, which on a loaded machine came up to a second late
# (seen: steps of 1.9, 2.5 and 1.1 s, 5.5 s in all): a change seen late
# lengthens one step and shortens the next by as much. So each step is held to 0.5 to 2.7 s (the first to 3.7 s), and the
# three together, where only the first and the last sighting count, to
# 3.6 to 7 s. CHANGES are foreground_changes lines: a
# window that took the front as it opened (a demo program slow to start on a
# busy machine) is no switch, so the steps and what follows them skip it; the
# walkthrough may begin at such a window all the same, when no walk begins at
# a window brought forward.
check_walkthrough() {
  local changes=$1 start=${2:-}
  local found
  found=$(awk '
    { t[NR] = $1; n[NR] = $2; opened[NR] = $3 == "opened" }
    function rotation(a, b, c) {
      return (a == "notepad" && b == "paint" && c == "explorer") || (a == "paint" && b == "explorer" && c == "notepad") ||
             (a == "explorer" && b == "notepad" && c == "paint")
    }
    # The next change after j that is no window opening; NR + 1 when none.
    function next_switch(j) {
      for (j++; j <= NR && opened[j]; j++) {}
      return j
    }
    # A walk that begins at a window brought forward is looked for first: a
    # window that opened and a switch 0.5 s later can pass for a first step
    # too (seen: explorer opening, then the dialog bringing notepad forward),
    # and would count the walk that follows as switches after it.
    END {
      for (pass = 1; pass <= 2; pass++) for (i = 1; i <= NR; i++) {
        if (pass == 1 && opened[i]) continue
        s[0] = i
        for (k = 1; k <= 3; k++) s[k] = next_switch(s[k - 1])
        if (s[3] > NR) break
        ok = rotation(n[s[0]], n[s[1]], n[s[2]]) && n[s[3]] == n[s[0]]
        for (k = 1; k <= 3; k++) {
          gap = t[s[k]] - t[s[k - 1]]
          if (gap < 500 || gap > (k == 1 ? 3700 : 2700)) ok = 0
        }
        total = t[s[3]] - t[s[0]]
        if (total < 3600 || total > 7000) ok = 0
        if (!ok) continue
        after = 0
        for (j = next_switch(s[3]); j <= NR; j = next_switch(j)) after++
        print n[i], after
        exit
      }
    }' <<<"$changes")
  echo "foreground changes (ms, window):" $changes
  [ -n "$found" ] || { check_failed "no walkthrough notepad -> Paint -> explorer -> notepad (or a rotation of it), about 1.5 s a step"; return 1; }
  local after
  read -r WALKTHROUGH_START after <<<"$found"
  expect_eq "$after" 0 "no switch after the walkthrough came back to its first window" || return 1
  [ -z "$start" ] || expect_eq "$WALKTHROUGH_START" "$start" "the walkthrough begins in $start" || return 1
}

# A real click on the tray icon shows the left-click box, which OK closes.
# Leaves the icon's place on screen in TRAY_POINT.
click_tray_icon_for_box() {
  TRAY_POINT=$(tray_icon_point) || { check_failed "no taskbar with a notification area"; return 1; }
  echo "tray icon at $TRAY_POINT"
  xdo mousemove $TRAY_POINT click 1
  local box
  box=$(drv wait-dialog 10000 "caption=Velmora Demo" "text=Left Click on Tray Icon!") ||
    { check_failed "a click on the tray icon showed no 'Left Click on Tray Icon!' box"; return 1; }
  echo "$box"
  drv press OK "text=Left Click on Tray Icon!" + wait-gone 3000 class=#32770 "title=Velmora Demo" >/dev/null ||
    { check_failed "the left-click box did not close"; return 1; }
}

test_shell() {
  start_bg app "$E2E_PRODUCT"
  local welcome
  welcome=$(wait_welcome 15000)
  echo "$welcome"
  local text
  for text in "Welcome to the Velmora Demo!" \
    "Velmora will open some common applications and demostrate the switch order." \
    "The demo uses a generated data set for the prediction algorithm to use." \
    "Use the tray icon to demostrate the current switch order or stop the demo." \
    "Press OK to get started."; do
    expect_line "$welcome" "^dialog-child 0x[0-9a-f]+ id=-1 class=Static text=${text//./\\.}$" "the dialog reads '$text'" || return 1
  done
  expect_line "$welcome" "^dialog-child 0x[0-9a-f]+ id=1 class=Button text=OK$" "the dialog has its OK button" || return 1
  expect_line "$welcome" "^dialog 0x[0-9a-f]+ .*topmost=1 caption=Velmora Demo$" "the dialog stays on top" || return 1
  # Wine's fonts draw some lines wider than the template's controls: every
  # line is as wide as its text and lies inside the dialog.
  local lines
  lines=$(drv measure-dialog "caption=Velmora Demo") || { check_failed "the welcome dialog's lines could not be measured"; return 1; }
  echo "$lines"
  expect_eq "$(grep -c '^line ' <<<"$lines")" 5 "five lines measured" || return 1
  expect_eq "$(grep -c '^line .* fits=1 inside=1 ' <<<"$lines")" 5 "every line fits its control inside the dialog" || return 1
  screenshot_settled "$(e2e_artifact welcome-dialog.png)"

  # OK opens explorer, Paint and notepad, brings notepad forward and walks
  # through the order. (Under Wine the dialog's end activates the next window
  # asynchronously and now and then lands after notepad was brought forward;
  # the walkthrough then begins at that window, which the log says. On a
  # busy machine the programs' windows open seconds later: OK waits for them,
  # up to 11 s, before the walk; a window that still comes to the front
  # during a step's pause is where the walk goes on.)
  local watch changes
  watch=$(drv press OK "caption=Velmora Demo" + watch-foreground 9500 3000)
  echo "$watch"
  # As a person would, the test goes on once the three programs' windows are
  # up, however late a busy machine brings them.
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 class=ExplorerWClass \
    + wait-window 15000 "title=Untitled - Paint" >/dev/null || { check_failed "OK did not open the three programs"; return 1; }
  changes=$(foreground_changes <<<"$watch")
  check_walkthrough "$changes" || return 1
  echo "the walkthrough after OK began at $WALKTHROUGH_START"

  # The tray icon: a real click on it shows the left-click box.
  click_tray_icon_for_box || return 1

  # The right-click menu, on screen as a menu of "Demo Order" and "Exit"
  # built by the fixture in the same way at the same place.
  local menu_rect
  menu_rect=$(open_tray_menu) || { check_failed "a right click on the tray icon opened no menu"; return 1; }
  echo "menu at $menu_rect"
  menu_screenshot "$(e2e_artifact tray-menu.png)" || { check_failed "no screenshot of the menu without a tooltip over it"; return 1; }
  xdo click 1
  drv wait-gone 3000 class=#32768 visible=1 >/dev/null || { check_failed "the menu did not close on a click elsewhere"; return 1; }
  xdo mousemove $TRAY_POINT
  # (Run as mspaint: a window of an application without rules in front
  # would bring up the program's non-demo notice.)
  start_bg reference mspaint.exe menu "Demo Order" "Exit"
  drv wait-window 5000 class=#32768 visible=1 >/dev/null || { check_failed "the reference menu did not open"; return 1; }
  menu_screenshot "$E2E_WORK/reference.png" || { check_failed "no screenshot of the reference menu without a tooltip over it"; return 1; }
  crop "$E2E_WORK/reference.png" "$menu_rect" "$(e2e_artifact tray-menu-reference-crop.png)"
  crop "$(e2e_artifact tray-menu.png)" "$menu_rect" "$(e2e_artifact tray-menu-crop.png)"
  xdo click 1
  bg_wait reference 5000
  local differing
  differing=$(pixels_differing "$(e2e_artifact tray-menu-crop.png)" "$(e2e_artifact tray-menu-reference-crop.png)")
  echo "menu pixels differing from a menu of 'Demo Order' and 'Exit': $differing"
  expect_eq "$differing" 0 "the tray menu offers 'Demo Order' and 'Exit', in this order" || return 1

  # "Demo Order" walks through the order again. The menu's own owner window
  # is in front while it is up and goes with it (Wine then leaves no window
  # in front), so the walk's first step brings the top window, notepad,
  # forward; from there it goes round the order.
  # The watch starts before the click: a driver started after it may come
  # up later than the first step on a busy machine.
  bring_forward "title=Untitled - Notepad"
  menu_rect=$(open_tray_menu) || { check_failed "the menu did not open again"; return 1; }
  start_bg demo_order_watch "$E2E_DRIVER" watch-foreground 7000 3000
  poll 10000 grep -q '^at-ms' "$E2E_WORK/demo_order_watch.out" || { check_failed "the foreground watch did not start"; return 1; }
  xdo mousemove $(menu_item_point "$menu_rect" 0 2) click 1
  bg_wait demo_order_watch 30000 || { check_failed "the foreground watch did not end"; return 1; }
  watch=$(cat "$E2E_WORK/demo_order_watch.out")
  echo "$watch"
  check_walkthrough "$(foreground_changes <<<"$watch")" notepad || { check_failed "'Demo Order' walked not from notepad"; return 1; }

  # "Exit", answered No twice, ends the program with exit code 1.
  menu_rect=$(open_tray_menu) || { check_failed "the menu did not open for Exit"; return 1; }
  xdo mousemove $(menu_item_point "$menu_rect" 1 2) click 1
  local first second
  first=$(wait_exit_prompt) || { check_failed "Exit showed no prompt"; return 1; }
  echo "$first"
  answer_no "$first"
  second=$(wait_exit_prompt) || { check_failed "Exit showed no second prompt"; return 1; }
  echo "$second"
  local question="^dialog-child 0x[0-9a-f]+ id=65535 class=Static text=Would you like to .+\? Yes opens the .+ page\.$"
  expect_line "$first" "$question" "the first prompt asks a question" || return 1
  expect_line "$second" "$question" "the second prompt asks a question" || return 1
  answer_no "$second"
  bg_wait app 10000 || { check_failed "the program did not end after Exit"; return 1; }
  echo "the program ended with exit code $BG_EXIT_CODE"
  expect_eq "$BG_EXIT_CODE" 1 "Exit ends the program with exit code 1" || return 1
  expect_eq "$(drv dialogs | grep -c '^dialog ')" 0 "no box is left on screen" || return 1
}
