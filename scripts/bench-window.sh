#!/usr/bin/env bash
# Times the real program from its start to its window painted, keys typed, whole-text edits and copies, with its peak memory and what makes it up, beside gvim, featherpad, mousepad and vim, and prints every figure beside its goal.
#
#   scripts/bench-window.sh          the quick set (a few minutes on a quiet machine)
#   scripts/bench-window.sh --full   more runs, the 200 KiB-line file, the peers on the 256 MiB file,
#                                    the box with a colour a character at 256 MiB, the large edits
#   WINE=1 scripts/bench-window.sh   also the Windows build under wine (scripts/bench-windows.sh)
#
# 1. configures a Release tree in build-bench-window and builds markview, markview_generate,
#    wait_painted, markview_memory_probe, markview_view_bench and markview_bench (override: BUILD_DIR),
# 2. generates the inputs in BUILD_DIR/bench-window-data (kept, made again when the generator is
#    rebuilt): marked Big5 text of 10 and 100 MiB in ~60-byte CR LF lines (16 and 64 MiB to type
#    in), 1 MiB and 4 MiB with no line
#    break (~78,000 and ~313,000 markers), 1 MiB of ABCABC... (no break opportunity at all), and in
#    --full 10 MiB in 200 KiB lines; beside them sample/1.txt and an empty file. The 256 MiB file
#    is generated for the run and deleted after it (SKIP_HUGE=1 leaves it out),
# 3. starts its own Xvfb (no window manager) and runs the program RUNS times on each file (3, or 5
#    in --full), each run in a fresh folder holding the file as 1.txt (a hard link), the cases
#    taking turns so that a change in the machine's load falls on all alike, after one untimed start
#    (it starts the session bus the toolkit asks for, which stays for the other runs); gvim right
#    after markview on the 10 and 100 MiB files in every round (see gvim_command). wait_painted
#    spawns the program and reports the times from the spawn to the window's mapping and to its
#    text painted, the processor time the program had used by then, and its VmHWM, VmRSS, RssAnon
#    and the resident pages of font files 300 ms after the paint,
# 4. the actions, through XTEST keys: in the 10 MiB box and in the 1 MiB line, Ctrl+Home then KEYS
#    keys x (9), each timed from the key to the box repainted; in the 256 MiB box Ctrl+A, timed to
#    the selection painted, then Ctrl+C, timed to the program owning the clipboard (its plain text
#    and HTML built), with the peak memory after it; Ctrl+Home then KEYS keys in boxes of 16, 64
#    and 256 MiB, and the same keys at the start of the 256 MiB box's last line (its end), each
#    key's processor time counted until the program is idle again, the first key apart; in the
#    10 MiB box Ctrl+A Delete, Ctrl+Z, Ctrl+Y and the whole text pasted into the emptied box, each
#    to idle (wait_painted's wholetext),
# 5. the peers on the same files, PEER_RUNS runs each (1, or 3 in --full), each capped at PEER_CAP
#    seconds (30; a peer that runs out is not run on that file again and shows "> 30 s"):
#    featherpad FILE and mousepad --encoding=BIG5 FILE, timed by wait_painted to their window
#    mapped and text in their text area (no colours to wait for: any ink on a light background),
#    then ended with SIGTERM; vim decoding cp950 without a window (vim.nox when there: the vim of
#    vim-gtk3 links its toolkit even with no window; PEERS="vim" to run only vim,
#    PEERS= for none; a HOME of their own, so that no saved session or setting changes them; on
#    the 256 MiB file vim alone in the quick set, 3 runs),
# 6. markview_view_bench (offscreen) on the 10 MiB, 4 MiB-line and 1 MiB-line files, and BM_Load of
#    markview_bench (SKIP_VIEW=1 leaves both out),
# 7. the loader's instructions a byte (callgrind over FormCreate loading 1 MiB; CALLGRIND= leaves
#    it out); scripts/bench-clipboard.sh on the same tree: Ctrl+A Ctrl+C of CLIP_SIZE (256M) of
#    marked text read as text by xclip, and of COLOUR_SIZE of ABCABC... (a colour a character;
#    16M, or 256M in --full) read as HTML and RTF (SKIP_CLIPBOARD=1 leaves both out); in --full (or
#    with BIG_EDITS=1) scripts/bench-big-edits.sh; with WINE=1 scripts/bench-windows.sh; each
#    script's figures read back from the lines it keeps (BENCH_FIGURES),
# 8. markview_memory_probe on the empty, 10 MiB and 256 MiB files: the load alone in a process
#    with no window, what the control keeps and what the load's peak adds,
# 9. prints a table per file, the memory table and four goals tables (ours, the goal, met or missed,
#    the peers): the window's (start to painted, Ctrl+A Ctrl+C, keys repainted, Ctrl+End), and
#    those of edits, loading and memory: the 10 MiB file painted against vim's decode in the same
#    run (wall time; both processor times beside), each key at the start of 16, 64 and 256 MiB
#    against the keys at the end of the 256 MiB box (processor time; at most 1 ms more, since the
#    paint costs the same anywhere) and the first key apart, the peak growth on 10 MiB and 256 MiB
#    (under x1.5 and x1.3) with the growth less the fonts' pages, the control's alone and vim's
#    beside it, and BM_Load; then those of loading near the floor, keys, copies and the control's
#    size (instructions a byte, BM_Load over processor time, the 10 MiB start's processor time
#    against vim's decode, 10 and 100 MiB against gvim, a key's processor time, Ctrl+A and Ctrl+C
#    of 256 MiB with the peak's growth from Ctrl+A on, the copy read by another program, HTML and
#    RTF bytes a character, the control's bytes a byte), and of whole-text edits and pastes (10
#    and 256 MiB, the first key at the end, a typed run's undo and redo, 100 MiB and 10 MiB
#    pasted, Linux and wine). A figure not measured in this run shows "-" and what measures it.
#
# vim runs as  vim -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' FILE : options given
# with -c take effect only after the file has been read (Latin-1, nothing decoded). vim -es draws
# nothing: its figure is a floor for reading and decoding, not the start of an editor's window.
#
# "painted" for the empty file is the box painted white; "growth" is a case's median VmHWM less the
# empty file's (each program its own), "x" that growth over the file's size. The memory table parts
# that growth: the control's text, runs and breaks (the probe's resident growth), the fonts' pages
# (resident pages of mapped font files), the rest of the heap (RssAnon's growth less the control:
# glyph caches, the view's layout cache, the toolkit), other file pages, and the peak's part that
# was freed again before it was read (VmHWM less VmRSS: the reader's buffer, buffers' copies while
# growing); each less the empty file's. The machine is shared: the load average is printed at the
# start, after each round and at the end; processor times stand beside wall-clock times.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
full=""
[ "${1:-}" = "--full" ] && full=1
build=${BUILD_DIR:-$root/build-bench-window}
runs=${RUNS:-$([ -n "$full" ] && echo 5 || echo 3)}
peer_runs=${PEER_RUNS:-$([ -n "$full" ] && echo 3 || echo 1)}
peer_cap=${PEER_CAP:-30}
peers=${PEERS-vim gvim featherpad mousepad}
keys=${KEYS:-9}
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date +%s)

