#!/usr/bin/env bash
# Sweeps address-space limits over the real program loading a large file, and prints what each run did.
#
#   scripts/memory-limits.sh [MIB:FROM:TO:STEP ...]     limits in MB (10^6 bytes)
#
# Default sweep: the 256 MiB file from 200 to 1000 MB every 50 MB, the 64 MiB file from 150 to
# 400 MB every 25 MB. Each run starts build/markview under `prlimit --as` on an Xvfb of its own, in
# a folder holding a generated marked file, and follows it as a user would: an error box is closed
# (WM_DELETE_WINDOW), then the window is awaited, left to paint, and closed the same way. One line
# a run: what was seen (box, window), how the process ended (exit status, signal, or "hang" with
# where it stopped) and the seconds it took. A run is good ("ok") when it ended with status 0
# after showing the window, with or without the error box first. MARKVIEW=path sweeps another
# build; WM_DELETE=path the helper that closes windows (default build/tests/display/wm_delete).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
markview=$(realpath "${MARKVIEW:-$root/build/markview}")
wm_delete=$(realpath "${WM_DELETE:-$root/build/tests/display/wm_delete}")
[ -x "$markview" ] || { echo "no program at $markview (bash scripts/build.sh)" >&2; exit 2; }
[ -x "$wm_delete" ] || { echo "no wm_delete at $wm_delete (bash scripts/build.sh wm_delete)" >&2; exit 2; }

sweeps=("$@")
[ ${#sweeps[@]} -gt 0 ] || sweeps=("256:200:1000:50" "64:150:400:25")

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-memory-limits.XXXXXX")
xvfb_pid=""
program_pid=""
cleanup() {
  [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY WAYLAND_DISPLAY
source "$root/scripts/bench-display.sh"
start_display "$work"

# file_of MIB PATH: MIB MiB of lines with the three markers, CR LF at their ends (as the display
# test's fixtures).
file_of() {
  awk -v bytes=$(( $1 << 20 )) 'BEGIN {
    line = "text A blue B red C green 0123456789 abcdefghijklmnopqrstuvwxyz\r"
    for (written = 0; written < bytes; written += length(line) + 1) print line
  }' >"$2"
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
alive() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
now() { date +%s%N; }

# wait_for SECONDS NAME: sets found to the first visible window named exactly NAME; returns 1 when
# the program ended first or the time ran out.
wait_for() {
  local deadline=$(( $(now) + $1 * 1000000000 ))
  found=""
  while [ "$(now)" -lt "$deadline" ]; do
    found=$(visible "^$2\$")
    [ -z "$found" ] || return 0
    alive "$program_pid" || return 1
    sleep 0.1
  done
  return 1
}

# ended SECONDS: waits for the program to end, sets how to "exit N" or "signal N"; 1 on a hang.
ended() {
  local deadline=$(( $(now) + $1 * 1000000000 )) status=0
  while alive "$program_pid"; do
    [ "$(now)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  wait "$program_pid" || status=$?
  program_pid=""
  if [ "$status" -gt 128 ]; then how="signal $(( status - 128 ))"; else how="exit $status"; fi
}

# run_case MIB LIMIT_MB: one run; prints its line.
run_case() {
  local mib=$1 limit=$2 seen="" verdict started
  local folder=$work/run
  rm -rf "$folder"; mkdir "$folder"
  ln "$work/$mib.txt" "$folder/1.txt"
  started=$(now)
  (cd "$folder" && exec prlimit "--as=$(( limit * 1000000 ))" "$markview") >"$work/run.log" 2>&1 &
  program_pid=$!
  how=""
  # Whichever comes first: the error box (named after the program), the window, or the end.
  local deadline=$(( $(now) + 120 * 1000000000 )) box="" window=""
  while [ "$(now)" -lt "$deadline" ] && alive "$program_pid"; do
    box=$(visible '^markview$'); window=$(visible '^Form1$')
    [ -z "$box$window" ] || break
    sleep 0.1
  done
  if [ -n "$box" ]; then
    seen="box"
    sleep 1  # the box is mapped once before Qt sizes and shows it for good
    box=$(visible '^markview$')
    [ -z "$box" ] || "$wm_delete" "$box" >/dev/null 2>&1 || true
    if wait_for 30 Form1; then window=$found; fi
  fi
  if [ -n "$window" ]; then
    seen="${seen:+$seen, }window"
    sleep 2  # its first paint
    window=$(visible '^Form1$')
    [ -z "$window" ] || "$wm_delete" "$window" >/dev/null 2>&1 || true
  fi
  if ! ended 20; then
    how="hang ($( [ -n "$window" ] && echo "after the window's close" || { [ -n "$box" ] && echo "after the box" || echo "before any window"; } ))"
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
  fi
  verdict=FAIL
  [ "$how" = "exit 0" ] && [[ "$seen" == *window ]] && verdict=ok
  printf '%8s %9s  %-14s %-32s %6.1f  %s\n' "${mib} MiB" "$limit MB" "${seen:-nothing}" "$how" \
    "$(awk -v ns=$(( $(now) - started )) 'BEGIN { print ns / 1e9 }')" "$verdict"
  if [ "$verdict" = FAIL ] && [ -s "$work/run.log" ]; then
    grep -v XDG_RUNTIME_DIR "$work/run.log" | head -n 4 | sed 's/^/                    | /' || true
  fi
}

echo "== $markview; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %9s  %-14s %-32s %6s  %s\n' "file" "limit" "seen" "ended" "s" "verdict"
for sweep in "${sweeps[@]}"; do
  IFS=: read -r mib from to step <<<"$sweep"
  [ -s "$work/$mib.txt" ] || file_of "$mib" "$work/$mib.txt"
  for ((limit = from; limit <= to; limit += step)); do
    run_case "$mib" "$limit"
  done
done
