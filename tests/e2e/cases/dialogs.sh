# Back to a program with a dialog open, the keys go to the dialog, under Wine.
# In each test a program has a modal window up, its main window disabled
# beneath it; the user brings another window forward, comes back with
# Alt+Tab (the switch-order rules make the press land on that program) and
# types: the keys reach the window the user left there.
#
# save_as: Wine's notepad with its "Save As" box open (Ctrl+S), the desktop
# of explorer in front, a single press of three windows: the letters typed
# reach the box's file-name field.
# save_changes: notepad asking whether to save its text as it closes, Paint
# in front, the press of two windows: Escape closes the box and notepad
# stays open with its text.
# modal_window: a window of the Paint stand-in with a modal window of another
# class than a dialog box's open (as WinForms, Qt and Swing make them),
# notepad in front: the letters reach the modal window.
# minimised_save_as: notepad minimised with its "Save As" box open (Wine
# leaves the box shown), Paint in front: notepad comes back, the letters
# reach the box.
# find_box: notepad with its modeless "Find" box open (Ctrl+F) over its
# text, a Paint window in front, a single press of three windows: the
# letters reach the box's "Find what" field, not the document.
# replace_it_box: notepad's "Save As" box asking whether to replace a file
# that is there (a box owned by the Save As box), Paint in front, the press
# of two windows: N answers No, the question goes and the Save As box stays.
#
# press_from_save_as: a press from a dialog goes as from its program. Notepad
# with its "Save As" box open, Paint brought forward, then the box clicked
# forward again: Alt+Tab from the box brings another program's window by
# notepad's rule (a Paint window), never notepad's own disabled window.

