# The contract cases on Wine: velmora_contract.exe asks the system what the
# product asks it and judges each answer against what Windows answers; Wine's
# known differences are allowed, anything else fails the test. It runs from
# a folder of its own with its fixture (velmora_fixture.exe) beside it, and
# a DLL that lies there and nowhere else (the planted one, as
# velmora_beside.dll), as a file a web page saved beside the program.
# VELMORA_CONTRACT_ONLY='TEXT|TEXT...' runs only the cases whose name holds
# one of the texts.

test_contract() {
  local built=$(dirname "$E2E_FIXTURE")
  local file
  for file in "$built/velmora_contract.exe" "$E2E_FIXTURE" "$E2E_PLANTED_DLL"; do
    [ -f "$file" ] || { check_failed "missing $file (build the windows preset)"; return 1; }
  done
  local folder=$E2E_WORK/contract
  mkdir -p "$folder"
  cp -f "$built/velmora_contract.exe" "$E2E_FIXTURE" "$folder/"
  cp -f "$E2E_PLANTED_DLL" "$folder/velmora_beside.dll"
  local only=() output status
  [ -n "${VELMORA_CONTRACT_ONLY:-}" ] && IFS='|' read -ra only <<<"$VELMORA_CONTRACT_ONLY"
  output=$(e2e_wine "$folder/velmora_contract.exe" "${only[@]}" </dev/null 2>&1)
  status=$?
  tr -d '\r' <<<"$output"
  expect_eq "$status" 0 "the contract program's exit code (1: a case disagrees)" || return 1
}