source "$root/scripts/bench-lib.sh"
bench_build "$build" "run bench" markview markview_generate wait_painted markview_memory_probe markview_view_bench markview_bench
build=$bench_build_dir
bench_session bench-window-runs --display
work=$bench_work
: >"$work/runs"
# The runs stay for a look after the script: BUILD_DIR/bench-window-last-runs.txt.
keep_runs() { cp "$work/runs" "$build/bench-window-last-runs.txt"; }
bench_at_exit keep_runs

markview=$build/markview
generate=$bench_generate
wait_painted=$build/bench/window/wait_painted
memory_probe=$build/bench/window/markview_memory_probe
vim=$(bench_vim)

# ---------------------------------------------------------------------------------------------
# Input files

data=$build/bench-window-data
make_file() { bench_input "$@" >/dev/null; }
make_file marked-10M.txt 10M
make_file marked-100M.txt 100M
# Boxes to type at the start of (with the 256 MiB file when it is made).
make_file marked-16M.txt 16M
make_file marked-64M.txt 64M
make_file noline-1M.txt 1M --line-bytes 0
make_file noline-4M.txt 4M --line-bytes 0
[ -n "$full" ] && make_file lines200K-10M.txt 10M --line-bytes 200K
# ABCABC... : every character a marker, no space and no ideograph to break at.
[ -s "$data/abc-1M.txt" ] ||
  awk 'BEGIN { s = "ABC"; while (length(s) < 1048576) s = s s; printf "%s", substr(s, 1, 1048576) }' >"$data/abc-1M.txt"
cp "$root/sample/1.txt" "$data/sample.txt"
: >"$data/empty.txt"
markers() { tr -cd 'ABC' <"$data/$1" | wc -c; }

# Cases: name | file | goal start -> painted (ms) | goal growth (x size) | peers run it (yes, vim, no)
CASES=(
  "empty|empty.txt|||yes"
  "sample|sample.txt|||yes"
  "10 MiB, 60-byte CR LF lines|marked-10M.txt|300|1.5|yes"
  "100 MiB, 60-byte CR LF lines|marked-100M.txt|||vim"
  "1 MiB, one line, $(markers noline-1M.txt) markers|noline-1M.txt|300||yes"
  "4 MiB, one line, $(markers noline-4M.txt) markers|noline-4M.txt|500||yes"
  "1 MiB of ABCABC...|abc-1M.txt|500||yes"
)
[ -n "$full" ] && CASES+=("10 MiB, 200 KiB lines|lines200K-10M.txt|||yes")

# ---------------------------------------------------------------------------------------------
# The 256 MiB file, made for the run

huge=$build/bench-window-huge-256M.txt
remove_huge() { rm -f "$huge"; }
bench_at_exit remove_huge
if [ -z "${SKIP_HUGE:-}" ]; then
  echo "== generating the 256 MiB file (deleted at the end)"
  "$generate" 256M "$huge"
  CASES+=("256 MiB, 60-byte CR LF lines|$huge|4000|1.3|$([ -n "$full" ] && echo yes || echo vim)")
fi

# ---------------------------------------------------------------------------------------------
# Runs: one line each in $work/runs, "WHO CASE key=value...", or "WHO CASE failed"

