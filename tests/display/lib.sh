# lib.sh: shared bash helpers for the display tests (private Xvfb, running markview, reading its pixels).
#
# Source it from a test script; it turns on `set -euo pipefail`. Inputs from the environment:
#   MARKVIEW   path of the program under test (required)
#   WM_DELETE  path of the wm_delete helper built beside these scripts (required by close_window)
# Every helper that checks something prints "expected"/"actual" and exits the script with status 1
# on a mismatch, so a test script is a flat list of steps. On failure the work folder (fixtures,
# screenshots, the program's output) is kept and its path printed; on success it is removed.

set -euo pipefail

DISPLAY_TEST_NAME=$(basename "${0%.sh}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/markview-display-$DISPLAY_TEST_NAME.XXXXXX")
XVFB_PID=""
MARKVIEW_PID=""
MARKVIEW_DIR=""
MARKVIEW_WIN=""
MARKVIEW_SHOWN_AT=0
# Settings a test may change before start_markview; the defaults run the program as the test's own
# user, with stdout and stderr both in DIR.log, and wait 15 s for its window.
#   MARKVIEW_LAUNCH       command prefix that execs its arguments in the same process (env, prlimit,
#                         setpriv), so that MARKVIEW_PID stays the program's own pid
#   MARKVIEW_STDOUT       file for the program's stdout; DIR.log then holds only its stderr
#   MARKVIEW_MAP_SECONDS  how long start_markview waits for the window to be mapped
MARKVIEW_LAUNCH=()
MARKVIEW_STDOUT=""
MARKVIEW_MAP_SECONDS=15
# Background helpers of a test (a FIFO's writer, ...), ended by cleanup; see track_helper.
HELPER_PIDS=()
# shellcheck disable=SC2034  # read by the test scripts after wait_exit
MARKVIEW_STATUS=""

# The program must come up on the X display we start, with no scaling other than what Xft.dpi asks
# for: a developer's or CI's environment may carry settings meant for other test suites.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY WAYLAND_DISPLAY

# ---------------------------------------------------------------------------------------------
# Reporting

