#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what clang-format makes
# of it under .clang-format, and names each such file. The tree is formatted
# with clang-format 14 (Debian 12's and Ubuntu's clang-format-14): another
# major version breaks some lines differently, so this check asks for 14.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
      format=$candidate
      break
    fi
  done
fi
if [ -z "$format" ]; then
  echo "check-format: no clang-format 14 (install clang-format-14)" >&2
  exit 1
fi
# One run over every file: --dry-run -Werror prints each place that differs
# and fails when there is one.
report=$(mktemp)
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
if ! "$format" --style=file --dry-run -Werror "${files[@]}" 2>"$report"; then
  echo "These files differ from .clang-format's layout; format them with: $format -i FILE" >&2
  grep -oE '^[^:]+\.(c|cpp|h):' "$report" | sort -u | sed 's/:$//; s/^/  /' >&2
  rm -f "$report"
  exit 1
fi
rm -f "$report"
echo "check-format: every C and C++ file follows .clang-format"
