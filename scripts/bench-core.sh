#!/usr/bin/env bash
# Benchmarks the loading core and times vim on the same input, side by side, in one run.
#
#   scripts/bench-core.sh [extra markview_bench arguments, e.g. --benchmark_filter=BM_Load]
#
# 1. configures a Release tree in build-bench and builds only the two benchmark targets, two jobs
#    (override: BUILD_DIR; extra configure arguments: CMAKE_ARGS="-DVAR=VALUE ..."),
# 2. generates the 16 MiB marked Big5 file (markview_generate, the generator markview_bench uses
#    itself, same seed: the same bytes),
# 3. runs markview_bench (BENCH_REPETITIONS repetitions, 3 by default; medians reported), the
#    loader also on a sparse file of NUL bytes (BM_LoadNul), and counts the loader's instructions
#    a byte with callgrind over FormCreate loading 1 MiB (when valgrind is there; CALLGRIND= leaves
#    it out),
# 4. times vim loading that file and decoding it from code page 950 (hyperfine when present,
#    else a loop timed with date; VIM_RUNS runs, 5 by default; HYPERFINE= forces the loop),
# 5. runs the edit benchmarks once on 16, 64 and 256 MiB (typing at the start and at the end,
#    Ctrl+A, Delete, Ctrl+Z; EDIT_SIZES="16 64" leaves out 256 MiB, whose control takes about
#    1.5 GB with its undo record),
# 6. prints a summary table, the goals beside ours and vim's.
#
# vim runs as  vim -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' FILE : the options go
# in with --cmd because -c commands run only after the file has been read, so that
# `-c 'set fencs=cp950'` would read the file as Latin-1 and decode nothing ("[converted]" shows
# that it does decode). That variant is timed too, as a reference row.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repetitions=${BENCH_REPETITIONS:-3}
vim_runs=${VIM_RUNS:-5}
size=$((16 << 20))

source "$root/scripts/bench-lib.sh"
bench_build "${BUILD_DIR:-$root/build-bench}" "run bench" markview_bench markview_generate
build=$bench_build_dir
work=$(mktemp -d "${TMPDIR:-/tmp}/markview-bench-core.XXXXXX")
trap 'rm -rf "$work"' EXIT
vim=$(bench_vim)
file=$work/marked-16M.txt
"$build/bench/markview_generate" "$size" "$file"

echo
echo "== markview_bench (${repetitions} repetitions, medians)"
"$build/bench/markview_bench" --benchmark_filter='^BM_(TextModeRead|Load|LoadNul|Decode)/' \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/bench.csv" --benchmark_out_format=csv "$@"

# Instructions a byte of the loader's path: callgrind counts only inside FormCreate, while BM_Load
# loads the 1 MiB file once; the count over the file's bytes. "nan" without valgrind.
if [ -n "${CALLGRIND-x}" ] && command -v valgrind >/dev/null; then
  echo
  echo "== callgrind: the loader's instructions over FormCreate loading 1 MiB"
fi
instructions_per_byte=$(bench_loader_instructions "$build/bench/markview_bench" "$work")
[ "$instructions_per_byte" = nan ] || echo "$instructions_per_byte instructions a byte"

edit_sizes=${EDIT_SIZES:-16 64 256}
edit_args=()
for mib in $edit_sizes; do edit_args+=("$((mib << 20))"); done
edit_regex="^BM_(TypeAtStart|TypeAtEnd|DeleteAllUndo)/($(IFS='|'; echo "${edit_args[*]}"))/"
echo
echo "== markview_bench: edits on $edit_sizes MiB (one run each)"
"$build/bench/markview_bench" --benchmark_filter="$edit_regex" \
  --benchmark_out="$work/edits.csv" --benchmark_out_format=csv

echo
echo "== vim on the same file ($(wc -c <"$file") bytes)"
vim_decode=("$vim" -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c 'q!' "$file")
vim_latin1=("$vim" -u NONE -N -es -c 'set fencs=cp950' -c 'q!' "$file")
# Check that the decoding variant really decodes: vim says "[converted]" and leaves fenc=cp950.
"$vim" -u NONE -N -es --cmd 'set enc=utf-8 fencs=cp950' -c "redir! > $work/vim-check" -c 'messages' \
  -c 'echo "fenc=" . &fenc' -c 'redir END' -c 'q!' "$file"
if ! grep -q 'converted' "$work/vim-check" || ! grep -q 'fenc=cp950' "$work/vim-check"; then
  echo "warning: vim did not decode the file from cp950:" >&2
  cat "$work/vim-check" >&2
fi

