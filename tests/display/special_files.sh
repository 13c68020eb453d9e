#!/usr/bin/env bash
# special_files.sh: a 1.txt that is no regular file, or that the user may not read, gives an empty box at once.
source "$(dirname "$0")/lib.sh"

# Cases: name | what 1.txt is | user the program runs as: "self" is the test's user, and
# "unprivileged" is UNPRIVILEGED_USER when the test runs as root, else the test's user too.
# Expected for each: the window named Form1 is mapped within MAP_SECONDS (opening a FIFO without a
# writer, reading one whose writer stays, or reading a device that never ends would keep it from
# ever showing), the box is empty (a caret is allowed), no other window, and closing the window
# ends the program with status 0.
# A plain folder named 1.txt is one of no_file.sh's cases; here it is reached through a link.
CASES=(
  "fifo-without-writer|fifo|self"
  "fifo-with-live-writer|fifo-writer|self"
  "fifo-with-writer-waiting-to-open-it|fifo-waiting-writer|self"
  "link-to-dev-zero|link:/dev/zero|self"
  "link-to-dev-urandom|link:/dev/urandom|self"
  "unix-socket|socket|self"
  "link-to-folder|link-to-folder|self"
  "no-read-permission|unreadable|unprivileged"
)
MAP_SECONDS=10
EXIT_WITHIN_SECONDS=5
DIALOG_WATCH_SECONDS=1.5
# What a FIFO's writer puts into it, and what an unreadable file holds: text with markers, which
# would show as coloured ink if it reached the box.
MARKED_TEXT='xAyyBz'
# Address-space cap for the program: it needs about 300 MB; should it ever read a device that
# never ends into its buffer, it fails at this size instead of taking the shared machine's memory.
ADDRESS_SPACE_CAP=$(( 2 * 1024 * 1024 * 1024 ))
# The user the unreadable case drops root's rights to: root reads every file whatever its mode.
UNPRIVILEGED_USER=nobody

start_display
# shellcheck disable=SC2034  # read by start_markview in lib.sh
MARKVIEW_MAP_SECONDS=$MAP_SECONDS

# as_unprivileged: prints nothing; sets AS_USER to a command prefix that runs its arguments as
# UNPRIVILEGED_USER with no supplementary groups, and so without root's capabilities, with HOME and
# XDG_RUNTIME_DIR in a folder of its own (its real home, /nonexistent on Debian, does not exist).
# setpriv execs the command in the same process, so the program's pid is the one started.
# The X server accepts the user: Xvfb started without -auth lets every local client connect.
AS_USER=()
as_unprivileged() {
  local uid gid home=$WORK/home-$UNPRIVILEGED_USER
  uid=$(id -u "$UNPRIVILEGED_USER") || fail "no user $UNPRIVILEGED_USER to drop root's rights to"
  gid=$(id -g "$UNPRIVILEGED_USER")
  mkdir -p "$home"
  chown "$uid:$gid" "$home"
  chmod 0700 "$home"
  # The work folder is 0700 (mktemp); the user must be able to pass through it to its fixture.
  chmod 0711 "$WORK"
  AS_USER=(setpriv "--reuid=$uid" "--regid=$gid" --clear-groups env "HOME=$home" "XDG_RUNTIME_DIR=$home")
  "${AS_USER[@]}" xdpyinfo >/dev/null 2>&1 ||
    fail "user $UNPRIVILEGED_USER cannot connect to the X server on $DISPLAY"
  if ! "${AS_USER[@]}" test -x "$MARKVIEW"; then
    # A folder on the program's path is closed to others (a build under /root, say): the user
    # runs a copy of the program from the work folder instead.
    mkdir -p "$WORK/bin"
    cp "$MARKVIEW" "$WORK/bin/markview"
    chmod 0755 "$WORK/bin" "$WORK/bin/markview"
    MARKVIEW=$WORK/bin/markview
    "${AS_USER[@]}" test -x "$MARKVIEW" || fail "user $UNPRIVILEGED_USER cannot run a copy of the program either"
  fi
}

# process_ids PID: the real, effective, saved and file-system uids, then the effective capabilities.
process_ids() {
  awk '$1 == "Uid:" { u = $2 " " $3 " " $4 " " $5 } $1 == "CapEff:" { c = $2 } END { print u, c }' \
    "/proc/$1/status"
}

