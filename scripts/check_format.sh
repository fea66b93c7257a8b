#!/usr/bin/env bash
# Checks that every C++ source and header of the tree is laid out as .clang-format says, and names
# the files that are not. Installs clang-format through apt-get when it is missing.
#
#   bash scripts/check_format.sh          # exit 0: all formatted; 1: some files differ
#   CLANG_FORMAT=clang-format-14 bash scripts/check_format.sh
#
# The files are the ones git knows (tracked, or new and not ignored), so build folders are never
# read; outside a git checkout every C++ file outside build*/ is checked.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter="${CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "Installing clang-format"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends clang-format
  formatter=clang-format
fi

patterns=('*.cpp' '*.cc' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inl')
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")  # a tracked file deleted in the working tree is skipped
  done < <(git ls-files -z --cached --others --exclude-standard -- "${patterns[@]}" | sort -zu)
else
  names=()
  for p in "${patterns[@]}"; do names+=(-o -name "$p"); done
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . -path './build*' -prune -o -type f \( "${names[@]:1}" \) -print0 | sort -z)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ files found"
  exit 1
fi

offending=()
for f in "${files[@]}"; do
  if ! "$formatter" --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    offending+=("$f")
  fi
done

version=$("$formatter" --version | head -n 1)
if [ ${#offending[@]} -eq 0 ]; then
  echo "format: ${#files[@]} C++ files match .clang-format ($version)"
  exit 0
fi
echo "format: ${#offending[@]} of ${#files[@]} C++ files differ from .clang-format ($version):"
printf '  %s\n' "${offending[@]}"
echo "format: fix them with: $formatter -i <files> (then check the diff)"
exit 1
