#!/usr/bin/env bash
# tarvi started with a .hsw path opens that document before its main frame shows: the frame
# carries the document's name; on SIGTERM it exits with status 0 and writes Tarvi.reg beside
# the others, with its own sections and value names and the file in its recent files.
set -u
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/open_document.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

open_document_then_terminate tarvi Tarvi "$here/../steppedsine/fixtures/record-v261.hsw" "woofer near field.hsw"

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
