#!/usr/bin/env bash
# Times the real program from its start to its window painted with large files, and its peak memory, beside vim.
#
#   scripts/bench-window.sh
#
# 1. configures a Release tree in build-bench-window and builds markview, markview_generate, the
#    timing helper wait_painted and markview_view_bench (override: BUILD_DIR),
# 2. generates the input files once (kept in BUILD_DIR/bench-window-data, made again when the
#    generator is rebuilt): 10 MiB of marked Big5 text in ~60-byte CR LF lines, 1 MiB with no line
#    break, 10 MiB in 200 KiB lines; beside them the shipped sample/1.txt and an empty file,
# 3. starts its own Xvfb and runs the program RUNS times (5 by default) on each file, each run in
#    a fresh folder holding the file as 1.txt (a hard link), the cases taking turns so that a change
#    in the machine's load falls on all of them alike. wait_painted spawns the program and reports
#    the times from the spawn to the window's mapping and to its text painted, the processor time
#    the program had used by then, and its VmHWM 300 ms after the paint; then it closes the window,
# 4. times vim loading the same files (hyperfine when present, else a loop; VIM_RUNS runs, 5 by
#    default; HYPERFINE= forces the loop) and reads its peak memory with /usr/bin/time,
# 5. prints the table, and runs markview_view_bench on the 10 MiB marked file (VIEW_ITERATIONS
#    iterations, 5 by default; SKIP_VIEW=1 leaves it out; VIEW_ALL=1 runs it on the other large
#    files as well).
#
# vim runs as  vim -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' FILE : options given
# with -c take effect only after the file has been read, so `-c 'set fencs=cp950'` reads it as
# Latin-1 and decodes nothing (the script checks which encoding vim ended with). That form is timed
# as well, as a reference. vim -es loads the file and draws nothing: its figures are a floor for
# reading and decoding, not a like-for-like start of an editor window.
#
# "painted" for the empty file is the box painted white (no ink to wait for); "growth" is a
# case's median VmHWM less the empty file's, and "x size" that growth over the file's size.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-window}
runs=${RUNS:-5}
vim_runs=${VIM_RUNS:-5}
view_iterations=${VIEW_ITERATIONS:-5}
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 markview markview_generate wait_painted markview_view_bench

markview=$build/markview
generate=$build/bench/markview_generate
wait_painted=$build/bench/window/wait_painted
view_bench=$build/bench/view/markview_view_bench

# ---------------------------------------------------------------------------------------------
# Input files

data=$build/bench-window-data
mkdir -p "$data"
# make_file NAME BYTES [GENERATOR ARGUMENTS...]: generates NAME unless it is newer than the generator.
make_file() {
  local name=$1 bytes=$2
  shift 2
  if [ ! -s "$data/$name" ] || [ "$generate" -nt "$data/$name" ]; then
    "$generate" "$bytes" "$data/$name.tmp" "$@"
    mv "$data/$name.tmp" "$data/$name"
  fi
}
make_file marked-10M.txt 10M
make_file noline-1M.txt 1M --line-bytes 0
make_file lines200K-10M.txt 10M --line-bytes 200K
cp "$root/sample/1.txt" "$data/sample.txt"
: >"$data/empty.txt"

# Cases: name | file | goal for start -> painted (ms, empty for none)
CASES=(
  "empty|empty.txt|"
  "sample|sample.txt|"
  "marked 10 MiB, 60-byte lines|marked-10M.txt|1000"
  "1 MiB, no line break|noline-1M.txt|2000"
  "10 MiB, 200 KiB lines|lines200K-10M.txt|2000"
)

# ---------------------------------------------------------------------------------------------
# The X server, the work folder, cleanup

# Inside the build tree, on the files' file system, so that each run's 1.txt can be a hard link.
work=$(mktemp -d "$build/bench-window-runs.XXXXXX")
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

# The program must come up on our display, unscaled, whatever the caller's environment says.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY WAYLAND_DISPLAY

start_display() {
  local fd_file=$work/xvfb.displayfd i
  : >"$fd_file"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$fd_file" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    grep -q '^[0-9][0-9]*$' "$fd_file" && break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$fd_file" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$fd_file")
}

# ---------------------------------------------------------------------------------------------
# The program's runs

