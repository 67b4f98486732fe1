#!/usr/bin/env bash
# kelvo starts with a fresh settings folder, shows its main frame, and on SIGTERM exits
# with status 0 after writing the settings file.
set -u
source "$(dirname "$0")/../support/handed_display.sh"
bin="$1/bin/kelvo"
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT

if ! start_with_window 10 "xwininfo -root -tree 2>/dev/null | grep -q '\"Untitled - Kelvo\"'" \
    env XDG_CONFIG_HOME="$config" "$bin"; then
  echo "the main frame did not show"; kill -KILL "$pid" 2>/dev/null; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "kelvo did not exit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

settings="$config/KelvoSoftware/Kelvo.reg"
[ -s "$settings" ] || { echo "no settings file written"; exit 1; }
for value in '"LineInFSmV" = bin 00 00 7a 44' '"PirMlsLength" = int 32767' '"TranGenInvert pulse" = int 0'; do
  grep -qF "$value" "$settings" || { echo "missing in settings: $value"; exit 1; }
done
echo "kelvo exited with 0 and wrote $(grep -c ' = ' "$settings") values"