path_of() { case $1 in /*) echo "$1" ;; *) echo "$data/$1" ;; esac; }
# index_of FILE: the case holding FILE, "none" when no case does.
index_of() {
  local i
  for i in "${!CASES[@]}"; do [[ "${CASES[$i]}" == *"|$1|"* ]] && { echo "$i"; return; }; done
  echo none
}
# field_of LINE FIELD: the value of FIELD=VALUE in a run's line, "nan" when it has none.
field_of() { awk -v f="$2" '{ for (k = 1; k <= NF; k++) { split($k, kv, "="); if (kv[1] == f) { print kv[2]; exit } } print "nan" }' <<<"$1"; }

# The peers' command lines and the part of their window that holds the text (x,y,w,h; their
# default window sizes: featherpad 700x500 below its menu, tool and tab bars; mousepad 640x480
# below its menu and the bar that warns root).
peer_command() {
  case $1 in
    featherpad) echo "featherpad 1.txt|20,100,640,280" ;;
    mousepad) echo "mousepad --encoding=BIG5 1.txt|20,50,600,400" ;;
  esac
}

# gvim, the windowed vim: -f keeps it in the process spawned (it forks otherwise, and the time and
# processor time would be of a parent that has left); -u NONE -U NONE -i NONE -n: no vimrc, gvimrc,
# viminfo or swap file, so that nothing of the user's or of earlier runs changes it; --cmd sets the
# encodings before the file is read, as for vim (with -c it would be read as Latin-1). Its text
# area without the first columns (where it draws a "~" for each line past the end: 8 columns of ink
# are asked for, so those alone are not the text) below its menu and tool bars in its default
# 660x480 window.
gvim_command=(gvim -f -u NONE -U NONE -i NONE -n -N --cmd 'set enc=utf-8 fencs=cp950' 1.txt)
gvim_region=12,70,620,380
# The files gvim opens, each run right after markview on it in every round.
gvim_files=" marked-10M.txt marked-100M.txt "

# run_once WHO INDEX FILE ROUND [wait_painted options...]: one timed start of WHO on FILE.
run_once() {
  local who=$1 index=$2 file=$3 round=$4 folder line command region
  shift 4
  local options=("$@")
  folder=$work/run-$who-$index-$round
  mkdir "$folder"
  ln "$file" "$folder/1.txt" 2>/dev/null || cp "$file" "$folder/1.txt"
  [ -s "$file" ] || options+=(-b)
  # A HOME of its own that exists: without one the session bus cannot be started, and the
  # toolkit waits seconds for it at each start.
  mkdir -p "$work/home-$who"
  if [ "$who" = markview ]; then
    command=("$markview")
    options+=(-t 90)
  elif [ "$who" = gvim ]; then
    command=("${gvim_command[@]}")
    options+=(-i -x -n 1.txt -r "$gvim_region" -t "$peer_cap")
  else
    IFS='|' read -r command region <<<"$(peer_command "$who")"
    read -r -a command <<<"$command"
    options+=(-i -x -n 1.txt -r "$region" -t "$peer_cap")
  fi
  if line=$(HOME=$work/home-$who NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$wait_painted" "${options[@]}" -C "$folder" -o "$work/run.log" -- "${command[@]}"); then
    echo "$who $index $line" >>"$work/runs"
  else
    echo "$who $index failed" >>"$work/runs"
    echo "   $who on $(basename "$file") (run $round): $(tail -n1 "$work/run.log" 2>/dev/null)" >&2
  fi
  rm -rf "$folder"
}

# stats WHO INDEX FIELD: "median min max count" of a field over the runs of one case ("nan" when none).
stats() {
  awk -v who="$1" -v i="$2" -v f="$3" '$1 == who && $2 == i {
      for (k = 3; k <= NF; k++) { split($k, kv, "="); if (kv[1] == f) print kv[2] } }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan nan nan 0"; exit }
           m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR], NR }'
}
# median_run WHO INDEX: the line of the run of one case whose peak memory is the median (the lower
# of the two middle ones for an even count), so that the parts of its memory come from one run.
median_run() {
  awk -v who="$1" -v i="$2" '$1 == who && $2 == i && $3 != "failed" {
      for (k = 3; k <= NF; k++) { split($k, kv, "="); if (kv[1] == "hwm_kb") print kv[2], $0 } }' "$work/runs" |
    sort -g | awk '{ line[NR] = $0 } END { if (NR) { sub(/^[^ ]* /, "", line[int((NR + 1) / 2)]); print line[int((NR + 1) / 2)] } }'
}
failures() { awk -v who="$1" -v i="$2" '$1 == who && $2 == i && $3 == "failed"' "$work/runs" | wc -l; }

# ---------------------------------------------------------------------------------------------
# vim

hyperfine=${HYPERFINE-$(command -v hyperfine || true)}  # HYPERFINE= forces the loop
# vim_seconds FILE RUNS: median seconds of vim loading FILE decoding cp950, or "> CAP" past the cap.
vim_seconds() {
  local file=$1 count=$2
  local command=(timeout "$peer_cap" "$vim" -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' "$file")
  if ! "${command[@]}" >/dev/null 2>&1; then echo "> $peer_cap"; return; fi  # also the warm-up
  if [ -n "$hyperfine" ]; then
    "$hyperfine" --style none --shell=none --runs "$count" --export-csv "$work/vim.csv" \
      "$(printf '%q ' "${command[@]}")" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f\n", $4 }' "$work/vim.csv"  # command,mean,stddev,median,user,system,...
  else
    local i start end
    : >"$work/vim-times"
    for ((i = 0; i < count; i++)); do
      start=$(date +%s%N)
      "${command[@]}" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      echo $(((end - start) / 1000)) >>"$work/vim-times"
    done
    sort -n "$work/vim-times" | awk '{ t[NR] = $1 } END { printf "%.3f\n", t[int((NR + 1) / 2)] / 1e6 }'
  fi
}

# vim_peak_kb FILE: vim's peak resident memory loading FILE (decoding), or "nan" without GNU time.
vim_peak_kb() {
  if [ ! -x /usr/bin/time ]; then echo nan; return; fi
  /usr/bin/time -f '%M' -o "$work/vim-peak" timeout "$peer_cap" "$vim" -u NONE -N -es \
    --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' "$1" >/dev/null 2>&1 || true
  tail -n1 "$work/vim-peak"
}

# ---------------------------------------------------------------------------------------------
# Run

has_peer() { [[ " $peers " == *" $1 "* ]]; }
load_now() { cut -d' ' -f1 /proc/loadavg; }

run_once markview warm-up "$data/sample.txt" 0
if has_peer gvim; then run_once gvim warm-up "$data/sample.txt" 0; fi
echo
echo "== markview on Xvfb $DISPLAY: $runs runs of each case, in turns (load average at start $load_at_start)"
for ((round = 1; round <= runs; round++)); do
  for index in "${!CASES[@]}"; do
    IFS='|' read -r name file _ <<<"${CASES[$index]}"
    file=$(path_of "$file")
    # The 256 MiB file: one start in the quick set, and its copy run stands for the rest.
    [ "$file" = "$huge" ] && [ -z "$full" ] && [ "$round" -gt 1 ] && continue
    run_once markview "$index" "$file" "$round"
    if has_peer gvim && [[ "$gvim_files" == *" $(basename "$file") "* ]]; then
      run_once gvim "$index" "$file" "$round"
    fi
  done
  echo "   round $round done (load average $(load_now))"
done

echo "== markview: keys typed, Ctrl+A Ctrl+C"
action_runs=$([ -n "$full" ] && echo 3 || echo 1)
for ((round = 1; round <= action_runs; round++)); do
  run_once markview type-10M "$data/marked-10M.txt" "$round" -a "type:$keys"
  run_once markview type-1M "$data/noline-1M.txt" "$round" -a "type:$keys"
  # Ctrl+A Delete, Ctrl+Z, Ctrl+Y, and the whole text pasted into the emptied box, each to idle.
  run_once markview wholetext-10M "$data/marked-10M.txt" "$round" -a wholetext
  [ -z "${SKIP_HUGE:-}" ] && run_once markview copy-256M "$huge" "$round" -a copyall
  # Typing at the start of large boxes: each key must cost what it does at the end of a small one.
  run_once markview type-16M "$data/marked-16M.txt" "$round" -a "type:$keys"
  run_once markview type-64M "$data/marked-64M.txt" "$round" -a "type:$keys"
  if [ -z "${SKIP_HUGE:-}" ]; then
    run_once markview type-256M "$huge" "$round" -a "type:$keys"
    run_once markview typeend-256M "$huge" "$round" -a "typeend:$keys"
  fi
done
echo "   done (load average $(load_now))"

declare -A vim_time vim_peak vim_cpu
for peer in $peers; do
  [ "$peer" = gvim ] && continue  # run in the rounds above, in turns with markview
  # A first start in a fresh HOME builds the peer's caches (mousepad: 50 MB more): not timed.
  [ "$peer" = vim ] || run_once "$peer" warm-up "$data/sample.txt" 0
  echo "== $peer on the same files ($([ "$peer" = vim ] && echo "${VIM_RUNS:-5}" || echo "$peer_runs") runs, capped at $peer_cap s)"
  for index in "${!CASES[@]}"; do
    IFS='|' read -r name file _ _ peers_run <<<"${CASES[$index]}"
    [ "$peers_run" = yes ] || { [ "$peers_run" = vim ] && [ "$peer" = vim ]; } || continue
    file=$(path_of "$file")
    if [ "$peer" = vim ]; then
      # The 256 MiB file takes vim seconds a run: three runs in the quick set.
      vim_time[$index]=$(vim_seconds "$file" "$([ "$file" = "$huge" ] && [ -z "$full" ] && echo 3 || echo "${VIM_RUNS:-5}")")
      # its processor time (user + system, mean of the runs), when hyperfine timed it
      [ -n "$hyperfine" ] && [ -s "$work/vim.csv" ] &&
        vim_cpu[$index]=$(awk -F, 'NR == 2 { printf "%.0f\n", ($5 + $6) * 1000 }' "$work/vim.csv") && rm -f "$work/vim.csv"
      vim_peak[$index]=$(vim_peak_kb "$file")
      continue
    fi
    for ((round = 1; round <= peer_runs; round++)); do
      run_once "$peer" "$index" "$file" "$round"
      [ "$(failures "$peer" "$index")" -eq 0 ] || break  # capped once: not again
    done
  done
  echo "   done (load average $(load_now))"
done

# ---------------------------------------------------------------------------------------------
# The view benchmark and the load

view_csv=$work/view.csv
: >"$view_csv"
# view_bench FILE LABEL FILTER: markview_view_bench's medians, as "LABEL name ms" lines in view_csv.
view_bench() {
  local file=$1 label=$2 filter=$3
  echo
  echo "== markview_view_bench on $(basename "$file") (offscreen; $filter)"
  QT_QPA_PLATFORM=offscreen "$build/bench/view/markview_view_bench" --file="$file" \
    --repetitions="$([ -n "$full" ] && echo 5 || echo 3)" --benchmark_filter="$filter" \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/view-one.csv" --benchmark_out_format=csv 2>&1 |
    grep -E '^(Benchmark|BM_.*_(median|min|max) )|ERROR|rror' || true
  # name,iterations,real_time,cpu_time,time_unit,...: the medians, in ms
  awk -F, -v label="$label" '$1 ~ /_median"$/ {
      name = $1; gsub(/"|\/iterations:.*/, "", name); unit = $5; gsub(/"/, "", unit)
      scale = (unit == "ns") ? 1e-6 : (unit == "us") ? 1e-3 : (unit == "s") ? 1e3 : 1
      printf "%s %s %.2f %.2f\n", label, name, $3 * scale, $4 * scale }' "$work/view-one.csv" >>"$view_csv"
}
if [ -z "${SKIP_VIEW:-}" ]; then
  view_bench "$data/marked-10M.txt" 10M '.'
  view_bench "$data/noline-4M.txt" 4M 'Open|CtrlEnd|Type'
  view_bench "$data/noline-1M.txt" 1M 'Open|CtrlEnd|Type'
  echo
  echo "== markview_bench BM_Load (FormCreate, 16 MiB, 3 repetitions)"
  "$build/bench/markview_bench" --benchmark_filter='BM_Load/16777216' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/load.csv" --benchmark_out_format=csv 2>&1 |
    grep -E '^BM_.*median' || true
