# The tray icon after the shell has made its taskbar anew. The driver plays
# the restarted shell: it takes the program's icon out of the notification
# area, as a new shell has forgotten it, and broadcasts "TaskbarCreated". The
# icon must come back once, and a click on it must still reach the program.

test_shell_restart() {
  open_demo_programs_and_product || return 1
  drv tray-icon held || { check_failed "the program's tray icon is not in the notification area"; return 1; }

  local round
  for round in 1 2; do
    drv tray-icon forget + tray-icon gone || { check_failed "the driver could not make the notification area forget the icon"; return 1; }
    drv announce-taskbar || { check_failed "the driver could not announce a new taskbar"; return 1; }
    poll 5000 drv tray-icon held >/dev/null || { check_failed "the tray icon did not come back after restart $round"; return 1; }
    echo "the tray icon came back after restart $round"
  done

  # The same announcement again, with the icon in place: still one icon,
  # which the area shows as the first and only one at the taskbar's end. The
  # driver waits until every window has answered it, the program's too.
  drv announce-taskbar wait + tray-icon held || { check_failed "the icon went away on a repeated announcement"; return 1; }
  click_tray_icon_for_box || return 1
  screenshot "$(e2e_artifact tray-after-shell-restart.png)"
}
