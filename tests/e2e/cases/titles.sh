# Titles outside the ANSI code page keep lessons of their own under Wine.
# Windows of the fixture, run as the Paint stand-in (an executable with rules,
# so no non-demo notice comes), two pairs titled in Cyrillic and in Japanese
# whose ANSI reads are the same ("?????? - Doc", "??? - Doc"), and two more.
# For each pair: from the first a single press and two double presses teach
# it a successor; from the second a single press and one double press teach
# the second one; the next single press from the first still goes where it
# was taught.

# The UTF-16 units of a UTF-8 text in hexadecimal, as the fixture takes a title.
utf16_hex() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -tx1 | tr -d ' \n'; }

# The handle of the fixture window titled exactly TITLE, from its output.
titled_handle() {
  tr -d '\r' <"$E2E_WORK/$1.out" | awk -v want="title=$2" '
    $1 == "window" { line = $0; sub(/^[^=]*=[^ ]* /, "", line); if (line == want) { print $2; exit } }'
}

# lesson_kept FIRST SECOND: the steps above for one pair of window handles.
lesson_kept() {
  local first=$1 second=$2 front learned gesture
  bring_forward "hwnd=$first" || return 1
  front=$first
  for gesture in alt-tab alt-tab-tab alt-tab-tab; do
    learned=$(switch_away "$front" "$gesture") ||
      { check_failed "$gesture from $front brought nothing forward"; return 1; }
    echo "$gesture: $front -> $learned"
    front=$learned
  done
  bring_forward "hwnd=$second" || return 1
  front=$second
  for gesture in alt-tab alt-tab-tab; do
    front=$(switch_away "$front" "$gesture") ||
      { check_failed "$gesture from $second's chain brought nothing forward"; return 1; }
    echo "from the second: $gesture -> $front"
  done
  bring_forward "hwnd=$first" || return 1
  drv alt-tab + wait-foreground 3000 "hwnd=$learned" >/dev/null ||
    { check_failed "Alt+Tab from $first did not go to $learned, what it was taught"; return 1; }
  echo "Alt+Tab from $first went to $learned"
}

test_titles() {
  local budget=$'\xd0\x91\xd1\x8e\xd0\xb4\xd0\xb6\xd0\xb5\xd1\x82 - Doc'
  local expenses=$'\xd0\xa0\xd0\xb0\xd1\x81\xd1\x85\xd0\xbe\xd0\xb4 - Doc'
  local report=$'\xe5\xa0\xb1\xe5\x91\x8a\xe6\x9b\xb8 - Doc'
  local plan=$'\xe8\xa8\x88\xe7\x94\xbb\xe6\x9b\xb8 - Doc'
  start_product || return 1
  start_bg docs mspaint.exe plain "u16:$(utf16_hex "$budget")" plain "u16:$(utf16_hex "$expenses")" \
    plain "u16:$(utf16_hex "$report")" plain "u16:$(utf16_hex "$plan")" many 2 Other
  drv wait-window 10000 "title=Other 2" >/dev/null || { check_failed "the fixture opened no windows"; return 1; }
  start_bg foreground_watch "$E2E_DRIVER" watch-foreground 60000
  local title handles=()
  for title in "$budget" "$expenses" "$report" "$plan"; do
    handles+=("$(titled_handle docs "$title")")
    [ -n "${handles[-1]}" ] || { check_failed "no window titled $title"; return 1; }
    echo "$title is ${handles[-1]}"
  done
  lesson_kept "${handles[0]}" "${handles[1]}" || return 1
  lesson_kept "${handles[2]}" "${handles[3]}" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}