fi

# ---------------------------------------------------------------------------------------------
# The other benchmark scripts, their figures kept in $figures for the goals' tables: the loader's
# instructions (callgrind), another program reading a copy (bench-clipboard.sh), in --full the
# large edits (bench-big-edits.sh), with WINE=1 the Windows build under wine (bench-windows.sh)

figures=$work/figures
: >"$figures"
# other_script NAME ENVIRONMENT... -- ARGUMENT...: runs scripts/NAME on this build tree, its figures
# kept; a failure is told and leaves its figures out, not the rest of the run.
other_script() {
  local name=$1 environment=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  env BUILD_DIR="$build" BENCH_FIGURES="$figures" "${environment[@]}" bash "$root/scripts/$name" "$@" ||
    echo "   scripts/$name failed: its figures are left out" >&2
}
# figure PREFIX FIELD: FIELD of the first kept line that starts with the words PREFIX, "nan" when none.
figure() { field_of "$(awk -v p="$1 " 'index($0, p) == 1 { print; exit }' "$figures")" "$2"; }

echo
echo "== callgrind: the loader's instructions over FormCreate while BM_Load loads 1 MiB"
instructions_per_byte=$(bench_loader_instructions "$build/bench/markview_bench" "$work")
echo "   $instructions_per_byte a byte"

# The plain copy is read at the goal's size; the box with a colour a character is 16 MiB in the
# quick set (its HTML and RTF take minutes and gigabytes at 256 MiB), 256 MiB in --full.
clip_size=${CLIP_SIZE:-256M}
colour_size=${COLOUR_SIZE:-$([ -n "$full" ] && echo 256M || echo 16M)}
if [ -z "${SKIP_CLIPBOARD:-}" ]; then
  if [ -z "${SKIP_HUGE:-}" ]; then
    echo
    echo "== scripts/bench-clipboard.sh: Ctrl+A, Ctrl+C of $clip_size of marked text, read as text by xclip"
    other_script bench-clipboard.sh FILES=marked FORMATS=UTF8_STRING -- "$clip_size"
  fi
  echo
  echo "== scripts/bench-clipboard.sh: Ctrl+A, Ctrl+C of $colour_size of ABCABC... (a colour a character), read as HTML and RTF"
  other_script bench-clipboard.sh FILES=abc FORMATS="text/html text/rtf" -- "$colour_size"
fi
if [ -n "$full" ] || [ -n "${BIG_EDITS:-}" ]; then
  echo
  echo "== scripts/bench-big-edits.sh"
  other_script bench-big-edits.sh
fi
if [ -n "${WINE:-}" ]; then
  echo
  echo "== scripts/bench-windows.sh: the Linux build and the Windows build under wine"
  other_script bench-windows.sh RUNS="$runs"
fi

# ---------------------------------------------------------------------------------------------
# The load alone, with no window: what the control keeps

declare -A probe
# probe_file FILE: markview_memory_probe's line for FILE (see its header), "failed" when it failed.
probe_file() {
  local folder=$work/probe
  mkdir "$folder"
  ln "$1" "$folder/1.txt" 2>/dev/null || cp "$1" "$folder/1.txt"
  "$memory_probe" "$folder" 2>>"$work/run.log" || echo failed
  rm -rf "$folder"
}
echo
echo "== markview_memory_probe: the load alone, no window"
for file in empty.txt marked-10M.txt "$huge"; do
  [ "$file" = "$huge" ] && [ -n "${SKIP_HUGE:-}" ] && continue
  index=$(index_of "$file")
  probe[$index]=$(probe_file "$(path_of "$file")")
  echo "   $(basename "$file"): ${probe[$index]}"
done
# probe_kb INDEX FIELD: a field of the probe's line for a case, "nan" when not probed.
probe_kb() { field_of "${probe[$1]:-}" "$2"; }

# view_ms LABEL NAME: the median wall ms of a view benchmark, "nan" when not run.
view_ms() { awk -v l="$1" -v n="$2" '$1 == l && $2 == n { print $3; found = 1 } END { if (!found) print "nan" }' "$view_csv"; }
view_cpu_ms() { awk -v l="$1" -v n="$2" '$1 == l && $2 == n { print $4; found = 1 } END { if (!found) print "nan" }' "$view_csv"; }
# load_mbs: "WALL CPU" MB/s of BM_Load's median (16 MiB over its wall and its processor time).
load_mbs() {
  [ -s "$work/load.csv" ] || { echo nan nan; return; }
  awk -F, '$1 ~ /median/ { scale = ($5 ~ /ms/) ? 1e-3 : ($5 ~ /us/) ? 1e-6 : ($5 ~ /ns/) ? 1e-9 : 1
                           printf "%d %d\n", 16777216 / ($3 * scale) / 1e6, 16777216 / ($4 * scale) / 1e6; found = 1 }
       END { if (!found) print "nan nan" }' "$work/load.csv"
}

# ---------------------------------------------------------------------------------------------
# Tables

mib() { awk -v k="$1" 'BEGIN { if (k !~ /^-?[0-9.]+$/) print "-"; else printf "%.1fM", k / 1024 }'; }
size_text() { awk -v b="$1" 'BEGIN { if (b >= 1048576) printf "%.0fM", b / 1048576; else printf "%dB", b }'; }
# cpu_text MS: a processor time, with two decimals under 10 ms.
cpu_text() { awk -v ms="$1" 'BEGIN { if (ms !~ /^[0-9.]+$/) print "-"; else if (ms < 10) printf "%.2f ms\n", ms; else if (ms < 1000) printf "%.0f ms\n", ms; else printf "%.2f s\n", ms / 1000 }'; }
seconds_text() { awk -v ms="$1" 'BEGIN { if (ms !~ /^[0-9.]+$/) print "-"; else if (ms < 1000) printf "%.0f ms", ms; else printf "%.2f s", ms / 1000 }'; }
verdict() {  # verdict VALUE GOAL: met when VALUE < GOAL
  awk -v v="$1" -v g="$2" 'BEGIN { if (g == "") print ""; else if (v !~ /^[0-9.]+$/) print "?";
                                   else print (v + 0 < g + 0) ? "met" : "MISSED" }'
}
# growth_ratio HWM_KB EMPTY_KB BYTES: growth over the file's size.
growth_ratio() { awk -v h="$1" -v e="$2" -v s="$3" 'BEGIN { if (h !~ /^[0-9.]+$/ || e !~ /^[0-9.]+$/ || s < 1048576) print "-"; else printf "%.2f", (h - e) * 1024 / s }'; }

