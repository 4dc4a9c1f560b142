# A program that stops answering never stops the switcher: with the window
# of a Paint that hangs for good as the only listed window, in front and
# cued, or as a minimised target, the next Alt+Tab between two other windows
# (explorer to notepad, by explorer's rule) brings notepad forward within a
# second, and the program is still up.

# hung_paint NAME ARGS...: the Paint stand-in with ARGS, which stops
# answering 2 s after its window is open; waits until it has.
hung_paint() {
  local name=$1
  shift
  start_bg "$name" mspaint.exe "$@" stop-answering 2000 plain "Untitled - Paint"
  poll 15000 grep -q '^stopped-answering' "$E2E_WORK/$name.out" ||
    { check_failed "the Paint that hangs did not start or did not stop answering"; return 1; }
}

# Ends a hung Paint and waits until its window has gone.
end_paint() {
  bg_kill "$1"
  drv wait-gone 10000 "title=Untitled - Paint" >/dev/null
}

# Alt+Tab with a minimised Paint that hangs as the only listed window. The
# program lists windows when the foreground changes, so a palette (a tool
# window, never listed) is brought forward once Paint hangs. Wine hands the
# foreground to Paint's thread, which never takes it: the palette loses the
# front and no window gets it.
alt_tab_to_hung_only_window() {
  hung_paint paint_only minimised || return 1
  start_bg palette mspaint.exe tool Palette
  drv wait-window 15000 title=Palette visible=1 >/dev/null || { check_failed "the palette did not open"; return 1; }
  bring_forward title=Palette || return 1
  local watched
  watched=$(drv alt-tab + watch-foreground 3000)
  echo "$watched"
  grep ' foreground ' <<<"$watched" | grep -qv 'title=Palette$' ||
    { check_failed "Alt+Tab with a hung Paint as the only listed window left the palette in front"; return 1; }
  bg_kill palette
}

# Notepad and explorer, opened while the program runs. Explorer takes the
# front before its window shows, under a title it then changes; the program lists
# windows only when the foreground changes: each is brought forward once it
# shows, so that the lists the next switch works on hold both.
open_notepad_and_explorer() {
  start_bg notepad notepad
  start_bg explorer explorer.exe
  drv wait-window 15000 "title=Untitled - Notepad" visible=1 + wait-window 15000 class=ExplorerWClass visible=1 >/dev/null ||
    { check_failed "notepad and explorer did not open"; return 1; }
  bring_forward "title=Untitled - Notepad" && bring_forward class=ExplorerWClass
}

# The switch Paint has no part in, right after whatever Paint was part of.
explorer_alt_tab_to_notepad_within_a_second() {
  bring_forward class=ExplorerWClass || return 1
  if ! drv alt-tab + wait-foreground 1000 "title=Untitled - Notepad"; then
    drv sleep 3000 + foreground  # for the log: what came forward later, if anything
    check_failed "$1: Alt+Tab from explorer did not bring notepad forward within a second"
    return 1
  fi
  bg_alive app || { check_failed "$1: the program ended"; return 1; }
}

test_unresponsive() {
  start_product || return 1

  # The only listed window: a minimised Paint that hangs.
  alt_tab_to_hung_only_window || return 1
  open_notepad_and_explorer || return 1
  explorer_alt_tab_to_notepad_within_a_second "after a hung only window" || return 1
  bg_alive paint_only || { check_failed "the hung Paint ended"; return 1; }
  end_paint paint_only

  # Cued: the hung Paint in front, a double press with no switch before it.
  start_bg paint_front mspaint.exe stop-answering 3000 plain "Untitled - Paint"
  drv wait-window 15000 "title=Untitled - Paint" >/dev/null || { check_failed "Paint did not open"; return 1; }
  bring_forward "title=Untitled - Paint" || return 1
  poll 15000 grep -q '^stopped-answering' "$E2E_WORK/paint_front.out" ||
    { check_failed "Paint did not stop answering"; return 1; }
  drv alt-tab-tab + sleep 1000 >/dev/null
  explorer_alt_tab_to_notepad_within_a_second "after the cue on a hung window" || return 1
  end_paint paint_front

  # A minimised target: notepad's rule names Paint first.
  hung_paint paint_minimised minimised || return 1
  bring_forward "title=Untitled - Notepad" || return 1
  drv alt-tab + sleep 1000 >/dev/null
  explorer_alt_tab_to_notepad_within_a_second "after a hung minimised target" || return 1
  bg_alive paint_minimised || { check_failed "the hung Paint ended"; return 1; }
}