# One line per run in $work/runs: case-index mapped_ms painted_ms cpu_ms hwm_kb
run_program() {
  local index=$1 file=$2 round=$3 folder options=() line
  folder=$work/run-$index-$round
  mkdir "$folder"
  ln "$data/$file" "$folder/1.txt" 2>/dev/null || cp "$data/$file" "$folder/1.txt"
  [ -s "$data/$file" ] || options=(-b)
  if ! line=$("$wait_painted" "${options[@]}" -C "$folder" -o "$work/run-$index-$round.log" -- "$markview"); then
    echo "run $round of $file failed: $(cat "$work/run-$index-$round.log")" >&2
    rm -rf "$folder"
    return 1
  fi
  rm -rf "$folder"
  awk -v i="$index" '{
      for (f = 1; f <= NF; f++) { split($f, kv, "="); v[kv[1]] = kv[2] }
      print i, v["mapped_ms"], v["painted_ms"], v["cpu_ms"], v["hwm_kb"] }' <<<"$line" >>"$work/runs"
}

# field_stats INDEX COLUMN: "median min max" of a column of the runs of one case.
field_stats() {
  awk -v i="$1" -v c="$2" '$1 == i { print $c }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan nan nan"; exit }
           m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

# ---------------------------------------------------------------------------------------------
# vim

hyperfine=${HYPERFINE-$(command -v hyperfine || true)}  # HYPERFINE= forces the loop
# vim_seconds FILE FLAG: median seconds of vim loading FILE with fencs=cp950 given by FLAG.
vim_seconds() {
  local file=$1 flag=$2
  local command=(vim -u NONE -N -es "$flag" 'set enc=utf-8 fencs=cp950' -c 'q!' "$file")
  if [ -n "$hyperfine" ]; then
    "$hyperfine" --style none --shell=none --warmup 1 --runs "$vim_runs" --export-csv "$work/vim.csv" \
      "$(printf '%q ' "${command[@]}")" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f\n", $4 }' "$work/vim.csv"  # command,mean,stddev,median,...
  else
    "${command[@]}" >/dev/null 2>&1 || true
    local i start end
    : >"$work/vim-times"
    for ((i = 0; i < vim_runs; i++)); do
      start=$(date +%s%N)
      "${command[@]}" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      echo $(((end - start) / 1000)) >>"$work/vim-times"
    done
    sort -n "$work/vim-times" | awk '{ t[NR] = $1 } END { printf "%.3f\n", t[int((NR + 1) / 2)] / 1e6 }'
  fi
}

# vim_peak_mib FILE: vim's peak resident memory loading FILE (decoding), or "-" without GNU time.
vim_peak_mib() {
  if [ ! -x /usr/bin/time ]; then echo "-"; return; fi
  /usr/bin/time -f '%M' -o "$work/vim-peak" vim -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' "$1" \
    >/dev/null 2>&1 || true
  awk '{ printf "%.1f\n", $1 / 1024 }' "$work/vim-peak"
}

# vim_encoding FILE FLAG: the encoding vim ended up reading FILE in (cp950 when it decoded).
vim_encoding() {
  vim -u NONE -N -es "$2" 'set enc=utf-8 fencs=cp950' -c "redir! > $work/vim-enc" -c 'silent echo &fenc' \
    -c 'redir END' -c 'q!' "$1" >/dev/null 2>&1 || true
  tr -d '\n' <"$work/vim-enc"
}

# ---------------------------------------------------------------------------------------------
# Run

start_display
echo
echo "== markview on Xvfb $DISPLAY: $runs runs of each case, in turns (load average at start $load_at_start)"
: >"$work/runs"
for ((round = 1; round <= runs; round++)); do
  for index in "${!CASES[@]}"; do
    IFS='|' read -r _ file _ <<<"${CASES[$index]}"
    run_program "$index" "$file" "$round" || true
  done
  echo "   round $round done (load average $(cut -d' ' -f1 /proc/loadavg))"
done

echo "== vim on the same files ($vim_runs runs each)"
declare -A vim_decode vim_briefed vim_peak
for index in "${!CASES[@]}"; do
  IFS='|' read -r _ file _ <<<"${CASES[$index]}"
  vim_decode[$index]=$(vim_seconds "$data/$file" --cmd)
  vim_briefed[$index]=$(vim_seconds "$data/$file" -c)
  vim_peak[$index]=$(vim_peak_mib "$data/$file")
done
echo "   vim read the 10 MiB file as '$(vim_encoding "$data/marked-10M.txt" --cmd)' with --cmd," \
  "as '$(vim_encoding "$data/marked-10M.txt" -c)' with -c"

# ---------------------------------------------------------------------------------------------
# Table

read -r empty_hwm _ _ < <(field_stats 0 5)
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
size_text() { awk -v b="$1" 'BEGIN { if (b >= 1048576) printf "%.1fM", b / 1048576; else printf "%dB", b }'; }
verdict() {  # verdict VALUE GOAL: met when VALUE < GOAL
  awk -v v="$1" -v g="$2" 'BEGIN { if (g == "") print ""; else if (v !~ /^[0-9.]+$/) print "?";
                                   else print (v + 0 < g + 0) ? "met" : "MISSED" }'
}
echo
echo "== Summary ($(nproc) cores; load average $load_at_start at start, $(cut -d' ' -f1-3 /proc/loadavg) now)"
echo "   times in ms from the spawn, medians of $runs runs; cpu: the program's processor time by the paint;"
echo "   MiB = 2^20 bytes; growth over the empty file; vim: median seconds, decoding (--cmd) / as briefed (-c)"
row='%-30s %9s %24s %8s %8s %8s %18s %16s %9s %s\n'
printf "$row" "case" "size" "start->painted (min-max)" "mapped" "cpu" "peak" "growth (x size)" "vim s dec/-c" "vim peak" "goals"
for index in "${!CASES[@]}"; do
  IFS='|' read -r name file goal <<<"${CASES[$index]}"
  bytes=$(stat -c %s "$data/$file")
  read -r painted painted_min painted_max < <(field_stats "$index" 3)
  read -r mapped _ _ < <(field_stats "$index" 2)
  read -r cpu _ _ < <(field_stats "$index" 4)
  read -r hwm _ _ < <(field_stats "$index" 5)
  growth_kb=$(awk -v a="$hwm" -v b="$empty_hwm" 'BEGIN { print a - b }')
  # The ratio means something only for large files: a small one is lost in the run-to-run spread.
  ratio=$(awk -v g="$growth_kb" -v s="$bytes" 'BEGIN { if (s >= 1048576) printf "x%.2f", g * 1024 / s; else print "-" }')
  goals=""
  [ -n "$goal" ] && goals="start < $goal ms: $(verdict "$painted" "$goal")"
  if [ "$file" = marked-10M.txt ]; then
    goals+="; growth < x6: $(verdict "$(awk -v g="$growth_kb" -v s="$bytes" 'BEGIN { print g * 1024 / s }')" 6)"
  fi
  printf "$row" "$name" "$(size_text "$bytes")" \
    "$(printf '%.0f (%.0f-%.0f)' "$painted" "$painted_min" "$painted_max")" "$(printf '%.0f' "$mapped")" \
    "$(printf '%.0f' "$cpu")" "$(mib "$hwm")M" "$(mib "$growth_kb")M ($ratio)" \
    "${vim_decode[$index]}/${vim_briefed[$index]}" "${vim_peak[$index]}M" "$goals"
done

# ---------------------------------------------------------------------------------------------
# The view benchmark

if [ -z "${SKIP_VIEW:-}" ]; then
  view_files=(marked-10M.txt)
  [ -n "${VIEW_ALL:-}" ] && view_files+=(lines200K-10M.txt noline-1M.txt)
  for file in "${view_files[@]}"; do
    echo
    echo "== markview_view_bench on $file ($view_iterations iterations; goal: Ctrl+End and paint < 500 ms)"
    QT_QPA_PLATFORM=offscreen "$view_bench" --file="$data/$file" --iterations="$view_iterations" \
      --benchmark_out="$work/view.csv" --benchmark_out_format=csv 2>&1 | grep -v '^\*\*\*WARNING'
    # name,iterations,real_time,cpu_time,time_unit,...
    awk -F, '$1 ~ /BM_CtrlEndAndPaint\/fresh/ {
        unit = $5; gsub(/"/, "", unit)
        ms = $3 * ((unit == "ns") ? 1e-6 : (unit == "us") ? 1e-3 : (unit == "s") ? 1e3 : 1)
        printf "   Ctrl+End and paint, fresh view: %.1f ms: %s\n", ms, (ms < 500 ? "met" : "MISSED") }' "$work/view.csv"
  done
fi