# painted_text WHO INDEX: "median (min-max)" of start -> painted, "> CAP s" when capped, "-" when not run.
painted_text() {
  local median min max count
  read -r median min max count < <(stats "$1" "$2" painted_ms)
  if [ "$count" -eq 0 ]; then
    [ "$(failures "$1" "$2")" -gt 0 ] && echo "> $([ "$1" = markview ] && echo 90 || echo "$peer_cap") s" || echo "-"
  elif [ "$count" -eq 1 ]; then
    seconds_text "$median"
  else
    echo "$(seconds_text "$median") ($(seconds_text "$min")-$(seconds_text "$max"))"
  fi
}
# growth_text WHO INDEX BYTES: "growth (xratio)".
growth_text() {
  local hwm empty
  read -r hwm _ _ _ < <(stats "$1" "$2" hwm_kb)
  read -r empty _ _ _ < <(stats "$1" 0 hwm_kb)
  [ "$hwm" = nan ] && { echo "-"; return; }
  local ratio
  ratio=$(growth_ratio "$hwm" "$empty" "$3")
  echo "$(mib "$(awk -v a="$hwm" -v b="$empty" 'BEGIN { print a - b }')") (x$ratio)"
}

echo
echo "== Start to window painted: medians (min-max); growth = peak memory over the same program on the empty file"
echo "   $(nproc) cores; load average $load_at_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) now;" \
  "markview $runs runs, featherpad/mousepad $peer_runs, vim ${VIM_RUNS:-5} (decoding cp950, no window)"
row='%-36s %5s | %-26s %6s %18s | %-16s %16s | %-16s %16s | %8s %8s\n'
printf "$row" "file" "size" "markview painted" "cpu" "growth" "featherpad" "growth" "mousepad" "growth" "vim" "vim peak"
for index in "${!CASES[@]}"; do
  IFS='|' read -r name file _ <<<"${CASES[$index]}"
  file=$(path_of "$file")
  bytes=$(stat -c %s "$file")
  read -r cpu _ _ _ < <(stats markview "$index" cpu_ms)
  vim_s=${vim_time[$index]:--}
  [[ "$vim_s" =~ ^[0-9.]+$ ]] && vim_s="${vim_s} s"
  printf "$row" "$name" "$(size_text "$bytes")" "$(painted_text markview "$index")" "$(seconds_text "$cpu")" \
    "$(growth_text markview "$index" "$bytes")" "$(painted_text featherpad "$index")" \
    "$(growth_text featherpad "$index" "$bytes")" "$(painted_text mousepad "$index")" \
    "$(growth_text mousepad "$index" "$bytes")" "$vim_s" "$(mib "${vim_peak[$index]:--}")"
done

painted_ms() { stats markview "$1" painted_ms | cut -d' ' -f1; }
cpu_ms() { stats markview "$1" cpu_ms | cut -d' ' -f1; }
peers_of() {  # peers_of INDEX: the peers' start -> painted on that case
  local text="" peer
  for peer in featherpad mousepad; do has_peer "$peer" && text+="$peer $(painted_text "$peer" "$1"); "; done
  has_peer vim && text+="vim $(vim_text "$1")"
  echo "$text"
}
# vim_text INDEX: vim's decode of a case's file, "-" when not run.
vim_text() {
  local seconds=${vim_time[$1]:--}
  [[ "$seconds" =~ ^[0-9.]+$ ]] && seconds_text "$(awk -v s="$seconds" 'BEGIN { print s * 1000 }')" || echo "$seconds"
}
goal_row() {  # goal_row CASE OURS GOAL VERDICT PEERS
  printf '%-47s %-26s %-14s %-7s %s\n' "$1" "$2" "$3" "$4" "$5"
}

i10=$(index_of marked-10M.txt) i100=$(index_of marked-100M.txt) i1=$(index_of noline-1M.txt) i4=$(index_of noline-4M.txt) iabc=$(index_of abc-1M.txt)
ihuge=$(index_of "$huge")
echo
echo "== Goals of the window (medians; window figures on Xvfb, view figures offscreen; load average now $(cut -d' ' -f1-3 /proc/loadavg))"
goal_row "case" "ours" "goal" "" "peers"
for pair in "1 MiB one line|$i1|300" "4 MiB one line|$i4|500" "10 MiB, CR LF lines|$i10|300" "1 MiB of ABCABC...|$iabc|500"; do
  IFS='|' read -r label index goal <<<"$pair"
  value=$(painted_ms "$index")
  goal_row "$label: start to painted" "$(seconds_text "$value") (cpu $(seconds_text "$(cpu_ms "$index")"))" \
    "< $(seconds_text "$goal")" "$(verdict "$value" "$goal")" \
    "$(peers_of "$index")"
done
if [ "$ihuge" != none ]; then
  value=$(painted_ms "$ihuge")
  goal_row "256 MiB: start to painted" "$(seconds_text "$value") (cpu $(seconds_text "$(cpu_ms "$ihuge")"))" "< 4 s" "$(verdict "$value" 4000)" "$(peers_of "$ihuge")"
  read -r select_ms _ _ _ < <(stats markview copy-256M select_ms)
  read -r copy_ms _ _ _ < <(stats markview copy-256M copy_ms)
  read -r copy_cpu _ _ _ < <(stats markview copy-256M copy_cpu_ms)
  both=$(awk -v a="$select_ms" -v b="$copy_ms" 'BEGIN { if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "nan"; else print a + b }')
  # The copy run's peak since its start: the load's (before Ctrl+A, where wait_painted sets it back)
  # or the copy's, whichever is higher.
  read -r hwm_loaded _ _ _ < <(stats markview copy-256M hwm_loaded_kb)
  read -r hwm_copy _ _ _ < <(stats markview copy-256M hwm_kb)
  read -r empty_hwm _ _ _ < <(stats markview 0 hwm_kb)
  ratio=$(growth_ratio "$(awk -v a="$hwm_loaded" -v b="$hwm_copy" 'BEGIN { print (a + 0 > b + 0) ? a : b }')" \
    "$empty_hwm" "$(stat -c %s "$huge")")
  goal_row "256 MiB: Ctrl+A, Ctrl+C (to clipboard owned)" "$(seconds_text "$both") (copy cpu $(seconds_text "$copy_cpu"))" \
    "< 3 s" "$(verdict "$both" 3000)" "Ctrl+A painted $(seconds_text "$select_ms"), Ctrl+C $(seconds_text "$copy_ms")"
  goal_row "256 MiB: peak growth with the copy" "x$ratio" "< x4" "$(verdict "$ratio" 4)" ""
fi
for pair in "10 MiB box|type-10M|10M" "1 MiB line|type-1M|1M"; do
  IFS='|' read -r label index view_label <<<"$pair"
  read -r key_ms _ _ _ < <(stats markview "$index" key_ms)
  read -r key_max _ _ _ < <(stats markview "$index" key_max_ms)
  read -r key_cpu _ _ _ < <(stats markview "$index" key_cpu_ms)
  read -r first_ms _ _ _ < <(stats markview "$index" first_key_ms)
  goal_row "typed key repainted, $label (window)" "$(seconds_text "$key_ms") (cpu $(cpu_text "$key_cpu"))" "< 16 ms" \
    "$(verdict "$key_ms" 16)" "after the first; slowest of them $(seconds_text "$key_max"), the first $(seconds_text "$first_ms")"
  value=$(view_ms "$view_label" BM_TypeAndPaint)
  goal_row "typed key repainted, $label (view bench)" "$(seconds_text "$value") (cpu $(seconds_text "$(view_cpu_ms "$view_label" BM_TypeAndPaint)"))" \
    "< 16 ms" "$(verdict "$value" 16)" ""
