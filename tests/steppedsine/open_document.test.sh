#!/usr/bin/env bash
# tarvi started with a .hsw path opens that document before its main frame shows: the frame
# carries the document's name; on SIGTERM it exits with status 0 and writes Tarvi.reg beside
# the others, with its own sections and value names and the file in its recent files.
set -u
bin="$1/bin/tarvi"
fixtures="$(cd "$(dirname "$0")" && pwd)/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
cp "$fixtures/record-v261.hsw" "$work/woofer near field.hsw"

XDG_CONFIG_HOME="$work/config" "$bin" "$work/woofer near field.hsw" &
pid=$!

title='"woofer near field.hsw - Tarvi"'
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -qF "$title" && break
  sleep 0.1
done
if ! xwininfo -root -tree | grep -qF "$title"; then
  echo "no window titled $title; windows:"; xwininfo -root -tree | grep -F 'Tarvi'
  kill -KILL "$pid"; exit 1
fi
if xwininfo -root -tree | grep -qF '"Untitled - Tarvi"'; then
  echo "an untitled document was shown as well"; kill -KILL "$pid"; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "tarvi did not exit on SIGTERM"; kill -KILL "$pid"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

settings="$work/config/KelvoSoftware/Tarvi.reg"
[ -s "$settings" ] || { echo "no settings file written"; exit 1; }
for other in Kelvo Dunx; do
  [ -e "$work/config/KelvoSoftware/$other.reg" ] && { echo "tarvi wrote $other's settings"; exit 1; }
done
for value in '"TarviIntgTime" = bin cd cc 4c 3e' '"SampleRate" = int 48000' '"MicSens" = bin 00 00 a0 40' \
             '"DLimitVievThickLines" = int 0' '"plot1Color" = int 65280' '"MainFrmMax" = int 0' \
             'woofer near field.hsw'; do
  grep -qF "$value" "$settings" || { echo "missing in settings: $value"; cat "$settings"; exit 1; }
done
for section in Options Devices Settings; do
  grep -q "^\[$section\]" "$settings" || { echo "no $section section"; exit 1; }
done
echo "tarvi showed $title, exited with 0 and wrote $(grep -c ' = ' "$settings") values"
