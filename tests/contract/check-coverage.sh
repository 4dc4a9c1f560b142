#!/usr/bin/env bash
# Every Win32 function that the host stand-in declares (the calls the product
# makes) must be called by at least one contract case; names it lists that
# no case calls make this fail.
set -euo pipefail
cd "$(dirname "$0")/../.."

declared=$(grep -oE 'WINAPI [A-Za-z_0-9]+\(' src/platform/host/win32_stand_in.h |
  sed -E 's/WINAPI ([A-Za-z_0-9]+)\(/\1/' | sort -u)
missing=0
for name in $declared; do
  if ! grep -qE "\\b$name\\(" tests/contract/cases_*.cpp tests/contract/contract.cpp; then
    echo "no contract case calls $name"
    missing=$((missing + 1))
  fi
done
count=$(wc -w <<<"$declared")
echo "contract coverage: $((count - missing)) of $count declared Win32 functions called by a case"
[ "$missing" -eq 0 ]
