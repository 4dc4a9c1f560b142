# A window that opens behind the one in front, without taking the front, is
# reached by Alt+Tab under Wine. Three windows of the Paint stand-in, Doc 1
# in front, its lists made; then another program opens "Behind" without
# activation (SW_SHOWNOACTIVATE, then HWND_BOTTOM), and Doc 1 stays in
# front. One Alt+Tab and at most four double presses bring it forward, where
# the lists made when Doc 1 came forward go round Doc 1's two companions for
# ever.

test_opened_behind() {
  start_product || return 1
  start_bg docs mspaint.exe many 3 Doc
  drv wait-window 10000 "title=Doc 3" >/dev/null || { check_failed "the fixture opened no windows"; return 1; }
  local doc1
  doc1=$(drv find "title=Doc 1" | found_handle)
  bring_forward "hwnd=$doc1" || return 1
  drv sleep 500 >/dev/null # the loop notices Doc 1 and makes its lists

  start_bg behind mspaint.exe behind plain Behind
  drv wait-window 10000 "title=Behind" >/dev/null || { check_failed "the window behind did not open"; return 1; }
  local behind
  behind=$(drv find "title=Behind" | found_handle)
  echo "Doc 1 is $doc1, the window opened behind is $behind"
  drv wait-steady 3000 300 + wait-foreground 0 "hwnd=$doc1" >/dev/null ||
    { check_failed "the window opened behind took the front from Doc 1"; return 1; }
  # Where it stands among the switchable windows, for the log: Wine 8.0 enumerates
  # it first although it is not in front (on Windows it would be last, which the
  # host tests cover), so one Alt+Tab may reach it directly.
  drv list-switchable
  local front=$doc1 next gesture reached=""
  for gesture in alt-tab alt-tab-tab alt-tab-tab alt-tab-tab alt-tab-tab; do
    next=$(switch_away "$front" "$gesture") ||
      { check_failed "$gesture from $front brought nothing forward"; return 1; }
    echo "$gesture: $front -> $next"
    front=$next
    if [ "$next" = "$behind" ]; then
      reached=$gesture
      break
    fi
  done
  [ -n "$reached" ] || { check_failed "one Alt+Tab and four double presses never reached $behind"; return 1; }
  bg_alive app || { check_failed "the program ended"; return 1; }
}
