#!/usr/bin/env bash
# Display test: markview as a native Wayland client of weston: its size, colours and crisp text at
# output scale 1 and 2, closing and the compositor ending (headless backend), typing (weston's X11 backend on Xvfb).
#
# The compositor places the window and Qt draws its decoration (title bar, close button) inside the
# window's surface, so the surface is the form's outer size, 696x480 logical pixels, wherever it
# stands. weston's headless backend has no seat, so no keyboard or pointer reaches a client there;
# typing is tested under weston's X11 backend, whose seat takes Xvfb's input
# (xdotool), through the same Wayland protocol a desktop's compositor speaks. Screenshots are the
# compositor's own (weston-screenshooter, allowed by weston --debug), in device pixels. The window
# is closed as a desktop's compositor closes it when its user asks (Alt+F4, or the close button of
# a server-side decoration): weston_close (WESTON_CLOSE, a weston module built with the tests) sends
# the window xdg_toplevel.close, and the program must end with status 0.
#
# Exits 77 (skipped) when weston, Qt's Wayland plugin (MARKVIEW_QT_PLUGINS/platforms) or the
# weston_close module (built when libweston-10-dev is installed) is missing.

skip_status=77
for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "wayland: skipped: $tool is not installed (scripts/install-deps.sh test)"; exit "$skip_status"; }
done
wayland_plugin=${MARKVIEW_QT_PLUGINS:-}/platforms/libqwayland-generic.so
[ -z "${MARKVIEW_QT_PLUGINS:-}" ] || [ -e "$wayland_plugin" ] ||
  { echo "wayland: skipped: no $wayland_plugin (qt6-wayland)"; exit "$skip_status"; }
[ -n "${WESTON_CLOSE:-}" ] && [ -e "$WESTON_CLOSE" ] ||
  { echo "wayland: skipped: no weston_close module (libweston-10-dev, then build the tests)"; exit "$skip_status"; }

source "$(dirname "$0")/lib.sh"

FIXTURE='Text A Blue B Red C Green'
EXPECTED_COLOURS='black blue red green'
WINDOW_SIZE='696 480'   # the form's outer size, decoration included, in logical pixels
BOX_SIZE='377 233'      # the box's outer size, as on X11
TYPED=ZZZZ              # typed at the caret, which stands at the end of the text after loading
SOCKET=wayland-markview-test

require_tools
[ -z "${MARKVIEW_QT_PLUGINS:-}" ] || log "Qt's Wayland plugin: $wayland_plugin"
# A plain black desktop without a panel, so the window is the only thing on the output.
cat >"$WORK/weston.ini" <<'EOF'
[shell]
background-color=0xff000000
panel-position=none
animation=none
startup-animation=none
EOF

WESTON_NAME=""
WESTON_RUNTIME=""
WESTON_PID=""
# start_weston NAME BACKEND_OPTION...: a weston of its own with the pixman renderer and the
# weston_close module, in a runtime folder of its own (WORK/NAME), waiting until its socket is there.
start_weston() {
  local name=$1
  shift
  WESTON_NAME=$name
  WESTON_RUNTIME=$WORK/$name
  mkdir -m 700 "$WESTON_RUNTIME"
  XDG_RUNTIME_DIR=$WESTON_RUNTIME weston --socket="$SOCKET" --config="$WORK/weston.ini" --debug \
    --idle-time=0 --use-pixman --modules="$WESTON_CLOSE" --log="$WORK/$name-weston.log" "$@" >/dev/null 2>&1 &
  WESTON_PID=$!
  track_helper "$WESTON_PID"
  wait_until 10 test -S "$WESTON_RUNTIME/$SOCKET" ||
    fail "weston $* did not open its socket; log: $(cat "$WORK/$name-weston.log")"
  log "weston $* running in $WESTON_RUNTIME"
}

# close_on_wayland: the compositor asks the program's window to close; the program must end with
# status 0.
close_on_wayland() {
  local asked
  kill -USR2 "$WESTON_PID"
  wait_exit 10
  asked=$(sed -n 's/.*weston_close: asked \([0-9]*\) windows.*/\1/p' "$WORK/$WESTON_NAME-weston.log" | tail -n1)
  assert_eq "windows the compositor asked to close" 1 "$asked"
}

