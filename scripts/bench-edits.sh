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
# after the last edit. MARKVIEW=path times another build of the program with the same helpers.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-bench-window}")
runs=${RUNS:-3}

bash "$root/scripts/install-deps.sh" run bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" -j2 markview markview_generate wait_painted >/dev/null
markview=$(realpath "${MARKVIEW:-$build/markview}")
wait_painted=$build/bench/window/wait_painted

work=$(mktemp -d "$build/bench-edits.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  data=$build/bench-window-data
  mkdir -p "$data"
  if [ ! -s "$data/marked-10M.txt" ]; then
    "$build/bench/markview_generate" 10M "$data/marked-10M.txt.tmp"
    mv "$data/marked-10M.txt.tmp" "$data/marked-10M.txt"
  fi
  files=("$data/marked-10M.txt")
  if [ -n "${HUGE:-}" ]; then
    "$build/bench/markview_generate" 256M "$work/marked-256M.txt"
    files+=("$work/marked-256M.txt")
  fi
fi

# The program must come up on our display, unscaled, whatever the caller's environment says.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY WAYLAND_DISPLAY
source "$root/scripts/bench-display.sh"
start_display "$work"
mkdir -p "$work/home"

field_of() { awk -v f="$2" '{ for (k = 1; k <= NF; k++) { split($k, kv, "="); if (kv[1] == f) { print kv[2]; exit } } print "nan" }' <<<"$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== $(basename "$markview") ($markview), $runs runs a file; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %-8s %18s %18s %18s %18s %10s\n' "file" "size" "Ctrl+A Delete" "Ctrl+Z" "Ctrl+Y" "paste all" "peak MiB"
printf '%-22s %-8s %18s %18s %18s %18s %10s\n' "" "" "cpu / wall ms" "cpu / wall ms" "cpu / wall ms" "cpu / wall ms" ""
for file in "${files[@]}"; do
  : >"$work/lines"
  for ((round = 1; round <= runs; round++)); do
    folder=$work/run-$round
    mkdir "$folder"
    ln "$file" "$folder/1.txt" 2>/dev/null || cp "$file" "$folder/1.txt"
    if line=$(HOME=$work/home NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
              "$wait_painted" -a wholetext -t 300 -C "$folder" -o "$work/run.log" -- "$markview"); then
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
