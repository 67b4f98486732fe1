#!/usr/bin/env bash
# dunx started with a .zcv path opens that document before its main frame shows: the frame
# carries the document's name; on SIGTERM it exits with status 0 and writes Dunx.reg beside
# Kelvo's, with its own sections and value names and the file in its recent files.
set -u
bin="$1/bin/dunx"
fixtures="$(cd "$(dirname "$0")" && pwd)/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
cp "$fixtures/woofer.zcv" "$work/woofer in box.zcv"

XDG_CONFIG_HOME="$work/config" "$bin" "$work/woofer in box.zcv" &
pid=$!

title='"woofer in box.zcv - Dunx"'
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -qF "$title" && break
  sleep 0.1
done
if ! xwininfo -root -tree | grep -qF "$title"; then
  echo "no window titled $title; windows:"; xwininfo -root -tree | grep -F 'Dunx'
  kill -KILL "$pid"; exit 1
fi
if xwininfo -root -tree | grep -qF '"Untitled - Dunx"'; then
  echo "an untitled document was shown as well"; kill -KILL "$pid"; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "dunx did not exit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

settings="$work/config/KelvoSoftware/Dunx.reg"
[ -s "$settings" ] || { echo "no settings file written"; exit 1; }
[ -e "$work/config/KelvoSoftware/Kelvo.reg" ] && { echo "dunx wrote Kelvo's settings"; exit 1; }
for value in '"FFTLength" = int 32768' '"LineProbeGainLeftt" = bin 00 00 80 3f' '"DihterLevel" = int 16' \
             '"CableR" = bin 00 00 00 00 00 00 00 00' '"plot1Color" = int 65280' '"MainFrmMax" = int 0' \
             'woofer in box.zcv'; do
  grep -qF "$value" "$settings" || { echo "missing in settings: $value"; cat "$settings"; exit 1; }
done
grep -q '^\[Devices\]' "$settings" && { echo "dunx has no Devices section"; exit 1; }
echo "dunx showed $title, exited with 0 and wrote $(grep -c ' = ' "$settings") values"