# Prints "<median seconds> <min seconds>" for the command in the arguments.
hyperfine=${HYPERFINE-$(command -v hyperfine || true)}  # HYPERFINE= forces the loop
time_command() {
  if [ -n "$hyperfine" ]; then
    local quoted
    quoted=$(printf '%q ' "$@")
    "$hyperfine" --style basic --warmup 1 --runs "$vim_runs" --export-csv "$work/hyperfine.csv" "$quoted" >&2
    # command,mean,stddev,median,user,system,min,max
    awk -F, 'NR == 2 { print $4, $7 }' "$work/hyperfine.csv"
  else
    "$@" >/dev/null 2>&1 || true  # warm-up
    local i start end
    : >"$work/times"
    for ((i = 0; i < vim_runs; i++)); do
      start=$(date +%s%N)
      "$@" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      echo "$(((end - start) / 1000))" >>"$work/times"
    done
    sort -n "$work/times" | awk '{ t[NR] = $1 / 1e6 } END { print t[int((NR + 1) / 2)], t[1] }'
  fi
}
seconds() { awk -v t="$1" 'BEGIN { printf "%.3f", t }'; }
read -r vim_median vim_min < <(time_command "${vim_decode[@]}")
read -r vim_latin1_median vim_latin1_min < <(time_command "${vim_latin1[@]}")
vim_median=$(seconds "$vim_median") vim_min=$(seconds "$vim_min")
vim_latin1_median=$(seconds "$vim_latin1_median") vim_latin1_min=$(seconds "$vim_latin1_min")

# The benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,... ; the
# medians are the rows named <benchmark>/real_time_median (with one repetition, the only row is
# <benchmark>/real_time). Prints "<real ms> <cpu ms> <MB/s>", the rate over wall-clock time.
figure() {
  awk -F, -v name="\"$1/real_time_median\"" -v single="\"$1/real_time\"" '
    function keep() {
      scale = ($5 == "\"ns\"") ? 1e-6 : ($5 == "\"us\"") ? 1e-3 : ($5 == "\"s\"") ? 1e3 : 1
      result = sprintf("%.1f %.1f %.0f", $3 * scale, $4 * scale, $6 / 1e6)
    }
    $1 == name { keep(); median = 1 }
    $1 == single && !median { keep() }
    END { print (result == "" ? "nan nan nan" : result) }' "$work/bench.csv"
}
read -r read_ms read_cpu read_mbs < <(figure "BM_TextModeRead/$size")
read -r load_ms load_cpu load_mbs < <(figure "BM_Load/$size")
read -r decode_ms decode_cpu decode_mbs < <(figure "BM_Decode/$size")
read -r nul_ms nul_cpu _ < <(figure "BM_LoadNul/$size")
# MB/s of the file's bytes over a figure's processor time (ms).
cpu_rate() { awk -v ms="$1" -v bytes="$size" 'BEGIN { if (ms !~ /^[0-9.]+$/ || ms == 0) print "nan"; else printf "%.0f", bytes / ms / 1e3 }'; }
load_cpu_mbs=$(cpu_rate "$load_cpu")
nul_cpu_mbs=$(cpu_rate "$nul_cpu")
# 2^31 NUL bytes (the position counter's bound) at BM_LoadNul's processor rate, in seconds.
nul_2g_s=$(awk -v r="$nul_cpu_mbs" 'BEGIN { if (r !~ /^[0-9.]+$/ || r == 0) print "nan"; else printf "%.1f", 2147.483648 / r }')
# The sum of two millisecond figures in seconds; nan when either is missing.
sum_seconds() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/) print "nan"; else printf "%.3f\n", (a + b) / 1000 }'
}
total_s=$(sum_seconds "$load_ms" "$decode_ms")
total_cpu_s=$(sum_seconds "$load_cpu" "$decode_cpu")

verdict() {  # verdict <value> <op> <goal>
  awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN {
    if (v !~ /^[0-9.]+$/) { print "?"; exit }
    ok = (op == ">=") ? (v + 0 >= g + 0) : (op == "<=") ? (v + 0 <= g + 0) : (v + 0 < g + 0)
    print ok ? "met" : "MISSED" }'
}

echo
echo "== Summary: 16 MiB of marked Big5 text, ~60-byte CR LF lines (medians; MB = 10^6 bytes, where"
echo "   the benchmark's own M/s above are MiB/s)"
echo "   $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg): wall well above cpu means other"
echo "   processes took the processor; the goals are judged on wall time"
row='%-42s %11s %11s %11s  %-13s %s\n'
printf "$row" "measure" "wall" "cpu" "rate (wall)" "goal" ""
printf "$row" "ours: read (BM_TextModeRead)" "$read_ms ms" "$read_cpu ms" "$read_mbs MB/s" ">= 1000 MB/s" \
  "$(verdict "$read_mbs" '>=' 1000)"
printf "$row" "ours: load (BM_Load: FormCreate)" "$load_ms ms" "$load_cpu ms" "$load_mbs MB/s" ">= 250 MB/s" \
  "$(verdict "$load_mbs" '>=' 250)"
