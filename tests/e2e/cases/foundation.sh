# Start-up and the single-instance guard under Wine: the program starts and
# stays up; a second copy says on standard output that another instance
# runs, shows "Program is already running." and ends with a non-zero code
# once the box is closed; the first copy goes on undisturbed.

stamped_line_regex() { echo "^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\] $1\$"; }

test_foundation() {
  start_bg first "$E2E_PRODUCT"
  local welcome
  welcome=$(wait_welcome 15000) ||
    { echo "$welcome"; check_failed "the first copy shows no welcome dialog"; return 1; }
  echo "$welcome"
  local first_dialog
  first_dialog=$(dialog_handle <<<"$welcome")
  sleep 2
  bg_alive first || { check_failed "the first copy ended on its own"; return 1; }

  start_bg second "$E2E_PRODUCT"
  local box
  box=$(drv wait-dialog 15000 caption=Velmora "text=Program is already running.") ||
    { echo "$box"; check_failed "the second copy shows no 'Program is already running.' box"; return 1; }
  echo "$box"
  # (Wine 8 does not make a box topmost for MB_TOPMOST, so that flag is left
  # to the host tests, which read it from the simulated desktop.)
  expect_line "$box" "^dialog .* caption=Velmora$" "the box is captioned Velmora" || return 1
  expect_line "$box" "^dialog-child .* class=Button text=OK$" "the box has an OK button" || return 1
  poll 5000 grep -q 'Another instance' "$E2E_WORK/second.out"
  echo "second copy's standard output:"
  cat "$E2E_WORK/second.out"
  # A Windows program's text stream ends its lines with CR LF.
  expect_line "$(tr -d '\r' <"$E2E_WORK/second.out")" "$(stamped_line_regex 'Another instance of this program is already running\.')" \
    "the stamped line on standard output" || return 1
  bg_alive second || { check_failed "the second copy ended before its box was closed"; return 1; }

  drv press OK caption=Velmora "text=Program is already running." || { check_failed "could not press OK"; return 1; }
  bg_wait second 10000 || { check_failed "the second copy did not end after its box was closed"; return 1; }
  echo "second copy ended with exit code $BG_EXIT_CODE"
  expect_eq "$BG_EXIT_CODE" 2 "the refused start's exit code (as the README says)" || return 1

  # No second tray icon, dialog or hook: the first copy's dialog is the only one.
  bg_alive first || { check_failed "the first copy ended when the second did"; return 1; }
  local dialogs
  dialogs=$(drv dialogs)
  echo "$dialogs"
  expect_eq "$(grep -c '^dialog ' <<<"$dialogs")" 1 "one dialog on screen, the first copy's welcome" || return 1
  expect_line "$dialogs" "^dialog $first_dialog .*caption=Velmora Demo$" "the first copy's welcome dialog is still up" || return 1
}
