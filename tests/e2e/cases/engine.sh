# The switch engine under Wine, with Wine's notepad and explorer and the
# Paint stand-in: Alt+Tab follows the built-in switch order, a double press
# after a switch moves on to the next candidate and is learned, and the
# next single press from that window goes to the window learned; a program
# whose file is named Notepad.exe follows the notepad rule.

# alt_tab_to EXPECTED_CONDITION...: one Alt+Tab, then the window expected in
# front within 3 s (the switch lands 300 to 400 ms after the Tab).
alt_tab_to() { drv alt-tab + wait-foreground 3000 "$@"; }
alt_tab_tab_to() { drv alt-tab-tab + wait-foreground 3000 "$@"; }

test_engine() {
  open_demo_programs_and_product || return 1
  # Every change of the foreground window, printed if the test fails.
  start_bg foreground_watch "$E2E_DRIVER" watch-foreground 60000
  local notepad="title=Untitled - Notepad" paint="title=Untitled - Paint" explorer="class=ExplorerWClass"

  # The built-in order: notepad -> Paint -> explorer -> notepad.
  bring_forward "$notepad" || { check_failed "notepad did not come to the front"; return 1; }
  alt_tab_to "$paint" || { check_failed "Alt+Tab from notepad did not bring Paint forward"; return 1; }
  alt_tab_to "$explorer" || { check_failed "Alt+Tab from Paint did not bring explorer forward"; return 1; }
  alt_tab_to "$notepad" || { check_failed "Alt+Tab from explorer did not bring notepad forward"; return 1; }

  # The user comes to notepad by a click; Alt+Tab goes to Paint, its first
  # candidate. A double press rejects that: explorer, the next candidate of
  # notepad, comes forward and is learned as notepad's successor.
  bring_forward "$paint" && bring_forward "$notepad" || return 1
  alt_tab_to "$paint" || { check_failed "Alt+Tab from notepad did not bring Paint forward"; return 1; }
  alt_tab_tab_to "$explorer" || { check_failed "the double press did not move on to explorer"; return 1; }

  # Back in notepad by a click: a single press now goes to explorer, learned.
  bring_forward "$notepad" || return 1
  alt_tab_to "$explorer" || { check_failed "the next Alt+Tab from notepad did not go to explorer, the window learned"; return 1; }

  # Another double press steps on through notepad's candidates, wrapping
  # around to Paint, and that is what a single press from notepad finds next.
  alt_tab_tab_to "$paint" || { check_failed "a second double press did not step on to Paint"; return 1; }
  bring_forward "$notepad" || return 1
  alt_tab_to "$paint" || { check_failed "Alt+Tab from notepad did not go to Paint, learned last"; return 1; }

  # Windows 11 runs its packaged Notepad as Notepad.exe: a window of a
  # program whose file has that name follows the notepad rule, and brings no
  # notice of a program without rules. In z-order explorer comes right after
  # it, so only the rule brings Paint forward.
  mkdir -p "$E2E_PREFIX/drive_c/apps"
  cp -f "$E2E_FIXTURE" "$E2E_PREFIX/drive_c/apps/Notepad.exe"
  start_bg capital 'C:\apps\Notepad.exe' plain "Notes - Capital Notepad"
  local capital="title=Notes - Capital Notepad"
  drv wait-window 10000 "$capital" >/dev/null || { check_failed "the program named Notepad.exe opened no window"; return 1; }
  bring_forward "$paint" && bring_forward "$explorer" && bring_forward "$capital" || return 1
  alt_tab_to "$paint" || { check_failed "Alt+Tab from a window of Notepad.exe did not follow the notepad rule to Paint"; return 1; }
  expect_eq "$(drv dialogs | grep -c '^dialog ')" 0 "no notice of a program without rules came for Notepad.exe" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}
