#!/usr/bin/env bash
# Times another program reading a huge copy from markview's clipboard, with the peak memory it costs markview, per format.
#
#   scripts/bench-clipboard.sh [SIZE]     SIZE of each box's file (default 256M)
#
# 1. builds markview, markview_generate and wait_painted in BUILD_DIR (default build-bench-window),
# 2. makes two files of SIZE: marked Big5 text in ~60-byte CR LF lines (markview_generate), and
#    ABCABC... (every character a marker: a colour per character); both deleted at the end,
# 3. on an Xvfb of its own, for each file (FILES, default "marked abc") and each format (FORMATS,
#    default "UTF8_STRING text/html text/rtf"): starts markview in a fresh folder holding the file as 1.txt, makes the copy with
#    wait_painted's copyall (Ctrl+A, Ctrl+C: it reports the time until the clipboard is owned),
#    then reads the clipboard as that format with xclip into a file and prints, per read: the
#    wall time of the read, the bytes read and their rate, markview's processor time during the
#    read, markview's resident size before Ctrl+A and its peak from Ctrl+A on, after the copy and
#    after the read (wait_painted sets the peak back at Ctrl+A), and xclip's own peak resident size. Each format is read from a fresh start of markview, so that
#    one read's peak does not hide another's. An HTML or RTF read that does not end with the
#    document's closing is reported as cut short.
#
# BENCH_FIGURES=FILE appends one line per read to FILE for another script to read:
#   clipboard FILE FORMAT key=value... (wait_painted's copyall fields, then read_s, read_bytes,
#   text_bytes, read_cpu_ms, hwm_read_kb, complete=0|1)
#
# The rate that counts is the bytes of text a second, against the goal of 200 MB/s; the read's
# time holds markview making the format and the X server's transfer in pieces (INCR) to xclip.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size=${1:-256M}
formats=${FORMATS:-UTF8_STRING text/html text/rtf}
files=${FILES:-marked abc}

source "$root/scripts/bench-lib.sh"
bench_build "${BUILD_DIR:-$root/build-bench-window}" "run bench" markview markview_generate wait_painted
markview=${MARKVIEW:-$bench_build_dir/markview}  # another build of it to compare with
wait_painted=$bench_build_dir/bench/window/wait_painted
bench_session bench-clipboard --display
work=$bench_work
program_pid=""
stop_program() { [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null; }
bench_at_exit stop_program

echo "== making the $size files"
"$bench_generate" "$size" "$work/marked.txt"
if [[ " $files " == *" abc "* ]]; then
  awk -v n="$(stat -c %s "$work/marked.txt")" 'BEGIN { s = "ABC"; while (length(s) < 1048576) s = s s; s = substr(s, 1, 1048575); for (i = 0; i + 1048575 <= n; i += 1048575) printf "%s", s }' \
    >"$work/abc.txt"
fi

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
status_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$2/status"; }
cpu_ms() { awk '{ printf "%.0f", ($14 + $15) * 1000 / '"$(getconf CLK_TCK)"' }' "/proc/$1/stat"; }

printf '%-12s %-12s %9s %9s %12s %9s %10s %10s %10s %10s %10s\n' file format copy_ms read_s bytes MB/s cpu_ms before_MB hwm_copy_MB hwm_read_MB xclip_MB
for file in $files; do
  text_bytes=$(stat -c %s "$work/$file.txt")
  for format in $formats; do
    run=$(mktemp -d "$work/run.XXXXXX")
    ln "$work/$file.txt" "$run/1.txt"
    line=$(bench_quiet_env "$wait_painted" -k -t 600 -a copyall -C "$run" -- "$markview") || { echo "$file $format: no copy" >&2; continue; }
    program_pid=$(field pid "$line")
    copy_ms=$(field copy_ms "$line")
    hwm_copy=$(status_kb VmHWM "$program_pid")
    cpu_before=$(cpu_ms "$program_pid")
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$run/xclip.time" xclip -selection clipboard -o -t "$format" >"$run/out" 2>"$run/xclip.err" ||
      echo "$file $format: xclip failed: $(cat "$run/xclip.err")" >&2
    end=$(date +%s.%N)
    read_bytes=$(stat -c %s "$run/out")
    # A document read whole ends with its closing; one cut short on the way is not a result.
    case $format in
      text/html) closing='</html>' ;;
      text/rtf) closing='}' ;;
      *) closing='' ;;
    esac
    complete=1
    if [ -n "$closing" ] && [ "$(tail -c "${#closing}" "$run/out")" != "$closing" ]; then
      echo "$file $format: the $read_bytes bytes read do not end with $closing: cut short" >&2
      complete=0
    fi
    cpu=$(($(cpu_ms "$program_pid") - cpu_before))
    hwm_read=$(status_kb VmHWM "$program_pid")
    kill "$program_pid" 2>/dev/null || true
    while kill -0 "$program_pid" 2>/dev/null; do sleep 0.1; done
    program_pid=""
    # Every count printed with %.0f: mawk's %d stops at 2^31 - 1 (2147483647), which the HTML of a
    # 256 MiB box with a colour per character passes (2.68 GB, read whole).
    awk -v f="$file" -v t="$format" -v c="$copy_ms" -v s="$start" -v e="$end" -v b="$read_bytes" -v tb="$text_bytes" \
        -v cpu="$cpu" -v h0="$(field rss_before_kb "$line")" -v h1="$hwm_copy" -v h2="$hwm_read" \
        -v x="$(tail -n1 "$run/xclip.time")" 'BEGIN {
      d = e - s
      printf "%-12s %-12s %9.0f %9.2f %12.0f %9.0f %10.0f %10.0f %10.0f %10.0f %10.0f  (%.1f bytes a text byte)\n",
             f, t, c, d, b, b / d / 1e6, cpu, h0 / 1024, h1 / 1024, h2 / 1024, x / 1024, b / tb }'
    if [ -n "${BENCH_FIGURES:-}" ]; then
      echo "clipboard $file $format ${line% status=*} read_s=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')" \
        "read_bytes=$read_bytes text_bytes=$text_bytes read_cpu_ms=$cpu hwm_read_kb=$hwm_read complete=$complete" >>"$BENCH_FIGURES"
    fi
    rm -rf "$run"
  done
done
