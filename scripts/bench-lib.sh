# bench-lib.sh: the set-up the benchmark scripts share (packages, build tree, working folder, X server, inputs) and their small readers of key=value lines.
# shellcheck shell=bash
#
# Sourced after setting root (the checkout). A script calls, in this order:
#   bench_build BUILD PURPOSES TARGET...   installs the packages of the purposes (a space-separated
#                                          list, e.g. "run bench"), configures BUILD as a Release
#                                          tree (CMAKE_ARGS: extra -DVAR=VALUE words) and builds the
#                                          targets, two jobs at most (the machine is shared)
#   bench_session NAME [--display]         makes bench_work, a fresh folder BUILD/NAME.XXXXXX (inside
#                                          the build tree, on the inputs' file system, so that a run's
#                                          1.txt can be a hard link), removed at exit with the commands
#                                          given to bench_at_exit; with --display starts an Xvfb of its
#                                          own (DISPLAY exported) with the toolkit's scaling variables
#                                          cleared, so that the programs come up on it unscaled
# and then, as needed:
#   bench_at_exit FUNCTION                 called at exit (last given, first called), before the Xvfb ends
#   bench_input NAME BYTES [GENERATOR ARGUMENT...]
#                                          prints BUILD/bench-window-data/NAME, generating it with
#                                          markview_generate unless it is newer than the generator
#   bench_quiet_env COMMAND...             runs a program under test as the benchmarks run it: HOME
#                                          bench_work/home (exists: the session bus needs one), no
#                                          accessibility bridge, settings in memory
#   field_of LINE FIELD                    the value of FIELD=VALUE in LINE, "nan" when absent
#   median                                 the median of the numbers on stdin, "nan" for none
# bench_build_dir is BUILD after bench_build; bench_generate the generator's path.

# shellcheck source=scripts/bench-display.sh disable=SC2154  # root is the sourcing script's
source "$root/scripts/bench-display.sh"

bench_build_dir=""
bench_generate=""
bench_work=""
bench_exit_commands=()
xvfb_pid=""

bench_build() {
  bench_build_dir=$(realpath -m "$1")
  local purposes
  read -r -a purposes <<<"$2"
  shift 2
  bash "$root/scripts/install-deps.sh" "${purposes[@]}"
  # shellcheck disable=SC2086  # CMAKE_ARGS is a list of words on purpose
  cmake -S "$root" -B "$bench_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-} >/dev/null
  ninja -C "$bench_build_dir" -j2 "$@"
  bench_generate=$bench_build_dir/bench/markview_generate
}

bench_at_exit() { bench_exit_commands+=("$1"); }

bench_end_session() {
  local i
  for ((i = ${#bench_exit_commands[@]} - 1; i >= 0; i--)); do "${bench_exit_commands[$i]}" || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -z "$bench_work" ] || rm -rf "$bench_work"
}

bench_session() {
  bench_work=$(mktemp -d "$bench_build_dir/$1.XXXXXX")
  mkdir -p "$bench_work/home"
  trap bench_end_session EXIT
  trap 'exit 130' INT TERM
  if [ "${2:-}" = --display ]; then
    unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
          QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY WAYLAND_DISPLAY
    start_display "$bench_work"
  fi
}

bench_input() {
  local data=$bench_build_dir/bench-window-data name=$1 bytes=$2
  shift 2
  mkdir -p "$data"
  if [ ! -s "$data/$name" ] || [ "$bench_generate" -nt "$data/$name" ]; then
    "$bench_generate" "$bytes" "$data/$name.tmp" "$@" >/dev/null
    mv "$data/$name.tmp" "$data/$name"
  fi
  echo "$data/$name"
}

bench_quiet_env() {
  HOME=$bench_work/home NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$@"
}

field_of() {
  awk -v f="$2" '{ for (k = 1; k <= NF; k++) { split($k, kv, "="); if (kv[1] == f) { print kv[2]; exit } } print "nan" }' <<<"$1"
}

median() {
  sort -g | awk '$1 ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/ { v[++n] = $1 }
                 END { if (n == 0) print "nan"; else if (n % 2) print v[(n + 1) / 2]; else print (v[n / 2] + v[n / 2 + 1]) / 2 }'
}

# bench_loader_instructions BENCH WORK: the loader's instructions a byte, counted by callgrind only
# inside FormCreate while BENCH (markview_bench) loads its 1 MiB marked file once; "nan" without
# valgrind or when the count fails. CALLGRIND= (empty) leaves it out.
bench_loader_instructions() {
  if [ -z "${CALLGRIND-x}" ] || ! command -v valgrind >/dev/null; then echo nan; return; fi
  valgrind --tool=callgrind --callgrind-out-file="$2/callgrind.out" --toggle-collect='TForm1::FormCreate*' \
    "$1" --benchmark_filter='^BM_Load/1048576/' --benchmark_min_time=0.0001 >/dev/null 2>"$2/callgrind.log" || true
  awk '/refs:/ { gsub(",", "", $NF); n = $NF } END { if (n == "") print "nan"; else printf "%.1f\n", n / 1048576 }' \
    "$2/callgrind.log"
}

# bench_vim: the terminal vim to time decoding with; vim.nox before a vim that links a toolkit
# (vim-gtk3 takes the name vim too), so that the floor it gives holds no toolkit's start.
bench_vim() { command -v vim.nox || command -v vim.basic || command -v vim; }