# now_ns: nanoseconds on the machine's boot clock, which only runs forward. Deadlines and stamps
# use it rather than the wall clock, which a time service may step by seconds in the middle of a
# test (a fresh machine setting its clock), passing every deadline at once.
now_ns() {
  local up
  read -r up _ </proc/uptime
  echo $(( 10#${up/./} * 10000000 ))
}

DISPLAY_TEST_START=$(now_ns)

# log MESSAGE...: one line on stderr, stamped with the seconds since the script started.
log() {
  local ms=$(( ( $(now_ns) - DISPLAY_TEST_START ) / 1000000 ))
  printf '[%s %d.%03ds] %s\n' "$DISPLAY_TEST_NAME" $(( ms / 1000 )) $(( ms % 1000 )) "$*" >&2
}

# fail MESSAGE...: reports and ends the script with status 1 (the EXIT trap cleans up).
fail() {
  log "FAIL: $*"
  exit 1
}

# assert_eq WHAT EXPECTED ACTUAL: exact string equality.
assert_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1: expected '$2', actual '$3'"
  fi
  log "ok: $1 = '$3'"
}

# assert_near WHAT EXPECTED ACTUAL TOLERANCE: integers, |actual - expected| <= tolerance.
assert_near() {
  local what=$1 expected=$2 actual=$3 tolerance=$4
  local diff=$(( actual - expected ))
  if [ "${diff#-}" -gt "$tolerance" ]; then
    fail "$what: expected $expected (±$tolerance), actual $actual"
  fi
  log "ok: $what = $actual (expected $expected ±$tolerance)"
}

# assert_near_pct WHAT EXPECTED ACTUAL PERCENT: integers, |actual - expected| <= percent% of expected.
assert_near_pct() {
  local what=$1 expected=$2 actual=$3 percent=$4
  local diff=$(( actual - expected ))
  if [ $(( ${diff#-} * 100 )) -gt $(( expected * percent )) ]; then
    fail "$what: expected $expected (±$percent%), actual $actual"
  fi
  log "ok: $what = $actual (expected $expected ±$percent%)"
}

# ---------------------------------------------------------------------------------------------
# Waiting

# deadline_after SECONDS: the clock reading (ns) SECONDS from now; SECONDS may have a fraction.
deadline_after() {
  awk -v now="$(now_ns)" -v s="$1" 'BEGIN { printf "%.0f\n", now + s * 1e9 }'
}

past() { [ "$(now_ns)" -ge "$1" ]; }

# wait_until SECONDS COMMAND...: reruns COMMAND every 0.1 s until it succeeds; fails after SECONDS.
wait_until() {
  local seconds=$1; shift
  local deadline
  deadline=$(deadline_after "$seconds")
  until "$@"; do
    if past "$deadline"; then
      return 1
    fi
    sleep 0.1
  done
}

# stable_output SECONDS COMMAND...: reruns COMMAND (which should take a fresh screenshot and print
# what it reads) until it succeeds with the same output twice in a row, then prints that output.
# This waits out a window that is mapped but not yet (fully) painted. Returns 1 after SECONDS,
# printing the last output, so the caller can report what it saw.
stable_output() {
  local seconds=$1; shift
  local deadline previous="" current="" had_previous=0
  deadline=$(deadline_after "$seconds")
  while :; do
    if current=$("$@" 2>&1); then
      if [ "$had_previous" = 1 ] && [ "$current" = "$previous" ]; then
        printf '%s\n' "$current"
        return 0
      fi
      had_previous=1
    else
      had_previous=0
    fi
    previous=$current
    if past "$deadline"; then
      printf '%s\n' "$current"
      return 1
    fi
    sleep 0.1
  done
}

# ---------------------------------------------------------------------------------------------
# The X server

require_tools() {
  local missing=() tool
  for tool in Xvfb xdpyinfo xrdb xdotool xwininfo xprop import convert od awk; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || fail "missing tools: ${missing[*]} (scripts/install-deps.sh installs them)"
  [ -n "${MARKVIEW:-}" ] || fail "MARKVIEW is not set (path of the program under test)"
  [ -x "$MARKVIEW" ] || fail "MARKVIEW=$MARKVIEW is not an executable file"
  case $MARKVIEW in /*) ;; *) MARKVIEW=$PWD/$MARKVIEW ;; esac
}

display_answers() { xdpyinfo >/dev/null 2>&1; }

# start_display: starts Xvfb (SCREEN_SIZE, 1280x1024 unless the test sets it; 24 bits; -noreset)
# on a display number the server picks itself, exports DISPLAY and waits until it answers. No
# Xft.dpi is set, so programs run at 96 dpi.
SCREEN_SIZE=1280x1024
start_display() {
  require_tools
  local fd_file=$WORK/xvfb.displayfd number
  : >"$fd_file"
  # -displayfd lets the server take the first free number itself: no race between parallel tests.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${SCREEN_SIZE}x24" 3>"$fd_file" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 10 grep -q '^[0-9][0-9]*$' "$fd_file" ||
    fail "Xvfb did not report a display number; log: $(cat "$WORK/xvfb.log")"
  number=$(head -n1 "$fd_file")
  export DISPLAY=:$number
  wait_until 10 display_answers || fail "Xvfb on $DISPLAY does not answer xdpyinfo"
  log "Xvfb running on $DISPLAY"
}

# start_display_at_dpi DPI: start_display, then merges Xft.dpi into the resource database, so
# that programs started afterwards scale by DPI/96, as on a desktop set to that DPI.
start_display_at_dpi() {
  local dpi=$1
  start_display
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  assert_eq "Xft.dpi in the resource database" "$dpi" \
    "$(xrdb -query | awk -F':[ \t]*' '$1 == "Xft.dpi" { print $2 }')"
}

# ---------------------------------------------------------------------------------------------
# Fixtures and the program

# fixture_dir NAME [BYTES]: makes $WORK/NAME and prints its path. With BYTES, writes 1.txt there
# as `printf "$BYTES"`, so escapes such as \r\n or \xA4 give exact bytes (write % as %%).
# Without BYTES there is no 1.txt at all; with BYTES='' it is an empty file.
fixture_dir() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  if [ $# -ge 2 ]; then
    # shellcheck disable=SC2059  # the fixture is a printf format on purpose
    printf "$2" >"$dir/1.txt"
  fi
  printf '%s\n' "$dir"
}

markview_running() { [ -n "$MARKVIEW_PID" ] && process_alive "$MARKVIEW_PID"; }
markview_gone() { ! markview_running; }

# process_alive PID: true while PID runs; a zombie (exited, not yet reaped) counts as gone.
process_alive() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# form1_windows: ids of the viewable windows named exactly "Form1", one a line.
form1_windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null || true; }

# start_markview DIR [ARGUMENT...]: starts the program in DIR as a user would (cd DIR && program
# ARGUMENT...), in the background, and waits until exactly one window named "Form1" is mapped.
# Sets MARKVIEW_PID, MARKVIEW_DIR and MARKVIEW_WIN. Fails early if the program exits first.
# MARKVIEW_LAUNCH, MARKVIEW_STDOUT and MARKVIEW_MAP_SECONDS (above) change how it is started.
start_markview() {
  MARKVIEW_DIR=$1
  shift
  # The output goes beside the folder, not into it: the program sees only its fixture.
  if [ -n "$MARKVIEW_STDOUT" ]; then
    (cd "$MARKVIEW_DIR" && exec "${MARKVIEW_LAUNCH[@]}" "$MARKVIEW" "$@") \
      >"$MARKVIEW_STDOUT" 2>"$MARKVIEW_DIR.log" &
  else
    (cd "$MARKVIEW_DIR" && exec "${MARKVIEW_LAUNCH[@]}" "$MARKVIEW" "$@") >"$MARKVIEW_DIR.log" 2>&1 &
  fi
  MARKVIEW_PID=$!
  local deadline windows=""
  deadline=$(deadline_after "$MARKVIEW_MAP_SECONDS")
  while :; do
    windows=$(form1_windows)
    [ -n "$windows" ] && break
    if ! markview_running; then
      local status=0
      wait "$MARKVIEW_PID" || status=$?
      MARKVIEW_PID=""
      fail "markview exited with status $status before showing its window; output: $(cat "$MARKVIEW_DIR.log")"
    fi
    past "$deadline" && fail "no window named Form1 was mapped within $MARKVIEW_MAP_SECONDS s; top-level windows: $(visible_windows_described)"
    sleep 0.1
  done
  assert_eq "number of visible windows named Form1" 1 "$(printf '%s\n' "$windows" | wc -l)"
  MARKVIEW_WIN=$windows
  MARKVIEW_SHOWN_AT=$(now_ns)
  log "markview pid $MARKVIEW_PID shows window $MARKVIEW_WIN"
}

# window_geometry WIN: prints "X Y WIDTH HEIGHT", X and Y absolute on the screen.
window_geometry() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 }
    /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/             { w = $2 + 0 }
    /^ *Height/            { h = $2 + 0 }
    END { if (w == 0) exit 1; print x, y, w, h }'
}

# client_geometry WIN: like window_geometry, for the window's client area: the whole X window,
# unless the program draws its own frame in it (as wine does without a window manager); then
# MARKVIEW_CLIENT_OFFSET="X Y" says where the client area starts, and its right and bottom
# borders are X wide.
client_geometry() {
  local x y w h cx cy
  read -r x y w h < <(window_geometry "$1") || return 1
  read -r cx cy <<<"${MARKVIEW_CLIENT_OFFSET:-0 0}"
  printf '%d %d %d %d\n' $(( x + cx )) $(( y + cy )) $(( w - 2 * cx )) $(( h - cy - cx ))
}

# window_name WIN PROPERTY: the string value of WM_NAME or _NET_WM_NAME, empty when unset.
window_name() {
  xprop -id "$1" "$2" | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# visible_windows: ids of all viewable top-level windows, one a line. On a private display every
# one of them belongs to the program under test (Qt also makes unmapped helper windows; those are
# left out), which is more robust than _NET_WM_PID, which a program need not set.
visible_windows() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    if grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$id" 2>/dev/null)"; then
      printf '%d\n' "$id"
    fi
  done
}

visible_windows_described() {
  local id out=""
  for id in $(visible_windows); do
    out+=$(printf '0x%x "%s" %s; ' "$id" "$(window_name "$id" WM_NAME)" "$(window_geometry "$id" | tr ' ' ,)")
  done
  printf '%s\n' "${out:-none}"
}

# other_windows MAIN: viewable top-level windows other than MAIN (dialogs, message boxes, popups).
other_windows() {
  visible_windows | grep -vx "$(printf '%d' "$1")" || true
}

# expect_no_dialog MAIN [SECONDS]: checks that no other window is shown until SECONDS (default
# 1.5) after MAIN was mapped, looking at least once. A dialog may come up a moment after the main
# window, so one look right after mapping is not enough; counting from the mapping lets a test
# check other things first without making the watch longer.
expect_no_dialog() {
  local main=$1 seconds=${2:-1.5}
  local deadline others
  deadline=$(awk -v t="$MARKVIEW_SHOWN_AT" -v s="$seconds" 'BEGIN { printf "%.0f\n", t + s * 1e9 }')
  while :; do
    others=$(other_windows "$main")
    [ -z "$others" ] || fail "expected no window besides Form1, actual: $(visible_windows_described)"
    past "$deadline" && break
    sleep 0.1
  done
  log "ok: no window besides Form1 within ${seconds}s of its mapping"
}

# close_window WIN: sends WM_DELETE_WINDOW as a window manager's close button does.
close_window() {
  if [ -z "${WM_DELETE:-}" ] || [ ! -x "$WM_DELETE" ]; then
    fail "WM_DELETE is not set to the wm_delete helper (WM_DELETE='${WM_DELETE:-}')"
  fi
  "$WM_DELETE" "$1" || fail "wm_delete $1 failed"
}

# wait_exit SECONDS: waits for markview to exit and sets MARKVIEW_STATUS to its exit status; fails
# on timeout. Not for a $(...) subshell: only this shell can reap the program.
wait_exit() {
  local seconds=$1
  wait_until "$seconds" markview_gone || fail "markview still running ${seconds}s after being asked to close"
  local status=0
  wait "$MARKVIEW_PID" || status=$?
  # shellcheck disable=SC2034  # read by the test scripts
  MARKVIEW_STATUS=$status
  MARKVIEW_PID=""
}

# stop_markview: ends the program (SIGTERM, SIGKILL after 3 s) where a test is done with it
# without checking how it closes; close_window and wait_exit are the checked way.
stop_markview() {
  if [ -n "$MARKVIEW_PID" ]; then
    if process_alive "$MARKVIEW_PID"; then
      kill "$MARKVIEW_PID" 2>/dev/null || true
      wait_until 3 markview_gone || kill -KILL "$MARKVIEW_PID" 2>/dev/null || true
    fi
    wait "$MARKVIEW_PID" 2>/dev/null || true
  fi
  MARKVIEW_PID=""
  MARKVIEW_WIN=""
}

# track_helper PID: cleanup ends PID, a helper the test started in the background (for instance a
# process holding a FIFO open), should the script stop before stop_helper.
track_helper() { HELPER_PIDS+=("$1"); }

# stop_helper PID: ends a tracked helper (SIGKILL: helpers hold no state worth a clean exit) and
# reaps it.
stop_helper() {
  local pid=$1 kept=() p
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for p in "${HELPER_PIDS[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
  HELPER_PIDS=("${kept[@]}")
}

# ---------------------------------------------------------------------------------------------
# Screenshots and pixels

# take_shot: screenshot of the whole screen into $WORK; prints the file's path. Files are named by
# the clock so that calls from $(...) subshells still get distinct, ordered names.
take_shot() {
  local file
  file=$WORK/shot-$(date +%s%N).png
  import -window root -depth 8 "$file"
  printf '%s\n' "$file"
}

# region_pixels SHOT X Y W H: the region's pixels as "r g b" lines, row by row (8 bits a channel).
region_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 -w3
}

# brightness SHOT X Y: r+g+b (0..765) of the pixel at absolute X Y.
brightness() {
  region_pixels "$1" "$2" "$3" 1 1 | awk '{ print $1 + $2 + $3 }'
}

# find_box SHOT WX WY WW WH: finds the white text box inside the window whose absolute geometry
# is WX WY WW WH and prints its outer bounds "X Y W H" relative to the window, border included.
# First the white area: a column (row) belongs to it when at least half as many of its pixels are
# white as in the whitest column (row), and the area is the longest run of such columns (rows),
# so text in the box or stray white pixels elsewhere do not move it. Then each side is pushed out
# over up to 3 lines that are drawn in a colour other than the window's (the sunken border's dark
# lines); a white highlight line is already part of the white area. The window's colour is the
# most common one in its first row. Fails when no white area at least 10x10 px is found or less
# than 60% of it is white.
find_box() {
  local shot=$1 wx=$2 wy=$3 ww=$4 wh=$5
  region_pixels "$shot" "$wx" "$wy" "$ww" "$wh" | awk -v W="$ww" -v H="$wh" '
    function longest_run(count, n,   i, limit, best, bestlen, start, len, max) {
      max = 0
      for (i = 0; i < n; i++) if (count[i] > max) max = count[i]
      if (max == 0) return ""
      limit = max / 2; bestlen = 0; len = 0
      for (i = 0; i <= n; i++) {
        if (i < n && count[i] >= limit) { if (len == 0) start = i; len++ }
        else { if (len > bestlen) { bestlen = len; best = start }; len = 0 }
      }
      return best " " bestlen
    }
    function near(a, b) { return a - b <= 6 && b - a <= 6 }
    # Counts the drawn (neither white nor window-coloured) pixels on column x, rows from..to.
    function drawn_in_column(x, from, to,   y, n) { n = 0; for (y = from; y <= to; y++) n += ((x, y) in drawn); return n }
    function drawn_in_row(y, from, to,   x, n) { n = 0; for (x = from; x <= to; x++) n += ((x, y) in drawn); return n }
    {
      i = NR - 1; x = i % W; y = int(i / W)
      white = ($1 >= 250 && $2 >= 250 && $3 >= 250)
      if (white) { col[x]++; row[y]++ }
      if (y == 0) {
        colours[$1 " " $2 " " $3]++
        if (x == W - 1) {
          for (c in colours) if (bg == "" || colours[c] > colours[bg]) bg = c
          split(bg, b, " "); br = b[1]; bgr = b[2]; bb = b[3]
        }
      } else if (!white && !(near($1, br) && near($2, bgr) && near($3, bb))) {
        drawn[x, y] = 1
      }
      # Each row is kept as its runs of white pixels, "from-to from-to ...", for the fill check.
      if (white && !inrun) { runstart = x; inrun = 1 }
      if (inrun && (!white || x == W - 1)) {
        runs[y] = runs[y] " " runstart "-" (white ? x : x - 1); inrun = 0
      }
    }
    END {
      xr = longest_run(col, W); yr = longest_run(row, H)
      if (xr == "" || yr == "") { print "no white area in the window"; exit 1 }
      split(xr, a, " "); split(yr, b, " ")
      if (a[2] < 10 || b[2] < 10) { print "white area too small: " a[2] "x" b[2]; exit 1 }
      left = a[1]; right = a[1] + a[2] - 1; top = b[1]; bottom = b[1] + b[2] - 1
      n = 0
      for (y = top; y <= bottom; y++) {
        k = split(runs[y], r, " ")
        for (j = 1; j <= k; j++) {
          split(r[j], e, "-"); from = e[1] + 0; to = e[2] + 0
          if (from < left) from = left; if (to > right) to = right
          if (to >= from) n += to - from + 1
        }
      }
      if (n < 0.6 * a[2] * b[2]) { print "white area at " a[1] "," b[1] " " a[2] "x" b[2] " is only " int(100 * n / (a[2] * b[2])) "% white"; exit 1 }
      # Border lines: at least 80% of the line alongside the white area is drawn.
      h = bottom - top + 1; w = right - left + 1
      x0 = left; x1 = right; y0 = top; y1 = bottom
      for (k = 0; k < 3 && x0 > 0 && drawn_in_column(x0 - 1, top, bottom) >= 0.8 * h; k++) x0--
      for (k = 0; k < 3 && x1 < W - 1 && drawn_in_column(x1 + 1, top, bottom) >= 0.8 * h; k++) x1++
      for (k = 0; k < 3 && y0 > 1 && drawn_in_row(y0 - 1, left, right) >= 0.8 * w; k++) y0--
      for (k = 0; k < 3 && y1 < H - 1 && drawn_in_row(y1 + 1, left, right) >= 0.8 * w; k++) y1++
      print x0, y0, x1 - x0 + 1, y1 - y0 + 1
    }'
}

# shot_box WIN: fresh screenshot, then find_box on WIN's current geometry (for stable_output).
shot_box() {
  local shot
  shot=$(take_shot)
  # shellcheck disable=SC2046  # the geometry is four words on purpose
  find_box "$shot" $(client_geometry "$1")
}

# box_colour_order SHOT X Y W H: reads the first text line inside the box (absolute region X Y W H,
# borders already excluded; see box_interior) and prints the colours of its text from left to right, merged, e.g.
# "black blue red". Pixels are classed by their dominant channel: grey and dark -> black, clearly
# blue/red/green -> that colour; light anti-aliasing and the white background are ignored. Each
# column takes the class most of its classed pixels have. A run of at most 2 columns that is inked
# over most of the line's height is the caret and is dropped, as are runs of fewer than 3 pixels
# (anti-aliasing where two glyphs meet). Prints "empty" when the box holds no text. Fails (status 1)
# while the region's bottom row is not at least 90% white: the box has not been painted yet.
box_colour_order() {
  region_pixels "$@" | awk -v W="$4" -v H="$5" '
    function classify(r, g, b,   mx, mn, second) {
      mx = r; if (g > mx) mx = g; if (b > mx) mx = b
      mn = r; if (g < mn) mn = g; if (b < mn) mn = b
      if (mx - mn < 40) return (mx < 160) ? "black" : ""
      second = r + g + b - mx - mn
      if (mx - second < 60) return ""
      if (mx == b) return "blue"
      if (mx == r) return "red"
      return "green"
    }
    {
      i = NR - 1; x = i % W; y = int(i / W)
      c = classify($1, $2, $3)
      if (c != "") { cls[x, y] = c; rowink[y]++ }
      if (y == H - 1 && $1 >= 250 && $2 >= 250 && $3 >= 250) bottomwhite++
    }
    END {
      if (bottomwhite < 0.9 * W) { print "box not painted yet"; exit 1 }
      # The first text line: the first row with at least 3 classed pixels and the rows directly
      # below it that have as many. A caret (at most 2 px a row) alone does not make a row part
      # of a line, so it cannot join the first line to the next.
      for (top = 0; top < H && rowink[top] < 3; top++) ;
      if (top == H) { print "empty"; exit 0 }
      for (bottom = top; bottom + 1 < H && rowink[bottom + 1] >= 3; bottom++) ;
      height = bottom - top + 1
      ncol = 0
      for (x = 0; x < W; x++) {
        delete count; total = 0; best = ""
        for (y = top; y <= bottom; y++) if ((x, y) in cls) { count[cls[x, y]]++; total++ }
        for (c in count) if (best == "" || count[c] > count[best]) best = c
        colclass[x] = best; coltotal[x] = total
      }
      # Runs of equal column classes, filtered as described above.
      out = ""; last = ""
      for (x = 0; x < W; ) {
        if (colclass[x] == "") { x++; continue }
        start = x; pixels = 0; tall = 1
        while (x < W && colclass[x] == colclass[start]) {
          pixels += coltotal[x]; if (coltotal[x] < 0.7 * height) tall = 0; x++
        }
        width = x - start
        if (width <= 2 && tall && height >= 6) continue
        if (pixels < 3) continue
        if (colclass[start] != last) { out = out (out == "" ? "" : " ") colclass[start]; last = colclass[start] }
      }
      print (out == "" ? "empty" : out)
    }'
}

# box_ink SHOT X Y W H: describes what is drawn inside the box region (borders excluded): prints
# "none", "caret" (ink confined to at most 2 adjacent columns: a text caret, which may blink), or
# "ink at columns A-B, N px" for anything else. Ink is any pixel with a channel below 230.
box_ink() {
  region_pixels "$@" | awk -v W="$4" '
    {
      i = NR - 1; x = i % W
      if ($1 < 230 || $2 < 230 || $3 < 230) { n++; if (n == 1 || x < lo) lo = x; if (n == 1 || x > hi) hi = x }
    }
    END {
      if (n == 0) print "none"
      else if (hi - lo <= 1) print "caret"
      else print "ink at columns " lo "-" hi ", " n " px"
    }'
}

# ink_pixels SHOT X Y W H: the number of pixels in the region with a channel below 230, the ink
# that box_ink describes.
ink_pixels() {
  region_pixels "$@" | awk '$1 < 230 || $2 < 230 || $3 < 230 { n++ } END { print n + 0 }'
}

# glyph_measures IMAGE X Y W H: the glyphs drawn in the region (any image file), left to right, one
# a line as "WIDTH HEIGHT INK PEAK": a glyph is a run of columns with ink, ink being a pixel whose
# darkest channel is below 215, whatever its colour; WIDTH and HEIGHT are its ink's bounds, INK the
# sum of every inked pixel's darkness (255 less its darkest channel) over 25.5, so that ten
# black pixels make 100, and PEAK the darkest pixel's darkness (255: solid ink). Runs one column
# wide (a caret) are left out.
glyph_measures() {
  region_pixels "$@" | awk -v W="$4" '
    {
      i = NR - 1; x = i % W; y = int(i / W)
      m = $1; if ($2 < m) m = $2; if ($3 < m) m = $3
      d = 255 - m
      if (d > 40) {
        ink[x] += d
        if (!(x in top) || y < top[x]) top[x] = y
        if (!(x in bottom) || y > bottom[x]) bottom[x] = y
        if (d > peak[x]) peak[x] = d
      }
    }
    END {
      run = 0
      for (x = 0; x <= W; x++) {
        if (x < W && (x in ink)) {
          if (!run) { run = 1; from = x; t = top[x]; b = bottom[x]; k = 0; p = 0 }
          if (top[x] < t) t = top[x]; if (bottom[x] > b) b = bottom[x]
          k += ink[x]; if (peak[x] > p) p = peak[x]
        } else if (run) {
          run = 0
          if (x - from > 1) printf "%d %d %d %d\n", x - from, b - t + 1, int(k / 25.5 + 0.5), p
        }
      }
    }'
}

# wait_box_empty SECONDS X Y W H: takes shots until the box region (as box_interior prints it)
# shows nothing but background and at most a caret, which may blink; text that is really drawn is
# there in every shot, while a box that is not painted yet shows as ink. Prints box_ink's words for
# the last shot and returns 1 when SECONDS pass without an empty box.
wait_box_empty() {
  local seconds=$1 deadline ink
  shift
  deadline=$(deadline_after "$seconds")
  while :; do
    ink=$(box_ink "$(take_shot)" "$@")
    if [ "$ink" = none ] || [ "$ink" = caret ]; then
      printf '%s\n' "$ink"
      return 0
    fi
    if past "$deadline"; then
      printf '%s\n' "$ink"
      return 1
    fi
    sleep 0.1
  done
}

# box_interior WIN BOX_X BOX_Y BOX_W BOX_H: prints the absolute region inside the box's outer
# bounds (as find_box gives them), inset 3 px so the sunken border and its highlight are left out.
box_interior() {
  local wx wy _ww _wh
  read -r wx wy _ww _wh < <(client_geometry "$1")
  printf '%d %d %d %d\n' $(( wx + $2 + 3 )) $(( wy + $3 + 3 )) $(( $4 - 6 )) $(( $5 - 6 ))
}

# ---------------------------------------------------------------------------------------------
# Cleanup

cleanup() {
  local status=$? pid
  stop_markview
  for pid in "${HELPER_PIDS[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$WORK"
  else
    printf '[%s] kept screenshots, fixtures and program output in %s\n' "$DISPLAY_TEST_NAME" "$WORK" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
# Interrupted or timed out: leave through exit so the EXIT trap still ends Xvfb and the program.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