done
for pair in "10 MiB|10M|50" "4 MiB one line|4M|100"; do
  IFS='|' read -r label view_label goal <<<"$pair"
  value=$(view_ms "$view_label" BM_CtrlEndAndPaint/fresh)
  goal_row "Ctrl+End and paint, $label (fresh view)" "$(seconds_text "$value")" "< $goal ms" "$(verdict "$value" "$goal")" \
    "open and first paint $(seconds_text "$(view_ms "$view_label" BM_OpenAndPaint)")"
done

# ---------------------------------------------------------------------------------------------
# Memory by part, and the goals of edits, loading and memory

kb_text() {  # kb_text KB BYTES: "MiB (xRATIO)" of a growth against a file's size
  awk -v k="$1" -v b="$2" 'BEGIN { if (k !~ /^-?[0-9.]+$/) { print "-"; exit }
                                   printf "%.1fM", k / 1024; if (b >= 1048576) printf " (x%.2f)", k * 1024 / b; printf "\n" }'
}
minus() { awk -v a="$1" -v b="$2" 'BEGIN { if (a !~ /^-?[0-9.]+$/ || b !~ /^-?[0-9.]+$/) print "nan"; else print a - b }'; }
# memory_parts INDEX: "total control counted loadpeak fonts heap files freed" in kB, each less the
# empty file's (see the header), from the run with the median peak and the probe.
memory_parts() {
  local run empty hwm rss anon font hwm0 rss0 anon0 font0 control heap files
  run=$(median_run markview "$1") empty=$(median_run markview 0)
  hwm=$(field_of "$run" hwm_kb) rss=$(field_of "$run" rss_kb) anon=$(field_of "$run" anon_kb) font=$(field_of "$run" font_kb)
  hwm0=$(field_of "$empty" hwm_kb) rss0=$(field_of "$empty" rss_kb) anon0=$(field_of "$empty" anon_kb)
  font0=$(field_of "$empty" font_kb)
  control=$(minus "$(probe_kb "$1" held_kb)" "$(probe_kb 0 held_kb)")
  heap=$(minus "$(minus "$anon" "$anon0")" "$control")
  files=$(minus "$(minus "$(minus "$rss" "$anon")" "$(minus "$rss0" "$anon0")")" "$(minus "$font" "$font0")")
  echo "$(minus "$hwm" "$hwm0") $control $(probe_kb "$1" counted_kb)" \
    "$(minus "$(probe_kb "$1" peak_kb)" "$(probe_kb "$1" held_kb)") $(minus "$font" "$font0") $heap $files" \
    "$(minus "$(minus "$hwm" "$rss")" "$(minus "$hwm0" "$rss0")")"
}
echo
echo "== Memory growth over the empty file, by part (MiB, x the file's size; markview's run with the median peak)"
echo "   control: what the load keeps in a process with no window (text, runs, breaks; counted: at 3 bytes a run,"
echo "   2 a break); load's peak: what the load used beyond that and freed (the reader's buffer, copies while growing);"
echo "   fonts: resident font files' pages; heap: the rest of RssAnon's growth (glyph caches, layout cache, toolkit);"
echo "   files: other file pages; freed: the peak's part freed again before it was read (VmHWM - VmRSS)"
mrow='%-28s %5s | %-15s | %-15s %-8s | %-14s | %-15s | %-15s | %-15s | %-15s\n'
printf "$mrow" "file" "size" "growth (peak)" "control" "counted" "load's peak" "fonts' pages" "heap (rest)" "files" "freed"
for file in marked-10M.txt "$huge"; do
  index=$(index_of "$file")
  [ "$index" = none ] && continue
  bytes=$(stat -c %s "$(path_of "$file")")
  read -r total control counted loadpeak fonts heap files freed < <(memory_parts "$index")
  IFS='|' read -r name _ <<<"${CASES[$index]}"
  printf "$mrow" "$name" "$(size_text "$bytes")" "$(kb_text "$total" "$bytes")" "$(kb_text "$control" "$bytes")" \
    "$(mib "$counted")" "$(kb_text "$loadpeak" "$bytes")" "$(kb_text "$fonts" "$bytes")" "$(kb_text "$heap" "$bytes")" \
    "$(kb_text "$files" "$bytes")" "$(kb_text "$freed" "$bytes")"
done

vim_growth() {  # vim_growth INDEX BYTES: vim's peak over its own on the empty file
  kb_text "$(minus "${vim_peak[$1]:-nan}" "${vim_peak[0]:-nan}")" "$2"
}
echo
echo "== Goals of edits, loading and memory (medians; load average now $(cut -d' ' -f1-3 /proc/loadavg))"
goal_row "case" "ours" "goal" "" "beside"
value=$(painted_ms "$i10")
vim_ms=$(awk -v s="${vim_time[$i10]:-}" 'BEGIN { if (s ~ /^[0-9.]+$/) print s * 1000; else print "" }')
goal_row "10 MiB marked: start to window painted" "$(seconds_text "$value") (cpu $(seconds_text "$(cpu_ms "$i10")"))" \
  "< vim $(vim_text "$i10")" "$(verdict "$value" "$vim_ms")" \
  "vim decoding cp950 in this run, no window (cpu $(seconds_text "${vim_cpu[$i10]:--}"))"
# Keys at the start of large boxes against the same keys at the end of the largest: processor time
# from each key until the program is idle again, the first key (which may reorganise) apart.
end_index=typeend-256M
read -r end_cpu _ _ _ < <(stats markview "$end_index" key_cpu_ms)
read -r end_first _ _ _ < <(stats markview "$end_index" first_key_cpu_ms)
for pair in "16 MiB|type-16M" "64 MiB|type-64M" "256 MiB|type-256M"; do
  IFS='|' read -r label index <<<"$pair"
  read -r key_cpu _ _ _ < <(stats markview "$index" key_cpu_ms)
  read -r key_ms _ _ _ < <(stats markview "$index" key_ms)
  read -r first_cpu _ _ _ < <(stats markview "$index" first_key_cpu_ms)
  read -r first_ms _ _ _ < <(stats markview "$index" first_key_ms)
  limit=$(awk -v e="$end_cpu" 'BEGIN { if (e ~ /^[0-9.]+$/) print e + 1 }')
  goal_row "key at the start, $label box: each (cpu)" "$(cpu_text "$key_cpu") (wall $(cpu_text "$key_ms"))" \
    "< end + 1 ms" "$(verdict "$key_cpu" "$limit")" "the keys after the first at the end of the 256 MiB box $(cpu_text "$end_cpu")"
  limit=$(awk -v e="$end_first" 'BEGIN { if (e ~ /^[0-9.]+$/) print e + 1 }')
  goal_row "key at the start, $label box: the first (cpu)" "$(cpu_text "$first_cpu") (wall $(cpu_text "$first_ms"))" \
    "< end + 1 ms" "$(verdict "$first_cpu" "$limit")" "the first key at the end $(cpu_text "$end_first")"
done
for pair in "10 MiB marked|marked-10M.txt|1.5" "256 MiB|$huge|1.3"; do
  IFS='|' read -r label file goal <<<"$pair"
  index=$(index_of "$file")
  [ "$index" = none ] && continue
  bytes=$(stat -c %s "$(path_of "$file")")
  read -r total control _ _ fonts _ < <(memory_parts "$index")
  ratio=$(growth_ratio "$(stats markview "$index" hwm_kb | cut -d' ' -f1)" "$(stats markview 0 hwm_kb | cut -d' ' -f1)" "$bytes")
  goal_row "$label: peak memory growth" "x$ratio" "< x$goal" "$(verdict "$ratio" "$goal")" \
    "less the fonts' pages $(kb_text "$(minus "$total" "$fonts")" "$bytes"); control alone $(kb_text "$control" "$bytes"); vim $(vim_growth "$index" "$bytes")"
