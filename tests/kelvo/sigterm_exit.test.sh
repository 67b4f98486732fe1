#!/usr/bin/env bash
# kelvo starts with a fresh settings folder, shows its main frame, and on SIGTERM exits
# with status 0 after writing the settings file, within its own deadline of 1.5 s from the
# signal (two seconds are given, the rest for a loaded machine).
set -u
source "$(dirname "$0")/../support/handed_display.sh"
source "$(dirname "$0")/../support/terminate_within.sh"
bin="$1/bin/kelvo"
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT

if ! start_with_window 10 "xwininfo -root -tree 2>/dev/null | grep -q '\"Untitled - Kelvo\"'" \
    env XDG_CONFIG_HOME="$config" "$bin"; then
  echo "the main frame did not show"; kill -KILL "$pid" 2>/dev/null; exit 1
fi

if ! terminate_within "$pid" 2000; then
  echo "kelvo still runs two seconds after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

settings="$config/KelvoSoftware/Kelvo.reg"
[ -s "$settings" ] || { echo "no settings file written"; exit 1; }
for value in '"LineInFSmV" = bin 00 00 7a 44' '"PirMlsLength" = int 32767' '"TranGenInvert pulse" = int 0'; do
  grep -qF "$value" "$settings" || { echo "missing in settings: $value"; exit 1; }
done
echo "kelvo exited with 0 $ended_ms ms after SIGTERM and wrote $(grep -c ' = ' "$settings") values"
