#!/usr/bin/env bash
# Times edits of the whole text in the real program: Ctrl+A then Delete, Ctrl+Z, Ctrl+Y, and the whole text pasted into the emptied box, each from its key to the program idle again.
#
#   scripts/bench-edits.sh [FILE...]
#
# Builds markview, markview_generate and wait_painted in BUILD_DIR (default build-bench-window,
# the window benchmark's tree), generates the 10 MiB marked file there unless FILEs are given (and
# the 256 MiB one with HUGE=1, deleted after), starts its own Xvfb, and runs the program RUNS times
# (3) on each file through wait_painted's wholetext action: each edit's wall time and the
# program's processor time until it is idle again (the medians), and the peak memory (VmHWM)
# from Ctrl+A Delete to the last edit (wait_painted sets it back there). MARKVIEW=path times another build of the program with the same helpers.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
source "$root/scripts/bench-lib.sh"
bench_build "${BUILD_DIR:-$root/build-bench-window}" "run bench" markview markview_generate wait_painted >/dev/null
markview=$(realpath "${MARKVIEW:-$bench_build_dir/markview}")
wait_painted=$bench_build_dir/bench/window/wait_painted
bench_session bench-edits --display
work=$bench_work

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=("$(bench_input marked-10M.txt 10M)")
  if [ -n "${HUGE:-}" ]; then
    "$bench_generate" 256M "$work/marked-256M.txt"
    files+=("$work/marked-256M.txt")
  fi
fi

echo "== $(basename "$markview") ($markview), $runs runs a file; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %-8s %18s %18s %18s %18s %10s\n' "file" "size" "Ctrl+A Delete" "Ctrl+Z" "Ctrl+Y" "paste all" "peak MiB"
printf '%-22s %-8s %18s %18s %18s %18s %10s\n' "" "" "cpu / wall ms" "cpu / wall ms" "cpu / wall ms" "cpu / wall ms" ""
for file in "${files[@]}"; do
  : >"$work/lines"
  for ((round = 1; round <= runs; round++)); do
    folder=$work/run-$round
    mkdir "$folder"
    ln "$file" "$folder/1.txt" 2>/dev/null || cp "$file" "$folder/1.txt"
    if line=$(bench_quiet_env "$wait_painted" -a wholetext -t 300 -C "$folder" -o "$work/run.log" -- "$markview"); then
      echo "$line" >>"$work/lines"
    else
      echo "   run $round on $(basename "$file") failed: $(tail -n1 "$work/run.log" 2>/dev/null)" >&2
    fi
    rm -rf "$folder"
  done
  cells=()
  for edit in delete undo redo paste; do
    cpu=$(while read -r l; do field_of "$l" "${edit}_cpu_ms"; done <"$work/lines" | median)
    wall=$(while read -r l; do field_of "$l" "${edit}_ms"; done <"$work/lines" | median)
    cells+=("$cpu / $wall")
  done
  peak=$(while read -r l; do field_of "$l" hwm_kb; done <"$work/lines" | median)
  printf '%-22s %-8s %18s %18s %18s %18s %10s\n' "$(basename "$file")" "$(du -h "$file" | cut -f1)" "${cells[@]}" \
    "$(awk -v k="$peak" 'BEGIN { if (k ~ /^[0-9.]+$/) printf "%.0f", k / 1024; else print "-" }')"
done
