# tests/support/terminate_within.sh — sourced by the shell tests that end a program with
# SIGTERM: sends the signal and waits for the program's end, counted from the moment it was sent.

# terminate_within <pid> <milliseconds>
#   Sends SIGTERM to <pid> and waits until it has ended or <milliseconds> have passed since
#   the signal; $ended_ms then holds the milliseconds from the signal to the end seen here
#   (looked at every 20 ms). False when it still runs at the limit.
terminate_within() {
  local pid="$1" limit_ms="$2" signalled now
  # Microseconds, whichever decimal mark the locale gives the clock.
  signalled="${EPOCHREALTIME/[.,]/}"
  kill -TERM "$pid"
  while kill -0 "$pid" 2> /dev/null; do
    now="${EPOCHREALTIME/[.,]/}"
    (((now - signalled) / 1000 < limit_ms)) || return 1
    sleep 0.02
  done
  now="${EPOCHREALTIME/[.,]/}"
  ended_ms=$(((now - signalled) / 1000))
}
