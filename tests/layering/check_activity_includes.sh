#!/usr/bin/env bash
# An activity never includes another activity: each folder under activities/ may include the kit
# (frame/, overlays/, the activity table) and its own files, nothing of a sibling. The checkout
# finds the cash drawer through the activity table by name.
set -u
root=${1:?usage: check_activity_includes.sh ACTIVITIES_DIR}
status=0
for dir in "$root"/*/; do
  own=$(basename "$dir")
  case "$own" in frame|overlays) continue ;; esac
  while IFS= read -r line; do
    target=$(sed -E 's/.*#include "activities\/([^/"]+)\/.*/\1/' <<<"${line#*:}")
    case "$target" in frame|overlays|"$own") ;; *)
      echo "activities/$own includes another activity: $line"
      status=1 ;;
    esac
  done < <(grep -rnE '#include "activities/[^/"]+/' "$dir" || true)
done
[ "$status" -eq 0 ] && echo "activities: no activity includes another"
exit "$status"
