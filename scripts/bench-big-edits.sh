#!/usr/bin/env bash
# Times large edits in the real program: the first key at the end of a 256 MiB box, undo and redo of a typed run, a 100 MiB paste, and deleting and restoring a 256 MiB box.
#
#   scripts/bench-big-edits.sh
#
# Builds markview, markview_generate and wait_painted in BUILD_DIR (default build-bench-window,
# the window benchmark's tree), generates a 256 MiB marked file and 100 MiB of marked lines for the
# clipboard (deleted after), starts its own Xvfb, and runs the program RUNS times (3) for each
# figure through wait_painted's actions, printing the medians:
#   - typeend:5 on the 256 MiB box: the first key typed at the start of its last line (the end of
#     the text as far as the box's storage is concerned), wall and processor time;
#   - typerun:N (RUN_KEYS, 10000) in the sample's box: each undo and redo of the typed run,
#     processor time (median, and the slowest of the run's steps);
#   - paste into the sample's box of what xclip holds in the CLIPBOARD: wall and processor time, and
#     the peak memory's growth (VmHWM after less before) over the pasted size;
#   - wholetext on the 256 MiB box: Ctrl+A Delete and Ctrl+Z, processor time, and the peak memory's
#     growth over them, against the text's size.
# BENCH_FIGURES=FILE appends the medians to FILE for another script to read, one line an action:
#   big-edits ACTION key=value... (typeend, typerun, paste, wholetext; with text_mb, pasted_mb and
#   the growths, paste_growth_mb and undo_growth_mb).
# MARKVIEW=path times another build of the program with the same helpers.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
run_keys=${RUN_KEYS:-10000}

source "$root/scripts/bench-lib.sh"
bench_build "${BUILD_DIR:-$root/build-bench-window}" "run bench" markview markview_generate wait_painted >/dev/null
command -v xclip >/dev/null || { echo "xclip is missing (scripts/install-deps.sh bench installs it)" >&2; exit 1; }
markview=$(realpath "${MARKVIEW:-$bench_build_dir/markview}")
wait_painted=$bench_build_dir/bench/window/wait_painted
bench_session bench-big-edits --display
work=$bench_work
clipboard_pid=""
stop_clipboard() { [ -z "$clipboard_pid" ] || kill "$clipboard_pid" 2>/dev/null; }
bench_at_exit stop_clipboard
mkdir -p "$work/big" "$work/sample"
"$bench_generate" 256M "$work/big/1.txt"
"$bench_generate" 100M "$work/pasted.txt"
cp "$root/sample/1.txt" "$work/sample/1.txt"

# measure FOLDER ACTION: RUNS lines of wait_painted's fields in $work/lines.
measure() {
  : >"$work/lines"
  local round line
  for ((round = 1; round <= runs; round++)); do
    if line=$(bench_quiet_env "$wait_painted" -a "$2" -t 300 -C "$1" -o "$work/run.log" -- "$markview"); then
      echo "$line" >>"$work/lines"
    else
      echo "   run $round of $2 failed: $(tail -n1 "$work/run.log" 2>/dev/null)" >&2
    fi
  done
}
# med FIELD: the median of FIELD over the lines measured; growth A B: median of B - A, in MB.
med() { while read -r l; do field_of "$l" "$1"; done <"$work/lines" | median; }
growth() {
  while read -r l; do
    awk -v a="$(field_of "$l" "$1")" -v b="$(field_of "$l" "$2")" 'BEGIN { print (b - a) * 1024 / 1e6 }'
  done <"$work/lines" | median
}
# keep_figures ACTION FIELD...: the medians of the fields, and the extra key=value words after "--".
keep_figures() {
  [ -n "${BENCH_FIGURES:-}" ] || return 0
  local action=$1 words=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do words+=("$1=$(med "$1")"); shift; done
  [ $# -eq 0 ] || shift
  echo "big-edits $action ${words[*]} $*" >>"$BENCH_FIGURES"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== $(basename "$markview") ($markview), $runs runs each; load average $(cut -d' ' -f1-3 /proc/loadavg)"
text_mb=$(awk -v b="$(stat -c %s "$work/big/1.txt")" 'BEGIN { print b / 1e6 }')
pasted_mb=$(awk -v b="$(stat -c %s "$work/pasted.txt")" 'BEGIN { print b / 1e6 }')

measure "$work/big" typeend:5
printf '%-48s %s\n' "first key at the end of 256 MiB, wall / cpu ms" "$(med first_key_ms) / $(med first_key_cpu_ms) (later keys $(med key_ms) / $(med key_cpu_ms))"
keep_figures typeend first_key_ms first_key_cpu_ms key_ms key_cpu_ms

measure "$work/sample" "typerun:$run_keys"
printf '%-48s %s\n' "undo of a typed run of $run_keys, cpu ms (slowest)" "$(med runundo_cpu_ms) ($(med runundo_max_cpu_ms))"
printf '%-48s %s\n' "redo of a typed run of $run_keys, cpu ms (slowest)" "$(med runredo_cpu_ms) ($(med runredo_max_cpu_ms))"
keep_figures typerun runundo_cpu_ms runundo_max_cpu_ms runredo_cpu_ms runredo_max_cpu_ms -- "run_keys=$run_keys"

xclip -quiet -selection clipboard -i "$work/pasted.txt" >/dev/null 2>&1 &
clipboard_pid=$!
for ((i = 0; i < 100; i++)); do
  xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING && break
  sleep 0.1
done
measure "$work/sample" paste
paste_growth=$(growth hwm_before_kb hwm_kb)
printf '%-48s %s\n' "paste of $pasted_mb MB into the sample, wall / cpu ms" "$(med paste_ms) / $(med paste_cpu_ms)"
printf '%-48s %s\n' "  peak growth MB (x the pasted)" "$paste_growth (x$(ratio "$paste_growth" "$pasted_mb"))"
keep_figures paste paste_ms paste_cpu_ms -- "paste_growth_mb=$paste_growth pasted_mb=$pasted_mb"

measure "$work/big" wholetext
undo_growth=$(growth hwm_before_kb hwm_undo_kb)
printf '%-48s %s\n' "256 MiB: Ctrl+A Delete / Ctrl+Z, cpu ms" "$(med delete_cpu_ms) / $(med undo_cpu_ms) (wall $(med delete_ms) / $(med undo_ms))"
printf '%-48s %s\n' "  peak growth over both, MB (x the text)" "$undo_growth (x$(ratio "$undo_growth" "$text_mb"))"
keep_figures wholetext delete_ms delete_cpu_ms undo_ms undo_cpu_ms -- "undo_growth_mb=$undo_growth text_mb=$text_mb"
