# The keyboard hook after the machine resumes from sleep and the session is
# unlocked. Windows may take a low-level hook away in those busy moments
# without a word, so the program puts a fresh one in place of the old. The
# driver plays the system: it sends every top-level window the resume
# notices, twice in a row, and the program's listening window the unlock
# notice. The program says each time that it has put the hook back, and
# afterwards Alt+Tab still switches with every Tab counted once: a single
# press from notepad lands on Paint (a Tab counted twice would make it a
# double press, and only a cue), and a double press then moves on to
# explorer.

# The number of times the program has said that it put the hook back.
hooks_put_back() { grep -c 'The keyboard hook was put back\.' "$E2E_WORK/app.out"; }

test_hook_back() {
  open_demo_programs_and_product || return 1
  start_bg foreground_watch "$E2E_DRIVER" watch-foreground 60000
  local notepad="title=Untitled - Notepad" paint="title=Untitled - Paint" explorer="class=ExplorerWClass"

  bring_forward "$notepad" || return 1
  alt_tab_to "$paint" || { check_failed "Alt+Tab from notepad did not bring Paint forward before the resume"; return 1; }

  drv resume + resume + session-unlock || { check_failed "the driver could not send the resume and unlock notices"; return 1; }
  # Requests that come close together make one renewal or more, never none.
  at_least_one_put_back() { [ "$(hooks_put_back)" -ge 1 ]; }
  poll 5000 at_least_one_put_back || { check_failed "the program did not put its hook back after the notices"; return 1; }
  echo "the hook was put back $(hooks_put_back) time(s)"
  local before
  before=$(hooks_put_back)
  drv session-unlock >/dev/null || { check_failed "the driver could not send a second unlock notice"; return 1; }
  one_more_put_back() { [ "$(hooks_put_back)" -gt "$before" ]; }
  poll 5000 one_more_put_back || { check_failed "an unlock alone did not put the hook back"; return 1; }

  bring_forward "$notepad" || return 1
  alt_tab_to "$paint" || { check_failed "after the notices, Alt+Tab from notepad did not bring Paint forward"; return 1; }
  alt_tab_tab_to "$explorer" || { check_failed "after the notices, the double press did not move on to explorer"; return 1; }
  expect_no_line "$(cat "$E2E_WORK/app.err")" 'could not be put back' "every fresh hook was taken" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}