interior=""
for case in "${CASES[@]}"; do
  IFS='|' read -r name kind user <<<"$case"
  log "case $name"
  dir=$(fixture_dir "$name")
  writer=""
  case $kind in
    fifo)
      mkfifo "$dir/1.txt" ;;
    fifo-writer)
      mkfifo "$dir/1.txt"
      # Opened read-write, the FIFO does not wait for a reader; the bytes stay in it and the writer
      # stays alive, holding it open, until the case is over. It signals once the bytes are in.
      ( exec 7<>"$dir/1.txt"; printf '%s' "$MARKED_TEXT" >&7; : >"$dir.writer-ready"; exec sleep 300 ) &
      writer=$!
      track_helper "$writer"
      wait_until 5 test -e "$dir.writer-ready" || fail "$name: the FIFO's writer did not start" ;;
    fifo-waiting-writer)
      mkfifo "$dir/1.txt"
      # The writer waits in its open until a reader opens the FIFO; should the program open it, the
      # writer goes on and leaves its mark. It must still be waiting when the program has ended.
      ( exec 7>"$dir/1.txt"; : >"$dir.writer-released"; printf '%s' "$MARKED_TEXT" >&7; exec sleep 300 ) &
      writer=$!
      track_helper "$writer"
      sleep 0.2 ;;  # into its open
    link:*)
      ln -s "${kind#link:}" "$dir/1.txt" ;;
    socket)
      if ! command -v python3 >/dev/null 2>&1; then
        log "skipped: $name (python3, which makes the socket, is not installed)"
        continue
      fi
      # Bound by a relative name: a socket's path is limited to 107 bytes, the work folder's is not.
      (cd "$dir" && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("1.txt")')
      [ -S "$dir/1.txt" ] || fail "$name: no socket was made" ;;
    link-to-folder)
      mkdir "$dir/folder"
      printf '%s' "$MARKED_TEXT" >"$dir/folder/1.txt"
      ln -s folder "$dir/1.txt" ;;
    unreadable)
      printf '%s\r\n' "$MARKED_TEXT" >"$dir/1.txt"
      chmod 0000 "$dir/1.txt"
      chmod 0755 "$dir" ;;
    *) fail "$name: unknown kind $kind" ;;
  esac

  MARKVIEW_LAUNCH=(prlimit "--as=$ADDRESS_SPACE_CAP")
  run_as=()
  expected_uid=$(id -u)
  if [ "$user" = unprivileged ] && [ "$expected_uid" -eq 0 ]; then
    as_unprivileged
    run_as=("${AS_USER[@]}")
    expected_uid=$(id -u "$UNPRIVILEGED_USER")
  fi
  if [ "$user" = unprivileged ]; then
    if "${run_as[@]}" cat "$dir/1.txt" >/dev/null 2>&1; then
      fail "$name: uid $expected_uid can read 1.txt, so the case would not test an unreadable file"
    fi
  fi
  MARKVIEW_LAUNCH+=("${run_as[@]}")

  started=$(now_ns)
  start_markview "$dir"
  log "$name: window mapped $(( (MARKVIEW_SHOWN_AT - started) / 1000000 )) ms after the start"
  if [ "$user" = unprivileged ]; then
    u=$expected_uid
    assert_eq "$name: uids (real effective saved fs) and effective capabilities of the program" \
      "$u $u $u $u 0000000000000000" "$(process_ids "$MARKVIEW_PID")"
  fi

  # The box's place does not depend on 1.txt (geometry.sh checks it), so it is measured once.
  if [ -z "$interior" ]; then
    box=$(stable_output 10 shot_box "$MARKVIEW_WIN") || fail "text box not found: $box"
    # shellcheck disable=SC2086  # box is four numbers
    interior=$(box_interior "$MARKVIEW_WIN" $box)
  fi
  # shellcheck disable=SC2086  # interior is four numbers
  ink=$(wait_box_empty 5 $interior) ||
    fail "$name: expected an empty box (none or caret), actual: $ink; windows shown: $(visible_windows_described)"
  log "ok: $name: box content: $ink"
  expect_no_dialog "$MARKVIEW_WIN" "$DIALOG_WATCH_SECONDS"

  close_window "$MARKVIEW_WIN"
  wait_exit "$EXIT_WITHIN_SECONDS"
  assert_eq "$name: exit status after WM_DELETE_WINDOW" 0 "$MARKVIEW_STATUS"
  MARKVIEW_WIN=""

  if [ "$kind" = fifo-waiting-writer ]; then
    process_alive "$writer" || fail "$name: the FIFO's writer ended"
    [ ! -e "$dir.writer-released" ] || fail "$name: the FIFO's writer was let through its open"
    log "ok: $name: the writer still waits to open the FIFO"
    stop_helper "$writer"
  elif [ -n "$writer" ]; then
    # The writer held the FIFO open the whole time, and its bytes are still there: the program
    # neither waited for the FIFO nor took anything out of it.
    process_alive "$writer" || fail "$name: the FIFO's writer ended before the program did"
    assert_eq "$name: bytes left in the FIFO" "$MARKED_TEXT" \
      "$(timeout 5 dd if="$dir/1.txt" iflag=nonblock bs=64 count=1 status=none)"
    stop_helper "$writer"
  fi
done
