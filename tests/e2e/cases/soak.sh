# The program under load under Wine. With Wine's notepad in front, explorer
# and the Paint stand-in open and the program running, 200 windows open and
# close over a minute while Alt+Tab is pressed every 50 ms. Afterwards the
# program still runs and still switches, and no Tab of all those Alt+Tabs
# reached notepad or any of the windows that came and went.
#
# The churned windows belong to the Paint stand-in (mspaint.exe churn ...):
# an executable with rules, so the program's one-time non-demo notice, a
# system-modal box that would stop the switch loop until answered, stays
# away; the test checks that it did. The churned windows log every key
# message they receive.

soak_churn_windows=200
soak_churn_interval_ms=300
soak_churn_lifetime_ms=1200
soak_press_period_ms=50
soak_press_duration_ms=60000

test_soak() {
  open_demo_programs_and_product || return 1
  local notepad="title=Untitled - Notepad" paint="title=Untitled - Paint" explorer="class=ExplorerWClass"
  bring_forward "$notepad" || { check_failed "notepad did not come to the front"; return 1; }

  # A minute of windows coming and going under a stream of Alt+Tabs.
  start_bg churn mspaint.exe churn "$soak_churn_windows" "$soak_churn_interval_ms" "$soak_churn_lifetime_ms"
  local presses
  presses=$(drv alt-tab-every "$soak_press_period_ms" "$soak_press_duration_ms")
  echo "$presses"
  bg_wait churn 15000 || { check_failed "the churning windows were still open 15 s after the presses ended"; return 1; }
  local churned
  churned=$(grep '^churn-done' "$E2E_WORK/churn.out")
  echo "$churned"
  expect_eq "$BG_EXIT_CODE" 0 "the churning fixture ended normally" || return 1
  expect_eq "$churned" "churn-done opened=$soak_churn_windows closed=$soak_churn_windows" \
    "$soak_churn_windows windows opened and closed" || return 1
  screenshot_settled "$(e2e_artifact soak-after.png)"

  bg_alive app || { check_failed "the program ended during the soak"; return 1; }
  local boxes
  boxes=$(drv dialogs)
  echo "$boxes"
  expect_no_line "$boxes" '^dialog .* caption=Velmora Demo$' \
    "no box of the program is up (neither the non-demo notice nor a prompt)" || return 1

  # No Tab reached a window: neither notepad's text nor the churned windows'
  # key logs hold one.
  local text
  text=$(drv text "$notepad") || { check_failed "notepad is gone"; return 1; }
  echo "$text"
  expect_no_line "$text" '\\t' "notepad's text holds no Tab" || return 1
  echo "key messages received by the churned windows: $(grep -c '^key \|^char ' "$E2E_WORK/churn.out")"
  expect_no_line "$(cat "$E2E_WORK/churn.out")" '^key WM_(SYS)?KEYDOWN vk=0x09$|^char WM_(SYS)?CHAR code=0x09$' \
    "no Tab reached a churned window" || return 1

  # Still switching: from notepad, reached by a click, one Alt+Tab brings
  # Paint or explorer forward, the two other windows left. Which one depends
  # on what the double presses of the soak taught the program about notepad:
  # its learned successor if that still exists, else Paint, the first of the
  # built-in order. From there one more Alt+Tab moves on again.
  bring_forward "$notepad" || { check_failed "notepad did not come back to the front"; return 1; }
  local after
  after=$(drv alt-tab + wait-foreground-not 3000 "$notepad") ||
    { check_failed "after the soak, Alt+Tab from notepad switched to no other window"; return 1; }
  echo "$after"
  expect_line "$after" "^foreground 0x[0-9a-f]+ .*( class=ExplorerWClass | title=Untitled - Paint$)" \
    "Alt+Tab from notepad brought Paint or explorer forward" || return 1
  local reached="$paint"
  grep -q ' class=ExplorerWClass ' <<<"$after" && reached="$explorer"
  drv alt-tab + wait-foreground-not 3000 "$reached" >/dev/null ||
    { check_failed "a second Alt+Tab after the soak switched to no other window"; return 1; }
  bg_alive app || { check_failed "the program ended"; return 1; }
}
