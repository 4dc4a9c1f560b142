# The window catalogue under Wine: the product's own isSwitchableWindow,
# buildWindowList and executableName, linked into the driver, run against
# Wine's notepad and explorer, the Paint stand-in and fixture windows of
# every kind that the switchable-window test must reject.

# The handles of "switchable" lines, in order.
switchable_handles() { awk '$1 == "switchable" { print $2 }' <<<"$1"; }

test_catalogue() {
  open_demo_programs || return 1
  start_bg kinds "$E2E_FIXTURE" plain "Catalogue plain" tool "Catalogue tool" toolapp "Catalogue tool app" \
    owned "Catalogue owned" untitled hidden "Catalogue hidden" progman long nonascii
  poll 10000 grep -q '^ready' "$E2E_WORK/kinds.out" || { check_failed "the fixture did not open its windows"; return 1; }
  local notepad explorer paint
  notepad=$(drv find "title=Untitled - Notepad" | found_handle)
  explorer=$(drv find class=ExplorerWClass | found_handle)
  paint=$(drv find "title=Untitled - Paint" | found_handle)
  local plain long nonascii
  plain=$(fixture_handle kinds plain)
  long=$(fixture_handle kinds long)
  nonascii=$(fixture_handle kinds nonascii)

  # The user brings explorer and then notepad forward: top of the z-order.
  { bring_forward hwnd="$explorer" && bring_forward hwnd="$notepad"; } ||
    { check_failed "notepad did not come to the front"; return 1; }
  local listing first_two
  first_two_are_notepad_explorer() {
    listing=$(drv list-switchable)
    first_two=$(switchable_handles "$listing" | head -2 | tr '\n' ' ')
    [ "$first_two" = "$notepad $explorer " ]
  }
  poll 5000 first_two_are_notepad_explorer
  echo "$listing"
  drv windows all >"$E2E_WORK/windows.txt"
  cat "$E2E_WORK/windows.txt"

  expect_eq "$first_two" "$notepad $explorer " "notepad, then explorer, on top of the list" || return 1
  local expected listed
  expected=$(printf '%s\n' "$notepad" "$explorer" "$paint" "$plain" "$long" "$nonascii" | sort | tr '\n' ' ')
  listed=$(switchable_handles "$listing" | sort | tr '\n' ' ')
  expect_eq "$listed" "$expected" \
    "exactly notepad, explorer, Paint and the plain, long-titled and non-ASCII fixture windows are listed" || return 1

  # The list keeps the z-order: the listed handles in the order of Wine's own
  # enumeration of every top-level window.
  local z_order
  z_order=$(awk '$1 == "window" { print $2 }' "$E2E_WORK/windows.txt" |
    grep -Fx -f <(switchable_handles "$listing") | tr '\n' ' ')
  expect_eq "$(switchable_handles "$listing" | tr '\n' ' ')" "$z_order" "the list follows the z-order" || return 1

  expect_line "$listing" "^switchable $notepad exe=notepad title-bytes=18 title=Untitled - Notepad$" \
    "notepad listed with executable name notepad" || return 1
  expect_line "$listing" "^switchable $explorer exe=explorer " "explorer listed with executable name explorer" || return 1
  expect_line "$listing" "^switchable $paint exe=mspaint title-bytes=16 title=Untitled - Paint$" \
    "the Paint stand-in listed with executable name mspaint" || return 1
  expect_line "$listing" "^switchable $long exe=velmora_fixture title-bytes=255 title=Long title " \
    "the 300-character title listed as its first 255 bytes" || return 1
  expect_line "$listing" "^switchable $nonascii exe=velmora_fixture title-bytes=[0-9]+ title=Fen.*tre " \
    "the non-ASCII title listed" || return 1
  expect_line "$listing" "^desktop-manager absent$" "Wine offers no virtual-desktop manager" || return 1
  expect_line "$listing" "^switchable-count 6$" "six windows listed" || return 1

  # A window that goes away is gone from the next list.
  drv close hwnd="$paint" + wait-gone 5000 hwnd="$paint" >/dev/null || { check_failed "Paint did not close"; return 1; }
  listing=$(drv list-switchable)
  echo "$listing"
  expect_no_line "$listing" "^switchable $paint " "a closed window is no longer listed" || return 1
  expect_line "$listing" "^switchable-count 5$" "five windows listed after Paint closed" || return 1
}
