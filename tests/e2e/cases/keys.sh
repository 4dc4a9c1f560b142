# Alt+Tab as hands press it, under Wine.
#
# rolled_alt_tab: with notepad in front, Alt let go a moment before Tab (Alt
# down, Tab down, Alt up, Tab up), and once more with the four keys sent at
# once. Notepad does not go into its menu, the switch lands, and letters
# typed in notepad afterwards reach its text.
#
# held_tab: Alt held and Tab held for 1.5 s with the keyboard's repeat, from
# a window of the Paint stand-in: one switch, to where a single press goes,
# and nothing learned: a later single press still goes there.

test_rolled_alt_tab() {
  open_notepad_keylog_and_product || return 1
  local notepad="title=Untitled - Notepad" how menu
  bring_forward "$notepad" || return 1
  drv type a >/dev/null
  for how in slow fast; do
    # The switch is due 300 ms after the Tab: notepad is asked before that.
    menu=$(drv rolled-alt-tab "$how" + sleep 150 + menu-mode "$notepad") ||
      { check_failed "the rolled Alt+Tab ($how) could not be sent"; return 1; }
    echo "$menu"
    expect_line "$menu" '^menu-mode 0$' "notepad is not in its menu after a rolled Alt+Tab ($how)" || return 1
    drv wait-foreground-not 3000 "$notepad" >/dev/null ||
      { check_failed "the rolled Alt+Tab ($how) from notepad switched to no other window"; return 1; }
    bring_forward "$notepad" || return 1
    drv type b >/dev/null
  done
  local text
  text=$(text_once_arrived "$notepad" '^text 0x[0-9a-f]+ class=Edit text=.*b.*b$')
  echo "$text"
  expect_line "$text" '^text 0x[0-9a-f]+ class=Edit text=abb$' \
    "the letters typed after each rolled Alt+Tab reach notepad's text" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

test_held_tab() {
  start_product || return 1
  start_bg docs mspaint.exe many 4 Doc
  drv wait-window 10000 "title=Doc 4" >/dev/null || { check_failed "the fixture opened no windows"; return 1; }
  local doc1 first
  doc1=$(drv find "title=Doc 1" | found_handle)
  bring_forward "hwnd=$doc1" || return 1
  first=$(switch_away "$doc1" alt-tab) || { check_failed "Alt+Tab from Doc 1 brought nothing forward"; return 1; }
  echo "a single press from Doc 1 goes to $first"

  bring_forward "hwnd=$doc1" || return 1
  start_bg foreground_watch "$E2E_DRIVER" watch-foreground 5000
  watching() { grep -q '^at-ms .* foreground ' "$E2E_WORK/foreground_watch.out" 2>/dev/null; }
  poll 5000 watching || { check_failed "the foreground watch did not start"; return 1; }
  local sent
  sent=$(drv hold-alt-tab 1500 + wait-foreground-not 3000 "hwnd=$doc1" + wait-steady 3000 500) ||
    { check_failed "the held Alt+Tab brought nothing forward"; return 1; }
  echo "$sent" | head -1
  expect_eq "$(front_handle)" "$first" "the held Tab switched as one press" || return 1
  bg_wait foreground_watch 10000
  local fronts
  fronts=$(awk '$1 == "at-ms" && $3 == "foreground" { print $4 }' "$E2E_WORK/foreground_watch.out" | uniq)
  echo "windows in front while Tab was held and after: $(echo $fronts)"
  expect_eq "$(echo $fronts)" "$doc1 $first" "one switch, from Doc 1 to $first, and no other" || return 1

  bring_forward "hwnd=$doc1" || return 1
  drv alt-tab + wait-foreground 3000 "hwnd=$first" >/dev/null ||
    { check_failed "a single press from Doc 1 no longer goes to $first: the held Tab taught it"; return 1; }
  bg_alive app || { check_failed "the program ended"; return 1; }
}
