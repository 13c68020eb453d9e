#!/usr/bin/env bash
# Memory and undefined-behaviour check for CI: (a) builds build-asan with the address and
# undefined-behaviour sanitizers and runs the unit tests, then the widget and display tests where
# they exist, with every sanitizer report fatal and leak checking on; (b) builds the libFuzzer
# targets in build-fuzz with clang and fuzzes the loader (from a copy of fuzz/corpus) and editing
# in the box's view (from fuzz/edit-corpus), each for a bounded time. Exits non-zero on a build failure, a failing test, any sanitizer report, a crash or a
# broken invariant. Run from anywhere: bash scripts/sanitize-and-fuzz.sh
#
# Environment: FUZZ_SECONDS (default 60) bounds each fuzz run; JOBS (default 2) the build.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-2}
suppressions="$top/tests/sanitizer-suppressions.txt"
asan_dir="$top/build-asan"
fuzz_dir="$top/build-fuzz"
failures=()
# Tests that cannot run under the sanitizers at all, with the reason printed when they are left out.
# special_files, memory_limit and edit_memory_limit cap the program's address space (prlimit
# --as), and the address sanitizer's shadow memory alone needs terabytes of it; the normal test run
# still covers them.
declare -A not_under_sanitizers=(
  [display.special_files]="caps the address space with prlimit --as, where ASan's shadow memory cannot be reserved"
  [display.memory_limit]="caps the address space with prlimit --as, where ASan's shadow memory cannot be reserved"
  [display.edit_memory_limit]="caps the address space with prlimit --as, where ASan's shadow memory cannot be reserved"
)

step() { printf '\n==> %s\n' "$*"; }
note() { printf '    %s\n' "$*"; }
failed() {
  printf '!!! FAILED: %s\n' "$*" >&2
  failures+=("$*")
}

# The number of tests in build-asan carrying label (an exact label, not a pattern).
count_tests() {
  ctest --test-dir "$asan_dir" -N -L "^$1\$" | sed -n 's/^Total Tests: *//p'
}

# run_label LABEL SUPPRESS: runs the tests labelled LABEL under the sanitizers; SUPPRESS (yes/no)
# says whether the system-library leak suppressions apply. Every sanitizer report of every process
# the tests start (the program under test too, whose status a test may not look at) goes to a
# file of its own, and any such file fails the run.
run_label() {
  local label=$1 suppress=$2
  local count
  count=$(count_tests "$label")
  if [ "${count:-0}" -eq 0 ]; then
    note "no tests labelled $label in this build: skipped"
    return 0
  fi
  local reports="$asan_dir/sanitizer-reports/$label"
  rm -rf "$reports"
  mkdir -p "$reports"
  step "ctest -L $label: $count tests under ASan/UBSan/LSan (suppressions: $suppress)"
  note "reports go to $reports"
  local excluded=() name
  for name in "${!not_under_sanitizers[@]}"; do
    if [ "${name%%.*}" = "$label" ]; then
      note "left out: $name (${not_under_sanitizers[$name]})"
      excluded+=("$name")
    fi
  done
  local exclude_regex='^$'
  [ ${#excluded[@]} -gt 0 ] && exclude_regex="^($(IFS='|'; echo "${excluded[*]}"))\$"
  local lsan_options="report_objects=1"
  [ "$suppress" = yes ] && lsan_options+=":suppressions=$suppressions:print_suppressions=0"
  local status=0
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1:log_path=$reports/ubsan" \
    LSAN_OPTIONS="$lsan_options" \
    ctest --test-dir "$asan_dir" -L "^$label\$" -E "$exclude_regex" -j "$jobs" --output-on-failure || status=$?
  local found
  found=$(find "$reports" -type f | sort)
  if [ -n "$found" ]; then
    # The first report in full; of the others, the line that says what went wrong.
    printf -- '----- %s\n' "$(head -n 1 <<<"$found")" >&2
    cat "$(head -n 1 <<<"$found")" >&2
    while IFS= read -r report; do
      printf -- '----- %s: %s\n' "$report" "$(grep -m 1 -E 'SUMMARY|ERROR' "$report")" >&2
    done < <(tail -n +2 <<<"$found")
    failed "$label tests: $(wc -l <<<"$found") sanitizer report(s), shown above"
  elif [ "$status" -ne 0 ]; then
    failed "$label tests: ctest exited with $status"
  else
    note "$label tests passed, no sanitizer reports"
  fi
}

sanitize() {
  step "Configuring build-asan (RelWithDebInfo, MARKVIEW_SANITIZE=ON)"
  if ! cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARKVIEW_SANITIZE=ON -DMARKVIEW_BENCH=OFF >/dev/null ||
     ! { step "Building build-asan"; cmake --build "$asan_dir" -j "$jobs"; }; then
    failed "build-asan does not configure or build"
    return
  fi
  # Unit tests load no system library that could leak on its own: no suppressions at all.
  run_label unit no
  run_label widget yes
  run_label display yes
}

# fuzz_target TARGET SEEDS: fuzzes TARGET for fuzz_seconds from the committed seeds in SEEDS plus
# what earlier runs here found; new finds stay out of the committed seeds.
fuzz_target() {
  local target=$1 seeds=$2
  local corpus="$fuzz_dir/corpus-$target" artifacts="$fuzz_dir/artifacts-$target/"
  mkdir -p "$corpus" "$artifacts"
  cp "$seeds"/* "$corpus/"
  local log="$fuzz_dir/$target.log"
  step "Fuzzing $target for ${fuzz_seconds}s from $(find "$corpus" -type f | wc -l) inputs (log: $log)"
  local status=0
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$fuzz_dir/$target" -max_total_time="$fuzz_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/    /' || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    failed "$target exited with $status: crash, sanitizer report or broken invariant; the input is in $artifacts"
  else
    note "no crash, no sanitizer report, no broken invariant"
  fi
}

fuzz() {
  step "Configuring build-fuzz (clang, RelWithDebInfo, MARKVIEW_FUZZ=ON)"
  if ! CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARKVIEW_FUZZ=ON -DMARKVIEW_BENCH=OFF >/dev/null ||
     ! { step "Building the fuzz targets"; cmake --build "$fuzz_dir" -j "$jobs" --target markview_fuzz markview_edit_fuzz; }; then
    failed "the fuzz targets do not configure or build"
    return
  fi
  fuzz_target markview_fuzz fuzz/corpus
  fuzz_target markview_edit_fuzz fuzz/edit-corpus
}

step "Installing what the build, the tests and clang's fuzzer need (scripts/install-deps.sh)"
bash scripts/install-deps.sh run test fuzz
sanitize
fuzz

step "Summary"
if [ ${#failures[@]} -gt 0 ]; then
  printf '!!! %s\n' "${failures[@]}" >&2
  exit 1
fi
note "sanitizer tests and fuzzing passed"
