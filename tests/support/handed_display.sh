# tests/support/handed_display.sh — sourced by the shell tests that open windows: DISPLAY
# names the virtual display that ctest handed the test from scripts/test's resource file
# (CTEST_RESOURCE_GROUP_<n>_X_DISPLAYS = "id:display_<N>,slots:1" for ":N"), as
# support/HandedResources.cpp does for the test programs. Run by hand, DISPLAY stays as it is.
for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; ++group)); do
  share_name="CTEST_RESOURCE_GROUP_${group}_X_DISPLAYS"
  share="${!share_name:-}"
  # A resource id holds no colon: display ":N" is listed as "display_N".
  if [[ "$share" == id:display_* ]]; then
    share="${share#id:display_}"
    export DISPLAY=":${share%%,*}"
  fi
done
unset group share_name share

# display_takes_clients <seconds>
#   True once $DISPLAY takes a client and answers it, looked at every tenth of a second for up
#   to <seconds>: a display handed out just after it started, or busy on a loaded machine,
#   may not answer at the first look.
display_takes_clients() {
  local seconds="$1"
  for _ in $(seq 1 $((seconds * 10))); do
    xdpyinfo > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# start_with_window <seconds> <check> <command...>
#   Starts <command> in the background (its pid in $pid) once the display takes clients, and
#   waits up to <seconds> for <check>, a shell condition that holds once its window shows; true
#   when it held. Under load the virtual display has refused a program's toolkit now and then
#   ("Unable to initialize GTK+"), twice in a row when started again at once, and answered
#   again a moment later: such a start is said, with what the display answers, and made again
#   a second later, up to twice. Any other early end is the program's own.
start_with_window() {
  local seconds="$1" check="$2" attempt output
  shift 2
  output="$(mktemp)"
  for attempt in 1 2 3; do
    if ! display_takes_clients 10; then
      echo "display $DISPLAY takes no client; it answers: $(xdpyinfo 2>&1 | head -n 1)"
      break
    fi
    "$@" > "$output" 2>&1 &
    pid=$!
    for _ in $(seq 1 $((seconds * 10))); do
      if eval "$check"; then cat "$output"; rm -f "$output"; return 0; fi
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    cat "$output"
    if kill -0 "$pid" 2> /dev/null || ! grep -q "Unable to initialize GTK" "$output"; then break; fi
    wait "$pid" 2> /dev/null
    echo "the toolkit did not reach display $DISPLAY (start $attempt); it answers: $(xdpyinfo 2>&1 | head -n 1)"
    [ "$attempt" -eq 3 ] || sleep 1
  done
  rm -f "$output"
  eval "$check"
}
