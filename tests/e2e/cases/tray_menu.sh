# The tray menu opened three times in a row: each time it stays on screen
# until the user closes it (TrackPopupMenu's Remarks warn that without a
# message posted after a notification icon's menu, the second one "displays
# and then immediately disappears"). While it is up, its owner, a hidden
# window of the program, is the foreground window and no list of switchable
# windows names it. A click elsewhere closes it, and so does Escape.

# menu_stays_up ROUND: a second after it opened, the menu is still on screen.
menu_stays_up() {
  drv sleep 1000 + find class=#32768 visible=1 >/dev/null ||
    { check_failed "menu $1 appeared and went again before the user closed it"; return 1; }
}

test_tray_menu() {
  open_demo_programs_and_product || return 1
  TRAY_POINT=$(tray_icon_point) || { check_failed "no taskbar with a notification area"; return 1; }
  bring_forward "title=Untitled - Notepad" || return 1
  local round rect front owner switchable
  for round in 1 2 3; do
    rect=$(open_tray_menu) || { check_failed "right click $round on the tray icon opened no menu"; return 1; }
    echo "menu $round at $rect"
    menu_stays_up "$round" || return 1
    front=$(drv foreground)
    echo "$front"
    expect_line "$front" "class=VelmoraMenuOwner " "the menu's own owner window is in front while menu $round is up" || return 1
    owner=$(awk '{ print $2 }' <<<"$front")
    switchable=$(drv list-switchable)
    expect_no_line "$switchable" "^switchable $owner " "no list of switchable windows names the menu's owner" || return 1
    screenshot "$(e2e_artifact "tray-menu-$round.png")"
    if [ "$round" = 2 ]; then
      drv tap 0x1b  # Escape
      drv wait-gone 3000 class=#32768 visible=1 >/dev/null || { check_failed "Escape did not close menu $round"; return 1; }
    else
      xdo click 1
      drv wait-gone 3000 class=#32768 visible=1 >/dev/null || { check_failed "a click elsewhere did not close menu $round"; return 1; }
    fi
    expect_eq "$(drv find class=VelmoraMenuOwner 2>/dev/null | grep -c '^found ')" 0 "the owner went with menu $round" || return 1
  done
}
