#!/usr/bin/env bash
# Every Win32 function that the host stand-in declares (the calls the product
# makes) must be called by at least one contract case (tests/contract/cases_*.cpp
# and the helpers they share in contract.cpp); names it declares that no case
# calls make this fail.
#
# Neither side is read as text. The declarations come from the stand-in as
# the compiler's preprocessor hands it on: comments are gone, WINAPI has
# expanded to nothing and a declaration is one statement however many lines it
# spans; each statement at file scope (outside any struct) that declares a
# function counts. The calls come from the compiled cases: the functions
# their object files need from elsewhere. A name in a comment or a string
# calls nothing; a function that is only declared and never called is none.
set -euo pipefail
cd "$(dirname "$0")/../.."

cxx=${CXX:-g++}
stand_in=src/platform/host/win32_stand_in.h
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "#include \"${stand_in#src/}\"" | "$cxx" -std=c++17 -E -x c++ -Isrc - >"$work/stand_in.i"
declared=$(python3 - "$work/stand_in.i" "$stand_in" <<'EOF'
import re, sys

preprocessed, header = sys.argv[1], sys.argv[2]
# Only the stand-in's own lines, not the standard headers it includes.
text, own = [], False
for line in open(preprocessed, encoding="utf-8"):
    marker = re.match(r'# \d+ "([^"]*)"', line)
    if marker:
        own = marker.group(1).endswith(header)
        continue
    if own:
        text.append(line)
text = " ".join(text)

# Statements at file scope: split at ';' outside braces and parentheses; a
# braced body (a struct's, an inline function's) ends its statement too.
statements, current, depth = [], [], 0
for char in text:
    current.append(char)
    if char in "({":
        depth += 1
    elif char in ")}":
        depth -= 1
        if char == "}" and depth == 0:
            statements.append("".join(current))
            current = []
    elif char == ";" and depth == 0:
        statements.append("".join(current))
        current = []

names = set()
for statement in statements:
    statement = " ".join(statement.split())
    head = statement.split("(", 1)[0]
    if re.match(r"(typedef|struct|class|union|enum|namespace|using|template|static_assert)\b",
                statement) or "=" in head or "{" in head:
        continue
    function = re.search(r"\b([A-Za-z_]\w*)\s*$", head)
    if function and "(" in statement:
        names.add(function.group(1))
print("\n".join(sorted(names)))
EOF
)

cases=(tests/contract/cases_*.cpp tests/contract/contract.cpp)
printf '%s\n' "${cases[@]}" |
  xargs -P 2 -I{} sh -c '"$0" -std=c++17 -O0 -w -Isrc -Itests -c "$1" -o "$2/$(basename "$1").o"' \
    "$cxx" {} "$work"
# Functions of the global namespace that the cases need from elsewhere (or
# carry as inline copies), by name.
called=$(nm -C "$work"/*.o | awk '$1 == "U" || $1 == "W" { $1 = ""; print }' |
  grep -v '::' | sed -E 's/^ *//; s/\(.*//' | sort -u)

missing=0
for name in $declared; do
  if ! grep -qxF "$name" <<<"$called"; then
    echo "no contract case calls $name"
    missing=$((missing + 1))
  fi
done
count=$(wc -w <<<"$declared")
echo "contract coverage: $((count - missing)) of $count declared Win32 functions called by a case"
[ "$count" -gt 0 ] && [ "$missing" -eq 0 ]
