# Sourced by the window benchmarks: start_display WORK starts an Xvfb of their own (1280x1024, 24
# bits, kept across its clients), sets xvfb_pid for the caller's cleanup and exports DISPLAY.
# shellcheck shell=bash disable=SC2034  # xvfb_pid is the caller's
start_display() {
  local fd_file=$1/xvfb.displayfd i
  : >"$fd_file"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$fd_file" >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    grep -q '^[0-9][0-9]*$' "$fd_file" && break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$fd_file" || { echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2; exit 1; }
  DISPLAY=:$(head -n1 "$fd_file")
  export DISPLAY
}
