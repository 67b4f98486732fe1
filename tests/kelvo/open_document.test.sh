#!/usr/bin/env bash
# kelvo started with a .pir path opens that document before its main frame shows: the
# frame carries the document's name, and the program still closes cleanly on SIGTERM.
set -u
bin="$1/bin/kelvo"
fixtures="$(cd "$(dirname "$0")/../core" && pwd)/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
cp "$fixtures/current_note.pir" "$work/hall response 2.pir"

XDG_CONFIG_HOME="$work/config" "$bin" "$work/hall response 2.pir" &
pid=$!

title='"hall response 2.pir - Kelvo"'
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -qF "$title" && break
  sleep 0.1
done
if ! xwininfo -root -tree | grep -qF "$title"; then
  echo "no window titled $title; windows:"; xwininfo -root -tree | grep -F 'Kelvo'
  kill -KILL "$pid"; exit 1
fi
if xwininfo -root -tree | grep -qF '"Untitled - Kelvo"'; then
  echo "an untitled document was shown as well"; kill -KILL "$pid"; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "kelvo did not exit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
# The opened file is in the recent-file list written at exit.
grep -qF "hall response 2.pir" "$work/config/KelvoSoftware/Kelvo.reg" || { echo "file not in the recent files"; exit 1; }
echo "kelvo showed $title and exited with 0"