done
read -r value value_cpu < <(load_mbs)
goal_row "load (FormCreate, 16 MiB, BM_Load)" "$value MB/s (cpu $value_cpu)" ">= 250 MB/s" \
  "$(awk -v v="$value" 'BEGIN { if (v !~ /^[0-9.]+$/) print "?"; else print (v >= 250) ? "met" : "MISSED" }')" ""
# ---------------------------------------------------------------------------------------------
# The goals of loading near the floor, keys, copies and the control's size; of whole-text edits

# judge VALUE OP GOAL: met or MISSED (OP <, <= or >=), "?" when VALUE is not a number.
judge() {
  awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN {
    if (v !~ /^-?[0-9.]+$/ || g !~ /^-?[0-9.]+$/) { print "?"; exit }
    ok = (op == ">=") ? (v + 0 >= g + 0) : (op == "<=") ? (v + 0 <= g + 0) : (v + 0 < g + 0)
    print ok ? "met" : "MISSED" }'
}
# calc EXPRESSION NAME=VALUE...: the expression in awk over the named numbers, "nan" when any is
# not a number or the expression cannot be reckoned (a division by zero).
calc() {
  local expression=$1 arguments=() pair
  shift
  for pair in "$@"; do
    [[ "${pair#*=}" =~ ^-?[0-9.]+(e[-+]?[0-9]+)?$ ]] || { echo nan; return; }
    arguments+=(-v "$pair")
  done
  awk "${arguments[@]}" "BEGIN { printf \"%.3f\\n\", $expression }" 2>/dev/null || echo nan
}
ratio_text() { awk -v r="$1" 'BEGIN { if (r !~ /^-?[0-9.]+$/) print "-"; else printf "%.2fx", r }'; }
mb_text() { awk -v k="$1" 'BEGIN { if (k !~ /^-?[0-9.]+$/) print "-"; else printf "%.0f MB", k * 1024 / 1e6 }'; }
median_of() { stats "$1" "$2" "$3" | cut -d' ' -f1; }
wide_row() { printf '%-56s %-28s %-16s %-7s %s\n' "$@"; }
not_run() { echo "- (${1})"; }

echo
echo "== Goals: loading near the floor, keys, copies, the control's size (medians; processor time"
echo "   and instruction counts where the wall time is the machine's; load average now $(cut -d' ' -f1-3 /proc/loadavg))"
wide_row "what" "ours" "goal" "" "beside"
value=$instructions_per_byte
wide_row "loader, instructions a byte (callgrind, 1 MiB)" "$value" "<= 35" "$(judge "$value" '<=' 35)" ""
read -r load_wall load_cpu < <(load_mbs)
wide_row "BM_Load 16 MiB, over processor time" "$load_cpu MB/s" ">= 250 MB/s" "$(judge "$load_cpu" '>=' 250)" \
  "over wall time $load_wall MB/s"
vim_cpu_10=${vim_cpu[$i10]:-nan}
value=$(cpu_ms "$i10")
wide_row "10 MiB marked, start to painted, cpu" "$(seconds_text "$value") (wall $(seconds_text "$(painted_ms "$i10")"))" \
  "< vim's" "$(judge "$value" '<' "$vim_cpu_10")" \
  "vim's decode in this run: cpu $(seconds_text "$vim_cpu_10") (wall $(vim_text "$i10")); x$(calc 'a / b' a="$value" b="$vim_cpu_10")"
for pair in "10 MiB|$i10" "100 MiB|$i100"; do
  IFS='|' read -r label index <<<"$pair"
  ours=$(painted_ms "$index") theirs=$(median_of gvim "$index" painted_ms)
  ours_cpu=$(cpu_ms "$index") theirs_cpu=$(median_of gvim "$index" cpu_ms)
  ratio=$(calc 'a / b' a="$ours" b="$theirs")
  wide_row "$label marked, start to painted, wall, beside gvim" "$(seconds_text "$ours") ($(ratio_text "$ratio") gvim's)" \
    "<= 0.5x" "$(judge "$ratio" '<=' 0.5)" \
    "gvim $(painted_text gvim "$index"); cpu ours $(seconds_text "$ours_cpu"), gvim's $(seconds_text "$theirs_cpu") ($(ratio_text "$(calc 'a / b' a="$ours_cpu" b="$theirs_cpu")"))"
done
for pair in "10 MiB box|type-10M" "1 MiB one-line box|type-1M"; do
  IFS='|' read -r label index <<<"$pair"
  value=$(median_of markview "$index" key_cpu_ms)
  wide_row "one key typed and repainted, $label, cpu" "$(cpu_text "$value")" "<= 1 ms" "$(judge "$value" '<=' 1)" \
    "wall to repainted $(seconds_text "$(median_of markview "$index" key_ms)"); the first key $(cpu_text "$(median_of markview "$index" first_key_cpu_ms)")"
done
if [ "$ihuge" != none ]; then
  huge_bytes=$(stat -c %s "$huge")
  select_cpu=$(median_of markview copy-256M select_cpu_ms)
  rss_before=$(median_of markview copy-256M rss_before_kb)
  select_growth=$(calc 'h - r' h="$(median_of markview copy-256M select_hwm_kb)" r="$rss_before")
  wide_row "Ctrl+A alone, 256 MiB box, cpu" "$(cpu_text "$select_cpu")" "< 10 ms" "$(judge "$select_cpu" '<' 10)" \
    "wall to the selection painted $(seconds_text "$(median_of markview copy-256M select_ms)")"
  wide_row "Ctrl+A alone, 256 MiB box, peak memory growth" "$(mb_text "$select_growth")" "none (< 1 MB)" \
    "$(judge "$select_growth" '<' 977)" "peak set back at Ctrl+A: $(median_of markview copy-256M peak_reset) (1: yes)"
  both=$(calc 'a + b' a="$(median_of markview copy-256M select_ms)" b="$(median_of markview copy-256M copy_ms)")
  wide_row "Ctrl+A, Ctrl+C of 256 MiB, to the clipboard owned" "$(seconds_text "$both")" "< 0.3 s" "$(judge "$both" '<' 300)" \
    "cpu: Ctrl+A $(cpu_text "$select_cpu"), Ctrl+C $(cpu_text "$(median_of markview copy-256M copy_cpu_ms)")"
  growth=$(calc '(h - r) * 1024 / b' h="$(median_of markview copy-256M copy_hwm_kb)" r="$rss_before" b="$huge_bytes")
  wide_row "Ctrl+A, Ctrl+C of 256 MiB, peak growth / the text" "$(ratio_text "$growth")" "< 0.3x" "$(judge "$growth" '<' 0.3)" \
    "over the resident size before Ctrl+A"
else
  wide_row "Ctrl+A (Ctrl+C) in a 256 MiB box" "$(not_run "SKIP_HUGE")" "" "" ""
