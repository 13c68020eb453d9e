#!/usr/bin/env bash
# Times markview.exe under wine from its start to its window painted, beside the Linux build on
# the same files and the same X server.
#
#   scripts/bench-windows.sh            (RUNS=5 runs of each program on each file by default)
#
# Builds markview.exe (scripts/build-windows.sh) and, in build-bench-window, the Linux program, the
# file generator and the timing helper wait_painted (see scripts/bench-window.sh, which shares that
# tree and its files); starts its own Xvfb and a wine prefix of its own, with a wine server kept
# running between runs, as a desktop session has one; then runs each program on the shipped sample,
# 10 MiB of marked Big5 text in ~60-byte CR LF lines and 1 MiB with no line break, the runs taking
# turns, and prints the median (min-max) of start -> painted and of the peak memory (VmHWM).
# Then, on the 10 MiB file, each program once more through wait_painted's wholetext action: Ctrl+A
# Delete, Ctrl+Z, Ctrl+Y and the whole text pasted into the emptied box, each to idle (wall and the
# program's processor time; under wine, that of the program's own process, not the wine server's).
# BENCH_FIGURES=FILE appends those to FILE for another script: windows PROGRAM key=value... (the
# median start to painted on the 10 MiB file, then the wholetext run's fields)
# The prefix uses wine's usual setting (the window manager's frames), so that without a window
# manager the X window is the client area for both programs and wait_painted watches the same box.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-5}

source "$root/scripts/bench-lib.sh"
bash "$root/scripts/install-deps.sh" windows
bash "$root/scripts/build-windows.sh"
bench_build "${BUILD_DIR:-$root/build-bench-window}" "run bench" markview markview_generate wait_painted
build=$bench_build_dir
data=$build/bench-window-data
bench_input marked-10M.txt 10M >/dev/null
bench_input noline-1M.txt 1M --line-bytes 0 >/dev/null
cp "$root/sample/1.txt" "$data/sample.txt"

work=$(mktemp -d "$build/bench-windows-runs.XXXXXX")
source "$root/scripts/wine-session.sh"
start_wine_session "$work"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING WAYLAND_DISPLAY
"$WINESERVER" -p  # stays until the session ends

export MARKVIEW_EXE=$root/build-windows/markview.exe
programs=("linux|$build/markview" "wine|$root/tests/backends/win32/run-under-wine.sh")
files=(sample.txt marked-10M.txt noline-1M.txt)
# run PROGRAM COMMAND FILE [wait_painted option...]: one timed run; prints wait_painted's line.
run() {
  local folder=$work/run program=$1 command=$2 file=$3
  shift 3
  rm -rf "$folder" && mkdir "$folder"
  ln "$data/$file" "$folder/1.txt"
  "$build/bench/window/wait_painted" "$@" -C "$folder" -t 120 -o "$work/program.log" -- "$command" ||
    { echo "$program on $file failed: $(cat "$work/program.log")" >&2; return 1; }
}
# A first run of each, not counted: wine starts its desktop process with its first program.
for entry in "${programs[@]}"; do
  IFS='|' read -r program command <<<"$entry"
  run "$program" "$command" sample.txt >/dev/null
done
# One line per run in $work/runs: program file painted_ms hwm_kb
for ((round = 1; round <= runs; round++)); do
  for file in "${files[@]}"; do
    for entry in "${programs[@]}"; do
      IFS='|' read -r program command <<<"$entry"
      line=$(run "$program" "$command" "$file")
      awk -v p="$program" -v f="$file" '{
          for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
          print p, f, v["painted_ms"], v["hwm_kb"] }' <<<"$line" >>"$work/runs"
    done
  done
done

# stats PROGRAM FILE COLUMN: "median (min-max)" of a column of one program's runs on one file.
stats() {
  awk -v p="$1" -v f="$2" -v c="$3" '$1 == p && $2 == f { print $c }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
           printf "%.0f (%.0f-%.0f)", m, v[1], v[NR] }'
}
printf '%-16s %-28s %-28s %-22s %-22s\n' file "linux: painted ms" "wine: painted ms" "linux: peak KiB" "wine: peak KiB"
for file in "${files[@]}"; do
  printf '%-16s %-28s %-28s %-22s %-22s\n' "$file" "$(stats linux "$file" 3)" "$(stats wine "$file" 3)" \
    "$(stats linux "$file" 4)" "$(stats wine "$file" 4)"
done

echo
echo "== the whole text of marked-10M.txt, each edit to idle: processor time / wall, ms"
printf '%-8s %-18s %-18s %-18s %-18s\n' program "Ctrl+A Delete" "Ctrl+Z" "Ctrl+Y" "paste all"
for entry in "${programs[@]}"; do
  IFS='|' read -r program command <<<"$entry"
  line=$(run "$program" "$command" marked-10M.txt -a wholetext) || continue
  cells=()
  for edit in delete undo redo paste; do cells+=("$(field_of "$line" "${edit}_cpu_ms") / $(field_of "$line" "${edit}_ms")"); done
  printf '%-8s %-18s %-18s %-18s %-18s\n' "$program" "${cells[@]}"
  [ -z "${BENCH_FIGURES:-}" ] || echo "windows $program median_painted_ms=$(stats "$program" marked-10M.txt 3 | cut -d' ' -f1) ${line% status=*}" >>"$BENCH_FIGURES"
done
