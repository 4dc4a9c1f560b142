# The contract cases on Wine: velmora_contract.exe asks the system what the
# product asks it and judges each answer against what Windows answers; Wine's
# known differences are allowed, anything else fails the test. Its fixture
# (velmora_fixture.exe) lies beside it in the build folder.

test_contract() {
  local program
  program=$(dirname "$E2E_FIXTURE")/velmora_contract.exe
  [ -f "$program" ] || { check_failed "no velmora_contract.exe beside the fixture"; return 1; }
  local output status
  output=$(e2e_wine "$program" </dev/null 2>&1)
  status=$?
  tr -d '\r' <<<"$output"
  expect_eq "$status" 0 "the contract program's exit code (1: a case disagrees)" || return 1
}
