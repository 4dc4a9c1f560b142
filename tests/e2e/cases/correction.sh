# A double press under Wine keeps moving on after the window it taught has
# closed. Five windows of the fixture, run as the Paint stand-in (an
# executable with rules, so no non-demo notice comes): from Doc 1 a single
# press and a double press teach Doc 1 a successor, which a single press from
# Doc 1 then reaches. That window closes. From Doc 1 again a single press and
# two double presses each bring forward a window other than the one in front,
# never Doc 1 and never the closed one.

# The handle of the window in front.
front_handle() { drv foreground | awk '$1 == "foreground" { print $2 }'; }

# switch_away FRONT GESTURE...: the gesture, then a window other than FRONT in
# front and steady; prints its handle. On failure prints nothing, returns 1.
switch_away() {
  local front=$1
  shift
  drv "$@" + wait-foreground-not 3000 "hwnd=$front" + wait-steady 3000 300 >/dev/null || return 1
  front_handle
}

test_correction() {
  start_product || return 1
  start_bg docs mspaint.exe many 5 Doc
  drv wait-window 10000 "title=Doc 5" >/dev/null || { check_failed "the fixture opened no windows"; return 1; }
  start_bg foreground_watch "$E2E_DRIVER" watch-foreground 60000
  local doc1
  doc1=$(drv find "title=Doc 1" | found_handle)
  echo "Doc 1 is $doc1"

  # Teach Doc 1 a successor: the window the double press brings forward.
  bring_forward "hwnd=$doc1" || return 1
  local first learned
  first=$(switch_away "$doc1" alt-tab) || { check_failed "Alt+Tab from Doc 1 brought nothing forward"; return 1; }
  learned=$(switch_away "$first" alt-tab-tab) || { check_failed "the double press brought nothing forward"; return 1; }
  echo "single press: $first, double press: $learned"
  [ "$learned" != "$doc1" ] || { check_failed "the double press went back to Doc 1"; return 1; }
  bring_forward "hwnd=$doc1" || return 1
  drv alt-tab + wait-foreground 3000 "hwnd=$learned" >/dev/null ||
    { check_failed "Alt+Tab from Doc 1 did not go to $learned, the window learned"; return 1; }

  # The learned window closes.
  drv close "hwnd=$learned" + wait-gone 5000 "hwnd=$learned" >/dev/null ||
    { check_failed "the learned window $learned did not close"; return 1; }

  # From Doc 1 a single press and two double presses each move on.
  bring_forward "hwnd=$doc1" || return 1
  local front=$doc1 next gesture
  for gesture in alt-tab alt-tab-tab alt-tab-tab; do
    next=$(switch_away "$front" "$gesture") ||
      { check_failed "$gesture from $front brought nothing forward"; return 1; }
    echo "$gesture: $front -> $next"
    [ "$next" != "$doc1" ] || { check_failed "$gesture went back to Doc 1"; return 1; }
    [ "$next" != "$learned" ] || { check_failed "$gesture reached the closed window"; return 1; }
    front=$next
  done
  bg_alive app || { check_failed "the program ended"; return 1; }
  expect_no_line "$(drv dialogs)" '^dialog .* caption=Velmora Demo$' "no box of the program is up" || return 1
}
