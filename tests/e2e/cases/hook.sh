# The keyboard hook under Wine. With the program running and Wine's notepad
# in front, Alt+Tab takes the user to another window and never reaches the
# window in front as a Tab, while letters typed with and without Alt, Alt
# itself and a plain Tab still arrive. The Paint stand-in's key-log window
# shows what a window receives (it runs as mspaint so that the program's
# non-demo notice stays away).

test_hook() {
  open_notepad_keylog_and_product || return 1
  local notepad="title=Untitled - Notepad" keylog="title=Velmora Key Log"

  # Letters in notepad, Alt+Tab away (the program switches), back, a plain
  # Tab between two letters, Alt+Tab away again, back, one more letter.
  bring_forward "$notepad" || { check_failed "notepad did not come to the front"; return 1; }
  drv type ab + alt-tab + wait-foreground-not 3000 "$notepad" ||
    { check_failed "Alt+Tab from notepad switched to no other window"; return 1; }
  bring_forward "$notepad" || return 1
  drv type c + tap tab + type d + alt-tab + wait-foreground-not 3000 "$notepad" ||
    { check_failed "the second Alt+Tab from notepad switched to no other window"; return 1; }
  bring_forward "$notepad" || return 1
  drv type e >/dev/null
  # Notepad's text is judged once the last letter typed, the e, has arrived.
  local text
  text=$(text_once_arrived "$notepad" '^text 0x[0-9a-f]+ class=Edit text=.*e$')
  echo "$text"
  expect_line "$text" '^text 0x[0-9a-f]+ class=Edit text=abc\\tde$' \
    "notepad holds the letters and the plain Tab, and no Tab of an Alt+Tab" || return 1

  # What a window receives, from the key log.
  bring_forward "$keylog" || { check_failed "the key-log window did not come to the front"; return 1; }
  local mark
  mark=$(wc -l <"$E2E_WORK/keylog.out")
  drv type x + alt-type y + tap tab + alt-tab + wait-foreground-not 3000 "$keylog" ||
    { check_failed "Alt+Tab from the key-log window switched to no other window"; return 1; }
  # The window logs each key as its thread takes it from the queue: the log is
  # read once the Alt key-up of the Alt+Tab, the last key sent, is in it
  # (the second Alt key-up, after that of the Alt+y).
  local received
  both_alt_releases_arrived() {
    received=$(tail -n +"$((mark + 1))" "$E2E_WORK/keylog.out")
    [ "$(grep -Ec '^key WM_(SYS)?KEYUP vk=0x12$' <<<"$received")" -ge 2 ]
  }
  poll 5000 both_alt_releases_arrived
  echo "received by the key-log window:"
  echo "$received"
  expect_line "$received" '^char WM_CHAR code=0x78$' "a letter typed without Alt arrives" || return 1
  expect_line "$received" '^key WM_SYSKEYDOWN vk=0x59$' "a letter typed with Alt arrives" || return 1
  expect_line "$received" '^key WM_SYSKEYDOWN vk=0x12$' "Alt itself arrives" || return 1
  expect_eq "$(grep -c '^key WM_KEYDOWN vk=0x09$' <<<"$received")" 1 "the plain Tab arrives, once" || return 1
  expect_no_line "$received" '^key WM_SYSKEYDOWN vk=0x09$' "the Tab of Alt+Tab never arrives" || return 1
  expect_no_line "$received" '^char WM_SYSCHAR code=0x09$' "no Tab character comes of Alt+Tab" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}