fi
prefix="clipboard marked UTF8_STRING"
colour_skipped=$([ -n "${SKIP_CLIPBOARD:-}" ] && echo SKIP_CLIPBOARD || echo "failed, see above")
clipboard_skipped=$([ -n "${SKIP_HUGE:-}" ] && echo SKIP_HUGE || echo "$colour_skipped")
if [ "$(figure "$prefix" read_s)" = nan ]; then
  wide_row "another program reading the 256 MiB copy as text" "$(not_run "$clipboard_skipped")" ">= 200 MB/s" "" ""
else
rate=$(calc 'b / s / 1e6' b="$(figure "$prefix" text_bytes)" s="$(figure "$prefix" read_s)")
wide_row "another program reading the 256 MiB copy as text" "$(awk -v r="$rate" 'BEGIN { if (r ~ /^[0-9.]+$/) printf "%.0f MB/s", r; else print "-" }')" \
  ">= 200 MB/s" "$(judge "$rate" '>=' 200)" \
  "read $(figure "$prefix" read_s) s; our peak over before Ctrl+A $(mb_text "$(calc 'h - r' h="$(figure "$prefix" hwm_read_kb)" r="$(figure "$prefix" rss_before_kb)")")"
fi
for format in text/html text/rtf; do
  prefix="clipboard abc $format"
  chars=$(figure "$prefix" text_bytes)
  if [ "$chars" = nan ]; then
    wide_row "colour a character: ${format#text/}" "$(not_run "$colour_skipped")" "<= 16 bytes" "" ""
    continue
  fi
  if [ "$format" = text/html ]; then
    both=$(calc 'a + b' a="$(figure "$prefix" select_ms)" b="$(figure "$prefix" copy_ms)")
    growth=$(calc '(h - r) * 1024 / b' h="$(figure "$prefix" copy_hwm_kb)" r="$(figure "$prefix" rss_before_kb)" b="$chars")
    wide_row "colour a character, $(size_text "${chars:-0}"): Ctrl+A, Ctrl+C until owned" "$(seconds_text "$both")" "< 0.3 s" \
      "$(judge "$both" '<' 300)" "peak growth $(ratio_text "$growth") the text (goal < 0.3x: $(judge "$growth" '<' 0.3))"
  fi
  per_char=$(calc 'b / c' b="$(figure "$prefix" read_bytes)" c="$chars")
  complete=$(figure "$prefix" complete)
  wide_row "colour a character: ${format#text/}, bytes a character" "$(awk -v r="$per_char" 'BEGIN { if (r ~ /^[0-9.]+$/) printf "%.1f", r; else print "-" }')" \
    "<= 16" "$(judge "$per_char" '<=' 16)" "read in $(figure "$prefix" read_s) s$([ "$complete" = 0 ] && echo ", CUT SHORT")"
done
control=$(calc '(a - b) * 1024 / c' a="$(probe_kb "$i10" held_kb)" b="$(probe_kb 0 held_kb)" c="$(stat -c %s "$data/marked-10M.txt")")
wide_row "the control's bytes a text byte, 10 MiB marked" "$(awk -v r="$control" 'BEGIN { if (r ~ /^[0-9.]+$/) printf "%.2f", r; else print "-" }')" \
  "<= 1.2" "$(judge "$control" '<=' 1.2)" "markview_memory_probe, the load alone"

echo
echo "== Goals: whole-text edits and pastes (medians; each edit to idle, judged on processor time; the wall time"
echo "   beside holds the helper's wait for idle, 100 ms at least)"
wide_row "what" "ours (cpu)" "goal" "" "beside"
for pair in "Ctrl+A Delete|delete" "Ctrl+Z|undo" "Ctrl+Y|redo"; do
  IFS='|' read -r label edit <<<"$pair"
  value=$(median_of markview wholetext-10M "${edit}_cpu_ms")
  wide_row "10 MiB box in the program: $label" "$(cpu_text "$value")" "< 0.1 s" "$(judge "$value" '<' 100)" \
    "wall $(seconds_text "$(median_of markview wholetext-10M "${edit}_ms")")"
done
big() { figure "big-edits $1" "$2"; }
if [ "$(big wholetext delete_cpu_ms)" != nan ]; then
  for pair in "Ctrl+A Delete|delete" "Ctrl+Z|undo"; do
    IFS='|' read -r label edit <<<"$pair"
    value=$(big wholetext "${edit}_cpu_ms")
    wide_row "256 MiB box: $label" "$(cpu_text "$value")" "< 0.5 s" "$(judge "$value" '<' 500)" "wall $(seconds_text "$(big wholetext "${edit}_ms")")"
  done
  growth=$(calc 'g / t' g="$(big wholetext undo_growth_mb)" t="$(big wholetext text_mb)")
  wide_row "256 MiB box: peak growth over both / the text" "$(ratio_text "$growth")" "< 0.2x" "$(judge "$growth" '<' 0.2)" ""
else
  wide_row "256 MiB box: Ctrl+A Delete, Ctrl+Z, growth" "$(not_run "--full")" "< 0.5 s, < 0.2x" "" ""
fi
value=$(median_of markview typeend-256M first_key_cpu_ms)
wide_row "first key at the end of a loaded 256 MiB box" "$(cpu_text "$value")" "< 10 ms" "$(judge "$value" '<' 10)" \
  "wall to repainted $(seconds_text "$(median_of markview typeend-256M first_key_ms)")"
if [ "$(big typerun runundo_cpu_ms)" != nan ]; then
  for step in undo redo; do
    value=$(big typerun "run${step}_max_cpu_ms")
    wide_row "$step of a typed run of $(big typerun run_keys) characters, slowest step" "$(cpu_text "$value")" "< 5 ms" \
      "$(judge "$value" '<' 5)" "median step $(cpu_text "$(big typerun "run${step}_cpu_ms")")"
  done
  value=$(big paste paste_cpu_ms)
  growth=$(calc 'g / p' g="$(big paste paste_growth_mb)" p="$(big paste pasted_mb)")
  wide_row "paste of 100 MiB into the sample's box" "$(cpu_text "$value")" "< 2 s" "$(judge "$value" '<' 2000)" \
    "wall $(seconds_text "$(big paste paste_ms)"); peak growth $(ratio_text "$growth") the pasted (goal < 1.5x: $(judge "$growth" '<' 1.5))"
else
  wide_row "undo/redo of a typed run of 10,000; paste of 100 MiB" "$(not_run "--full")" "< 5 ms; < 2 s" "" ""
fi
value=$(median_of markview wholetext-10M paste_cpu_ms)
wide_row "10 MiB pasted into the emptied box, Linux" "$(cpu_text "$value")" "< 0.5 s" "$(judge "$value" '<' 500)" \
  "wall $(seconds_text "$(median_of markview wholetext-10M paste_ms)")"
value=$(figure "windows wine" paste_cpu_ms)
if [ "$value" != nan ]; then
  wide_row "10 MiB pasted into the emptied box, under wine" "$(cpu_text "$value")" "< 0.5 s" "$(judge "$value" '<' 500)" \
    "wall $(seconds_text "$(figure "windows wine" paste_ms)"); Ctrl+A Delete / Ctrl+Z / Ctrl+Y cpu $(cpu_text "$(figure "windows wine" delete_cpu_ms)") / $(cpu_text "$(figure "windows wine" undo_cpu_ms)") / $(cpu_text "$(figure "windows wine" redo_cpu_ms)")"
else
  wide_row "10 MiB pasted into the emptied box, under wine" "$(not_run "WINE=1")" "< 0.5 s" "" ""
fi

echo
echo "   whole run: $(($(date +%s) - started)) s"