stop_weston() {
  stop_helper "$WESTON_PID"
  WESTON_PID=""
}

# start_markview_on_wayland DIR: the program in DIR on the running weston, with no X display to
# fall back to. Sets MARKVIEW_PID (lib.sh's wait_exit, stop_markview and cleanup use it).
start_markview_on_wayland() {
  MARKVIEW_DIR=$1
  (cd "$MARKVIEW_DIR" && exec env -u DISPLAY XDG_RUNTIME_DIR="$WESTON_RUNTIME" WAYLAND_DISPLAY="$SOCKET" \
    QT_QPA_PLATFORM=wayland "$MARKVIEW") >"$MARKVIEW_DIR.log" 2>&1 &
  MARKVIEW_PID=$!
  log "markview pid $MARKVIEW_PID on $WESTON_RUNTIME/$SOCKET"
}

# wayland_shot: the compositor's screenshot of its output; prints the file's path.
wayland_shot() {
  local dir
  dir=$WORK/shot-$(date +%s%N)
  mkdir "$dir"
  (cd "$dir" && XDG_RUNTIME_DIR=$WESTON_RUNTIME WAYLAND_DISPLAY=$SOCKET weston-screenshooter) >/dev/null 2>&1 ||
    return 1
  ls "$dir"/*.png
}

# window_bounds SHOT: "X Y W H" of everything drawn on the black output (the window, as the only
# client), in device pixels; fails when nothing is drawn. The added border keeps a window that
# touches the output's corner from being taken for the background.
window_bounds() {
  local bounds
  bounds=$(convert "$1" -bordercolor black -border 1 -trim -format '%[fx:page.x-1] %[fx:page.y-1] %w %h' info: 2>/dev/null) ||
    return 1
  [ "$(cut -d' ' -f3 <<<"$bounds")" -gt 1 ] || return 1
  printf '%s\n' "$bounds"
}

# look SCALE: a fresh screenshot, read as "SHOT | window X Y W H | box X Y W H | colours", the box
# relative to the window; fails while the window or its box is not painted (for stable_output).
look() {
  local scale=$1 shot window box wx wy ww wh bx by bw bh colours
  shot=$(wayland_shot) || return 1
  window=$(window_bounds "$shot") || { echo "no window"; return 1; }
  read -r wx wy ww wh <<<"$window"
  # The window alone, uncompressed: read faster than the whole output's PNG by what follows.
  convert "$shot" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$shot.window.ppm"
  box=$(find_box "$shot.window.ppm" 0 0 "$ww" "$wh") || { echo "no box: $box"; return 1; }
  read -r bx by bw bh <<<"$box"
  colours=$(box_colour_order "$shot.window.ppm" $((bx + 3 * scale)) $((by + 3 * scale)) \
    $((bw - 6 * scale)) $((bh - 6 * scale))) || { echo "$colours"; return 1; }
  # The shot's name changes every time; the rest must repeat for the picture to count as settled.
  printf '%s | %s %s %s %s | %s %s %s %s | %s\n' "$shot" "$wx" "$wy" "$ww" "$wh" "$bx" "$by" "$bw" "$bh" "$colours"
}

# settled_look SCALE: look, repeated until two looks in a row agree on everything but the shot.
# A look at scale 2 reads five million pixels: on a busy machine it takes seconds.
SETTLE_SECONDS=90
settled_look() {
  local previous="" current deadline
  deadline=$(deadline_after "$SETTLE_SECONDS")
  while :; do
    if current=$(look "$1"); then
      [ "${current#* | }" = "${previous#* | }" ] && { printf '%s\n' "$current"; return 0; }
      previous=$current
    fi
    past "$deadline" && fail "the window was not painted and settled within $SETTLE_SECONDS s; last look: $current"
    markview_running || fail "markview exited; output: $(cat "$MARKVIEW_DIR.log")"
    sleep 0.2
  done
}

# sharpness IMAGE X Y W H: "STEEPNESS BLOCKY" of the ink in the region. Darkness is 255 less a
# pixel's darkest channel. STEEPNESS is the mean darkness step between neighbours, weighted by the
# step (sum of squares over sum): a glyph edge rendered at device pixels steps in one go, a smoothly
# magnified one in several smaller steps. BLOCKY is the percentage of the inked 2x2 blocks, from the
# region's origin, whose four pixels are alike: all of them in a picture magnified 2x pixel for pixel.
sharpness() {
  region_pixels "$@" | awk -v W="$4" '
    {
      i = NR - 1; x = i % W; y = int(i / W)
      m = $1; if ($2 < m) m = $2; if ($3 < m) m = $3
      d[x, y] = 255 - m; H = y + 1
    }
    function step(a, b,   t) { t = a > b ? a - b : b - a; squares += t * t; sum += t }
    END {
      for (y = 0; y < H; y++) for (x = 0; x < W; x++) {
        if (x + 1 < W) step(d[x, y], d[x + 1, y])
        if (y + 1 < H) step(d[x, y], d[x, y + 1])
      }
      for (y = 0; y + 1 < H; y += 2) for (x = 0; x + 1 < W; x += 2) {
        mx = mn = d[x, y]
        for (k = 1; k < 4; k++) { v = d[x + k % 2, y + int(k / 2)]; if (v > mx) mx = v; if (v < mn) mn = v }
        if (mx > 40) { inked++; if (mx - mn <= 8) alike++ }
      }
      if (sum == 0 || inked == 0) { print "no ink"; exit 1 }
      printf "%d %d\n", squares / sum, 100 * alike / inked
    }'
}

# tallest_glyph IMAGE X Y W H: the height of the region's tallest glyph (lib.sh's glyph_measures).
tallest_glyph() {
  glyph_measures "$@" | awk '$2 > h { h = $2 } END { print h + 0 }'
}

# sharp_enough STEEPNESS BLOCKY REFERENCE_STEEPNESS: true when text of that sharpness counts as
# rendered at device pixels next to text of REFERENCE_STEEPNESS rendered at scale 1: its steps at
# least 3/4 as steep, and fewer than half of its inked blocks alike.
sharp_enough() {
  [ $(( $1 * 4 )) -ge $(( $3 * 3 )) ] && [ "$2" -lt 50 ]
}

fixture=$(fixture_dir text "$FIXTURE")
read -r window_width window_height <<<"$WINDOW_SIZE"
read -r box_width box_height <<<"$BOX_SIZE"
declare -A text_region text_shot

# ---------------------------------------------------------------------------------------------
# Headless, output scale 1 and 2: size, colours and glyphs, then the window closed.
for scale in 1 2; do
  start_weston "headless-$scale" --backend=headless-backend.so --width=1280 --height=1024 --scale="$scale"
  start_markview_on_wayland "$fixture"
  IFS='|' read -r shot window box colours < <(settled_look "$scale")
  read -r wx wy ww wh <<<"$window"
  read -r bx by bw bh <<<"$box"
  log "scale $scale: window at $wx,$wy, box at $bx,$by in it (device pixels)"
  assert_near "scale $scale: window width (device pixels)" $((window_width * scale)) "$ww" "$scale"
  assert_near "scale $scale: window height (device pixels)" $((window_height * scale)) "$wh" "$scale"
  assert_near "scale $scale: box width (device pixels)" $((box_width * scale)) "$bw" $((2 * scale))
  assert_near "scale $scale: box height (device pixels)" $((box_height * scale)) "$bh" $((2 * scale))
  assert_eq "scale $scale: colours of the box's text" "$EXPECTED_COLOURS" "$(xargs <<<"$colours")"
  # The text line: the box's interior, 24 logical pixels high (one line of the 8-point font).
  text_shot[$scale]=$(xargs <<<"$shot")
  text_region[$scale]="$((wx + bx + 3 * scale)) $((wy + by + 3 * scale)) $((bw - 6 * scale)) $((24 * scale))"
  close_on_wayland
  assert_eq "scale $scale: exit status after the compositor closed the window" 0 "$MARKVIEW_STATUS"
  stop_weston
done

# The compositor gone while the window is open: the program ends with status 0.
start_weston headless-gone --backend=headless-backend.so --width=1280 --height=1024 --scale=1
start_markview_on_wayland "$fixture"
settled_look 1 >/dev/null
stop_weston
wait_exit 10
assert_eq "exit status after the compositor ended" 0 "$MARKVIEW_STATUS"

# Crisp at scale 2: drawn at device pixels, not the scale-1 picture magnified. The measure must
# tell the two apart, so it is first checked to reject the scale-1 text magnified 2x pixel for
# pixel and smoothly (ImageMagick), which a compositor would show for a client drawing at scale 1.
# shellcheck disable=SC2086  # the regions are four words on purpose
{
  read -r steep1 _ < <(sharpness "${text_shot[1]}" ${text_region[1]})
  read -r steep2 blocky2 < <(sharpness "${text_shot[2]}" ${text_region[2]})
  convert "${text_shot[1]}" -crop "$(awk '{ print $3 "x" $4 "+" $1 "+" $2 }' <<<"${text_region[1]}")" +repage \
    "$WORK/scale1-text.png"
  read -r _ _ region_width region_height <<<"${text_region[1]}"
  for filter in point triangle; do
    convert "$WORK/scale1-text.png" -filter "$filter" -resize 200% "$WORK/magnified-$filter.png"
    read -r steep blocky < <(sharpness "$WORK/magnified-$filter.png" 0 0 $((2 * region_width)) $((2 * region_height)))
    ! sharp_enough "$steep" "$blocky" "$steep1" ||
      fail "the sharpness measure takes the scale-1 text magnified ($filter) for crisp: steepness $steep, blocky $blocky% (scale 1: $steep1)"
    log "ok: scale-1 text magnified 2x ($filter) is not crisp: steepness $steep, blocky $blocky%"
  done
  sharp_enough "$steep2" "$blocky2" "$steep1" ||
    fail "text at scale 2 is not crisp: steepness $steep2 (scale 1: $steep1, at least 3/4 of it), blocky $blocky2% (under 50%)"
  log "ok: text at scale 2 is crisp: steepness $steep2 (scale 1: $steep1), blocky $blocky2%"
  tallest1=$(tallest_glyph "${text_shot[1]}" ${text_region[1]})
  tallest2=$(tallest_glyph "${text_shot[2]}" ${text_region[2]})
  assert_near "tallest glyph at scale 2 (scale 1: $tallest1 px)" $((2 * tallest1)) "$tallest2" 2
}

# ---------------------------------------------------------------------------------------------
# weston on Xvfb (X11 backend, scale 1): typing into the box.
start_display
start_weston x11 --backend=x11-backend.so --width=1000 --height=700 --scale=1
# weston's output is the only window on this display.
wait_until 10 test -n "$(visible_windows)" || fail "no weston window on $DISPLAY"
output_window=$(visible_windows | head -n1)
read -r ox oy _ _ < <(window_geometry "$output_window")
start_markview_on_wayland "$fixture"
IFS='|' read -r shot window box colours < <(settled_look 1)
read -r wx wy ww wh <<<"$window"
read -r bx by bw bh <<<"$box"
interior="$((wx + bx + 3)) $((wy + by + 3)) $((bw - 6)) $((bh - 6))"
# shellcheck disable=SC2086  # the region is four words on purpose
ink_end() { box_ink "$1" $interior | sed -n 's/^ink at columns [0-9]*-\([0-9]*\),.*/\1/p'; }
before=$(ink_end "$(xargs <<<"$shot")")
[ -n "$before" ] || fail "no text in the box before typing"

# Xvfb without a window manager gives the keyboard to the window under the pointer: weston's output.
xdotool mousemove $((ox + 5)) $((oy + 5))
xdotool type --delay 80 "$TYPED"
typed_in() {
  local end
  end=$(ink_end "$(wayland_shot)")
  [ -n "$end" ] && [ "$end" -ge $((before + 4 * ${#TYPED})) ]
}
wait_until 30 typed_in || fail "typing '$TYPED' did not extend the text (its ink ended at column $before, now $(ink_end "$(wayland_shot)"))"
IFS='|' read -r shot _ _ colours < <(settled_look 1)
after=$(ink_end "$(xargs <<<"$shot")")
# Each letter adds its advance: more than 4 and fewer than 16 pixels at this font size.
assert_near "ink grown by typing ${#TYPED} letters (pixels)" $((10 * ${#TYPED})) $((after - before)) $((6 * ${#TYPED}))
assert_eq "colours after typing (the letters take the colour at the caret)" "$EXPECTED_COLOURS" "$(xargs <<<"$colours")"
stop_markview
