# tests/support/open_document.sh — what the programs' open_document tests share, sourced by
# them: a program started with a document path opens that document before its main frame
# shows, and ends with status 0 on SIGTERM.
#
source "$(dirname "${BASH_SOURCE[0]}")/handed_display.sh"

# open_document_then_terminate <program> <window title> <fixture> <name>
#   Starts $build/bin/<program> in a fresh settings folder ($work/config) with a copy of
#   <fixture> named <name>; fails the test unless the window "<name> - <window title>" shows
#   (and no untitled document beside it) and the program exits with status 0 on SIGTERM.
#   $build and $work are the caller's; $title is left set to the window title looked for.
open_document_then_terminate() {
  local program="$1" shown="$2" fixture="$3" name="$4"
  mkdir -p "$work/config"
  cp "$fixture" "$work/$name"

  title="\"$name - $shown\""
  if ! start_with_window 10 'xwininfo -root -tree 2>/dev/null | grep -qF "$title"' \
      env XDG_CONFIG_HOME="$work/config" "$build/bin/$program" "$work/$name"; then
    echo "no window titled $title; windows:"; xwininfo -root -tree | grep -F "$shown"
    kill -KILL "$pid" 2>/dev/null; exit 1
  fi
  if xwininfo -root -tree | grep -qF "\"Untitled - $shown\""; then
    echo "an untitled document was shown as well"; kill -KILL "$pid"; exit 1
  fi

  kill -TERM "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "$program did not exit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
}
