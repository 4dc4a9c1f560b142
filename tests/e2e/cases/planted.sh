# Nothing saved beside the program gets into it. The release is a zip that
# people unpack where their browser saved it and start from there, where
# anything else a web page saved lies too. Here the program starts from a
# folder of its own, which is also its working directory, beside a
# dwmapi.dll and a wtsapi32.dll (named as DLLs that the program imported
# once) and a notepad.exe, each of which leaves a mark beside itself when it
# runs. WINEDLLOVERRIDES takes a native dwmapi and wtsapi32 before Wine's own
# (n,b), so that Wine looks for them as Windows looks for a DLL that is no
# known DLL: in the program's folder first. OK in the welcome dialog must then
# open Wine's own notepad, and no mark may appear.

# The marks left in FOLDER, one "MARK: PROCESS" line each.
planted_marks() {
  local mark
  for mark in "$1"/*.ran; do
    [ -f "$mark" ] || continue
    echo "$(basename "$mark"): $(iconv -f UTF-16LE -t UTF-8 "$mark" 2>/dev/null)"
  done
}

test_planted() {
  local file
  for file in "$E2E_PLANTED_DLL" "$E2E_PLANTED_EXE"; do
    [ -f "$file" ] || { check_failed "missing $file (build the windows preset)"; return 1; }
  done
  local folder=$E2E_WORK/Downloads
  mkdir -p "$folder"
  cp -f "$E2E_PRODUCT" "$folder/VelmoraDemo.exe"
  cp -f "$E2E_PLANTED_DLL" "$folder/dwmapi.dll"
  cp -f "$E2E_PLANTED_DLL" "$folder/wtsapi32.dll"
  cp -f "$E2E_PLANTED_EXE" "$folder/notepad.exe"
  echo "planted beside the program, in its working directory $folder:"
  ls "$folder"

  pushd "$folder" >/dev/null || return 1
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;dwmapi,wtsapi32=n,b" start_bg app "$folder/VelmoraDemo.exe"
  popd >/dev/null || return 1
  wait_welcome 15000 >/dev/null || { check_failed "the program showed no welcome dialog"; return 1; }
  drv press OK "caption=Velmora Demo" >/dev/null
  local notepad
  notepad=$(drv wait-window 15000 "title=Untitled - Notepad" class=Notepad)
  echo "$notepad"
  drv windows
  # The process tests and their box come a second after the programs opened.
  sleep 3
  local marks
  marks=$(planted_marks "$folder")
  echo "marks left: ${marks:-none}"
  expect_eq "$marks" "" "no file planted beside the program ran (DLL loaded or program started)" || return 1
  [ -n "$notepad" ] || { check_failed "OK did not open Wine's notepad"; return 1; }
  expect_eq "$(drv dialogs | grep -c 'text=Unable to open applications')" 0 \
    "the demo applications were confirmed (no 'Unable to open applications for demo.' box)" || return 1
}
