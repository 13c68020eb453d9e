#!/usr/bin/env bash
# Checks what a newcomer's first minute depends on, in a fresh clone of this checkout's HEAD:
#
#   bash scripts/check-newcomer.sh first-command      the README's first command, run as a newcomer
#                                                      runs it: window and screenshot, exit 0, and
#                                                      nothing built but the program
#   bash scripts/check-newcomer.sh optional-libraries  each optional library hidden in turn: the
#                                                      configuration still succeeds and says what is
#                                                      left out and which purpose brings it; with
#                                                      XTEST hidden the program is built too
#   bash scripts/check-newcomer.sh                     both
#
# A library is hidden in a private mount namespace (unshare), by mounting over its folder an empty
# one, or over the folder of its file a copy without that file: the machine itself is not touched.
# A CMake cache entry set to NOTFOUND would not do: CMake searches again and finds it.
# Needs root (CI runs as root) or unprivileged user namespaces. Exits non-zero on the first failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(first-command optional-libraries)

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '!!! FAILED: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/markview-newcomer.XXXXXX")
trap 'rm -rf "$work"' EXIT

fresh_clone() {  # fresh_clone FOLDER
  git clone -q "$top" "$1"
}

# The README's first command: the first line of its first code block, up to its comment.
readme_first_command() {
  awk '/^```/ { if (inside) exit; inside = 1; next } inside { sub(/[ \t]*#.*/, ""); print; exit }' \
    "$top/README.md"
}

check_first_command() {
  local clone=$work/first command started elapsed
  command=$(readme_first_command)
  [ "$command" = "bash scripts/run.sh" ] || fail "the README's first command is '$command'; this check knows 'bash scripts/run.sh'"
  fresh_clone "$clone"
  step "the README's first command in a fresh clone: $command"
  started=$SECONDS
  (cd "$clone" && env -u DISPLAY -u WAYLAND_DISPLAY bash -c "$command") ||
    fail "'$command' ended with status $?"
  elapsed=$((SECONDS - started))
  [ -s "$clone/build/sample-screenshot.png" ] || fail "no screenshot at build/sample-screenshot.png"
  # The sample's window holds text in the three colours; a blank or missing window has none.
  # Pixels counted by their dominant channel, as the text is anti-aliased.
  local colours
  colours=$(convert "$clone/build/sample-screenshot.png" -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk '$3 > $1 + 60 && $3 > $2 + 60 { blue++ } $1 > $2 + 60 && $1 > $3 + 60 { red++ }
         $2 > $1 + 40 && $2 > $3 + 40 { green++ } END { print (blue > 20) + (red > 20) + (green > 20) }')
  [ "$colours" -eq 3 ] || fail "the screenshot does not show blue, red and green text ($colours of 3 colours)"
  local built
  built=$(find "$clone/build" -type f -perm -u+x \( -path '*/tests/*' -o -path '*/bench/*' \) -print)
  [ -z "$built" ] || fail "the run command built more than the program: $built"
  echo "ok: window and screenshot, exit 0, only the program built ($elapsed s, load $(cut -d' ' -f1-3 /proc/loadavg))"
}

# hide PATH...: mount commands for a private namespace that make each PATH disappear.
hide() {
  local path shadow
  for path in "$@"; do
    [ -e "$path" ] || continue
    shadow=$(mktemp -d "$work/shadow.XXXXXX")
    if [ -d "$path" ]; then
      echo "mount --bind '$shadow' '$path'"
    else
      cp -a "$(dirname "$path")/." "$shadow/"
      rm -f "$shadow/$(basename "$path")"
      echo "mount --bind '$shadow' '$(dirname "$path")'"
    fi
  done
}

# configure_hiding NAME EXPECTED TARGET PATH...: configures a fresh build of the clone with PATHs
# hidden; the output must name the part left out (EXPECTED, a fixed string); with a TARGET other
# than '-', builds it there too.
configure_hiding() {
  local name=$1 expected=$2 target=$3 build=$work/build-$1 mounts log=$work/configure-$1.log
  shift 3
  mounts=$(hide "$@")
  [ -n "$mounts" ] || fail "$name: none of $* is on this machine, so hiding it shows nothing"
  local commands="set -e
$mounts
cmake -S '$work/clone' -B '$build' -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
"
  [ "$target" = - ] || commands+="cmake --build '$build' -j $(nproc) --target $target
"
  local namespace=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --mount --propagation private)
  if [ "$target" = - ]; then step "$name hidden: configure"; else step "$name hidden: configure, build $target"; fi
  "${namespace[@]}" bash -c "$commands" >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; fail "$name hidden: the configuration or build failed"; }
  grep -qF -- "$expected" "$log" || { cat "$log" >&2; fail "$name hidden: no line saying '$expected'"; }
  echo "ok: $(grep -F -- "$expected" "$log" | head -n 1 | sed 's/^-- //')"
  if [ "$target" != - ]; then
    [ -x "$build/$target" ] || fail "$name hidden: $target was not built"
    echo "ok: $target built"
  fi
}

check_optional_libraries() {
  local lib=/usr/lib/x86_64-linux-gnu
  fresh_clone "$work/clone"
  configure_hiding xtest "wait_painted not built" markview /usr/include/X11/extensions/XTest.h
  configure_hiding googletest "tests not built" - /usr/include/gtest "$lib/cmake/GTest"
  configure_hiding benchmark "benchmarks not built" - /usr/include/benchmark "$lib/cmake/benchmark"
  configure_hiding xlib "display tests not built" - /usr/include/X11/Xlib.h
  configure_hiding weston "weston_close not built" - "$lib/pkgconfig/libweston-10.pc"
  configure_hiding qt-test "widget tests not built" - "$lib/cmake/Qt6Test"
}

for check in "${checks[@]}"; do
  case $check in
    first-command) check_first_command ;;
    optional-libraries) check_optional_libraries ;;
    *) echo "check-newcomer.sh: unknown check '$check' (first-command, optional-libraries)" >&2; exit 2 ;;
  esac
done