# The handle of notepad's Save As box once it is on screen.
notepad_save_as() { drv wait-window 10000 class=#32770 "title=Save As" visible=1 | found_handle; }

# open_save_as: notepad in front, Ctrl+S, and the handle of the box that
# opens, owned by notepad. On failure says so and returns 1.
open_save_as() {
  local notepad save_as
  notepad=$(drv find class=Notepad | found_handle)
  bring_forward "hwnd=$notepad" >&2 || return 1
  drv ctrl-type s >/dev/null
  save_as=$(notepad_save_as)
  [ -n "$save_as" ] || { check_failed "Ctrl+S opened no Save As box" >&2; return 1; }
  drv find "hwnd=$save_as" "owner=$notepad" >/dev/null ||
    { check_failed "the Save As box $save_as is not owned by notepad $notepad" >&2; return 1; }
  drv wait-foreground 5000 "hwnd=$save_as" + wait-steady 3000 300 >&2 ||
    { check_failed "the Save As box did not take the front as it opened" >&2; return 1; }
  echo "$save_as"
}

# back_with_alt_tab FROM: a single press from the window FROM (a condition),
# then the front steady; prints the foreground line.
back_with_alt_tab() {
  drv alt-tab + wait-foreground-not 3000 "$1" + wait-steady 3000 300 | grep '^foreground' | tail -1
}

# typed_into_save_as SAVE_AS LETTERS: the letters typed now reach the box's
# file-name field (an edit inside a combo box), read as the box answers. The
# field opens holding "*.txt" and selects all of it when it gets the focus
# back, so the letters replace it.
typed_into_save_as() {
  local save_as=$1 letters=$2 text
  drv type "$letters" >/dev/null
  text=$(text_once_arrived "hwnd=$save_as" "^text 0x[0-9a-f]+ class=Edit text=$letters\$")
  echo "$text" | grep ' class=Edit '
  expect_line "$text" "^text 0x[0-9a-f]+ class=Edit text=$letters\$" \
    "the letters typed after Alt+Tab back reach the Save As box's file name" || return 1
}

test_save_as() {
  open_demo_programs_and_product || return 1
  local save_as front
  save_as=$(open_save_as) || return 1
  echo "notepad's Save As box is $save_as"
  bring_forward class=ExplorerWClass || return 1
  front=$(back_with_alt_tab class=ExplorerWClass)
  echo "after Alt+Tab from the desktop: $front"
  typed_into_save_as "$save_as" report || return 1
  expect_line "$front" "^foreground $save_as " "Alt+Tab back to notepad brings its Save As box to the front" ||
    return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

test_save_changes() {
  start_bg notepad notepad
  start_bg paint mspaint.exe
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 "title=Untitled - Paint" >/dev/null ||
    { check_failed "notepad or Paint did not open"; return 1; }
  start_product || return 1
  local notepad box front text
  notepad=$(drv find class=Notepad | found_handle)
  bring_forward "hwnd=$notepad" || return 1
  drv type draft >/dev/null
  text=$(text_once_arrived "hwnd=$notepad" '^text 0x[0-9a-f]+ class=Edit text=draft$')
  expect_line "$text" '^text 0x[0-9a-f]+ class=Edit text=draft$' "notepad holds the text typed" || return 1
  drv close "hwnd=$notepad" >/dev/null
  box=$(drv wait-dialog 5000 caption=Notepad text=Yes text=No text=Cancel | dialog_handle)
  [ -n "$box" ] || { check_failed "closing notepad with its text asked nothing"; return 1; }
  drv find "hwnd=$box" "owner=$notepad" >/dev/null ||
    { check_failed "the box $box is not owned by notepad $notepad"; return 1; }
  drv wait-foreground 5000 "hwnd=$box" + wait-steady 3000 300 >/dev/null ||
    { check_failed "the box did not take the front as it opened"; return 1; }
  echo "notepad $notepad asks in $box whether to save its text"
  bring_forward "title=Untitled - Paint" || return 1
  front=$(back_with_alt_tab "title=Untitled - Paint")
  echo "after Alt+Tab from Paint: $front"
  drv tap 0x1b >/dev/null
  drv wait-gone 5000 "hwnd=$box" >/dev/null ||
    { check_failed "Escape after Alt+Tab back to notepad left the box open (in front: $front)"; return 1; }
  drv find "hwnd=$notepad" visible=1 >/dev/null ||
    { check_failed "notepad closed: Escape reached something else than the box's Cancel"; return 1; }
  expect_line "$(drv text "hwnd=$notepad")" '^text 0x[0-9a-f]+ class=Edit text=draft$' \
    "notepad keeps its text" || return 1
  expect_line "$front" "^foreground $box " "Alt+Tab back to notepad brings its box to the front" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

# The key lines of the fixture window HWND: "char" lines, codes only.
chars_of() { tr -d '\r' <"$E2E_WORK/$1.out" | awk -v who="$2" '$1 == "keys-of" && $2 == who && $3 == "char" { print $5 }'; }

test_modal_window() {
  start_bg notepad notepad
  start_bg explorer explorer.exe
  start_bg sketch mspaint.exe modal Sketch
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 class=ExplorerWClass \
    + wait-window 15000 class=VelmoraModalWindow "title=Options" >/dev/null ||
    { check_failed "notepad, the desktop or the modal window did not open"; return 1; }
  start_product || return 1
  local owner options front
  owner=$(fixture_handle sketch modal-owner)
  options=$(fixture_handle sketch modal)
  echo "the window Sketch $owner has its modal window Options $options open"
  drv find "hwnd=$options" "owner=$owner" visible=1 + find "hwnd=$owner" enabled=0 >/dev/null ||
    { check_failed "Options is not owned by Sketch, or Sketch is not disabled"; return 1; }
  bring_forward class=Notepad || return 1
  front=$(back_with_alt_tab class=Notepad)
  echo "after Alt+Tab from notepad: $front"
  drv type ok >/dev/null
  arrived() { [ "$(chars_of sketch "$options" | tr '\n' ' ')" = "code=0x6f code=0x6b " ]; }
  poll 5000 arrived
  echo "letters at Options: $(chars_of sketch "$options" | tr '\n' ' ')"
  echo "letters at Sketch: $(chars_of sketch "$owner" | tr '\n' ' ')"
  arrived || { check_failed "the letters typed after Alt+Tab back to Sketch did not reach its modal window (in front: $front)"; return 1; }
  expect_eq "$(chars_of sketch "$owner")" "" "no letter reached the disabled owner" || return 1
  expect_line "$front" "^foreground $options " "Alt+Tab back to Sketch brings its modal window to the front" ||
    return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

# Notepad, Paint and a second Paint window titled Sketch (the fixture as
# mspaint.exe), then the program: three programs for the rule to choose from.
open_notepad_paint_and_sketch() {
  start_bg notepad notepad
  start_bg paint mspaint.exe
  start_bg sketch mspaint.exe plain Sketch
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 "title=Untitled - Paint" \
    + wait-window 15000 title=Sketch >/dev/null || { check_failed "notepad, Paint or Sketch did not open"; return 1; }
  start_product
}

test_minimised_save_as() {
  open_notepad_paint_and_sketch || return 1
  local notepad save_as front
  notepad=$(drv find class=Notepad | found_handle)
  save_as=$(open_save_as) || return 1
  echo "notepad's Save As box is $save_as"
  drv minimise "hwnd=$notepad" + wait-window 5000 "hwnd=$notepad" iconic=1 >/dev/null ||
    { check_failed "notepad did not minimise"; return 1; }
  drv find "hwnd=$save_as" visible=1 >/dev/null ||
    { check_failed "the Save As box went with its minimised owner (Wine left it shown before)"; return 1; }
  bring_forward "title=Untitled - Paint" || return 1
  front=$(back_with_alt_tab "title=Untitled - Paint")
  echo "after Alt+Tab from Paint: $front"
  drv wait-window 3000 "hwnd=$notepad" iconic=0 >/dev/null ||
    { check_failed "Alt+Tab from Paint did not restore the minimised notepad"; return 1; }
  typed_into_save_as "$save_as" report || return 1
  expect_line "$front" "^foreground $save_as " "Alt+Tab back to notepad brings its Save As box to the front" ||
    return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

test_press_from_save_as() {
  open_notepad_paint_and_sketch || return 1
  local notepad save_as front
  notepad=$(drv find class=Notepad | found_handle)
  save_as=$(open_save_as) || return 1
  echo "notepad's Save As box is $save_as"
  bring_forward "title=Untitled - Paint" || return 1
  bring_forward "hwnd=$save_as" || return 1
  front=$(back_with_alt_tab "hwnd=$save_as")
  echo "after Alt+Tab from the Save As box: $front"
  expect_no_line "$front" "^foreground $notepad " "Alt+Tab from notepad's Save As box does not land on notepad" ||
    return 1
  expect_line "$front" '^foreground .* image=C:\\windows\\system32\\mspaint\.exe ' \
    "Alt+Tab from notepad's Save As box brings a Paint window, as from notepad" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

test_find_box() {
  open_notepad_paint_and_sketch || return 1
  local notepad find front text
  notepad=$(drv find class=Notepad | found_handle)
  bring_forward "hwnd=$notepad" || return 1
  drv type draft >/dev/null
  text=$(text_once_arrived "hwnd=$notepad" '^text 0x[0-9a-f]+ class=Edit text=draft$')
  expect_line "$text" '^text 0x[0-9a-f]+ class=Edit text=draft$' "notepad holds the text typed" || return 1
  drv ctrl-type f >/dev/null
  find=$(drv wait-window 10000 class=#32770 title=Find visible=1 | found_handle)
  [ -n "$find" ] || { check_failed "Ctrl+F opened no Find box"; return 1; }
  drv find "hwnd=$find" "owner=$notepad" + find "hwnd=$notepad" enabled=1 >/dev/null ||
    { check_failed "the Find box $find is not owned by notepad $notepad, or notepad is disabled"; return 1; }
  drv wait-foreground 5000 "hwnd=$find" + wait-steady 3000 300 >/dev/null ||
    { check_failed "the Find box did not take the front as it opened"; return 1; }
  echo "notepad $notepad has its Find box $find open"
  bring_forward title=Sketch || return 1
  front=$(back_with_alt_tab title=Sketch)
  echo "after Alt+Tab from Sketch: $front"
  drv type word >/dev/null
  text=$(text_once_arrived "hwnd=$find" '^text 0x[0-9a-f]+ class=Edit text=word$')
  echo "$text" | grep ' class=Edit '
  echo "notepad's text: $(drv text "hwnd=$notepad" | grep ' class=Edit ')"
  expect_line "$text" '^text 0x[0-9a-f]+ class=Edit text=word$' \
    "the letters typed after Alt+Tab back reach the Find box's field (in front: $front)" || return 1
  expect_line "$(drv text "hwnd=$notepad")" '^text 0x[0-9a-f]+ class=Edit text=draft$' \
    "notepad's text stays as it was" || return 1
  expect_line "$front" "^foreground $find " "Alt+Tab back to notepad brings its Find box to the front" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}

# The file to be replaced is made anew in the prefix for every run.
test_replace_it_box() {
  local folder=$E2E_PREFIX/drive_c/velmora-e2e
  mkdir -p "$folder" && echo "kept" >"$folder/replace-me.txt"
  start_bg notepad notepad
  start_bg paint mspaint.exe
  drv wait-window 15000 "title=Untitled - Notepad" + wait-window 15000 "title=Untitled - Paint" >/dev/null ||
    { check_failed "notepad or Paint did not open"; return 1; }
  start_product || return 1
  local save_as box front
  save_as=$(open_save_as) || return 1
  drv type 'C:\velmora-e2e\replace-me.txt' >/dev/null
  text_once_arrived "hwnd=$save_as" 'replace-me\.txt$' | grep ' class=Edit '
  drv tap 0x0d >/dev/null
  box=$(drv wait-dialog 5000 caption=Error text=Yes text=No | dialog_handle)
  [ -n "$box" ] || { check_failed "saving over a file that is there asked nothing"; return 1; }
  drv find "hwnd=$box" "owner=$save_as" >/dev/null ||
    { check_failed "the question $box is not owned by the Save As box $save_as"; return 1; }
  drv wait-foreground 5000 "hwnd=$box" + wait-steady 3000 300 >/dev/null ||
    { check_failed "the question did not take the front as it opened"; return 1; }
  echo "notepad's Save As box $save_as asks in $box whether to replace the file"
  bring_forward "title=Untitled - Paint" || return 1
  front=$(back_with_alt_tab "title=Untitled - Paint")
  echo "after Alt+Tab from Paint: $front"
  drv type n >/dev/null
  drv wait-gone 5000 "hwnd=$box" >/dev/null ||
    { check_failed "N after Alt+Tab back to notepad left the question open (in front: $front)"; return 1; }
  drv find "hwnd=$save_as" visible=1 >/dev/null ||
    { check_failed "the Save As box closed: N reached something else than the question's No"; return 1; }
  expect_eq "$(tr -d '\r' <"$folder/replace-me.txt")" kept "the file was not replaced" || return 1
  expect_line "$front" "^foreground $box " "Alt+Tab back to notepad brings the question to the front" || return 1
  bg_alive app || { check_failed "the program ended"; return 1; }
}