printf "$row" "ours: load, over processor time" "" "" "$load_cpu_mbs MB/s" ">= 250 MB/s" \
  "$(verdict "$load_cpu_mbs" '>=' 250)"
printf "$row" "ours: loader, instructions a byte (callgrind)" "" "" "$instructions_per_byte" "<= 35" \
  "$(verdict "$instructions_per_byte" '<=' 35)"
printf "$row" "ours: NUL bytes (BM_LoadNul), over cpu" "$nul_ms ms" "$nul_cpu ms" "$nul_cpu_mbs MB/s" \
  ">= text's" "$(verdict "$nul_cpu_mbs" '>=' "$load_cpu_mbs")"
printf "$row" "  2^31 NUL bytes at that rate" "" "$nul_2g_s s" "" "< 10 s" "$(verdict "$nul_2g_s" '<' 10)"
printf "$row" "ours: decode (BM_Decode: cp950)" "$decode_ms ms" "$decode_cpu ms" "$decode_mbs MB/s" "" ""
printf "$row" "ours: load + decode" "$total_s s" "$total_cpu_s s" "" "< 0.3 s" "$(verdict "$total_s" '<' 0.3)"
printf "$row" "vim: load + decode cp950 (--cmd fencs)" "$vim_median s" "" "" "" "(fastest run $vim_min s)"
printf "$row" "vim: as briefed (-c fencs: no decode)" "$vim_latin1_median s" "" "" "" "(fastest run $vim_latin1_min s)"

# The edits' figures from their CSV: the per-key times (cpu_time, per iteration) and the steps'
# times the label carries (key=value pairs). Prints "<real> <cpu> <label>" of the first row whose
# name starts with the given prefix.
edit_row() {
  awk -F, -v prefix="\"$1/" 'index($0, prefix) == 1 {
    match($0, /"[^"]*=[^"]*"/); label = substr($0, RSTART + 1, RLENGTH - 2)
    print $3, $4, label; exit }' "$work/edits.csv"
}
label_value() {  # label_value <label> <key>
  tr ' ' '\n' <<<"$1" | awk -F= -v key="$2" '$1 == key { print $2 }'
}

echo
echo "== Edits (processor time of this process; wall time in brackets where it differs much, as"
echo "   other processes took the processor)"
edit_row_format='%-44s %22s %22s %22s  %-12s %s\n'
header=("measure")
for mib in $edit_sizes; do header+=("$mib MiB"); done
printf "$edit_row_format" "${header[@]}" "goal" ""
print_edit() {  # print_edit <title> <goal> <goal op> <goal value> <function printing "cpu wall" for a size>
  local title=$1 goal=$2 op=$3 limit=$4 fn=$5 cells=() last_cpu=nan mib cpu wall
  for mib in $edit_sizes; do
    read -r cpu wall < <("$fn" "$((mib << 20))")
    cells+=("$cpu ($wall)")
    last_cpu=$cpu
  done
  local judged=""
  [ -n "$goal" ] && judged=$(verdict "$last_cpu" "$op" "$limit")
  printf "$edit_row_format" "$title" "${cells[@]}" "$goal" "$judged"
}
key_at_start() { read -r real cpu _ < <(edit_row "BM_TypeAtStart/$1"); echo "$cpu ${real}"; }
key_at_end() { read -r real cpu _ < <(edit_row "BM_TypeAtEnd/$1"); echo "$cpu ${real}"; }
first_key() {
  local real cpu label
  read -r real cpu label < <(edit_row "BM_TypeAtStart/$1")
  echo "$(label_value "$label" first_key_cpu_ms) $(label_value "$label" first_key_ms)"
}
delete_all() {
  local real cpu label
  read -r real cpu label < <(edit_row "BM_DeleteAllUndo/$1")
  echo "$(label_value "$label" delete_cpu_ms) $(label_value "$label" delete_ms)"
}
undo_all() {
  local real cpu label
  read -r real cpu label < <(edit_row "BM_DeleteAllUndo/$1")
  echo "$(label_value "$label" undo_cpu_ms) $(label_value "$label" undo_ms)"
}
print_edit "key at the start, us (mean of 50, first incl.)" "< 1000 us" '<' 1000 key_at_start
print_edit "  of which the first key, ms" "" '' '' first_key
print_edit "key at the end, us (mean of 50)" "< 1000 us" '<' 1000 key_at_end
print_edit "Ctrl+A, Delete, ms" "< 300 ms" '<' 300 delete_all
print_edit "then Ctrl+Z, ms" "< 300 ms" '<' 300 undo_all
echo "   (the control alone, through its EditSelection and Undo, as a view calls them; vim: not timed"
echo "   here, as vim -es gives no per-key time apart from its load)"
