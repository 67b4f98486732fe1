#!/usr/bin/env bash
# dunx started with a .zcv path opens that document before its main frame shows: the frame
# carries the document's name; on SIGTERM it exits with status 0 and writes Dunx.reg beside
# Kelvo's, with its own sections and value names and the file in its recent files.
set -u
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/open_document.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

open_document_then_terminate dunx Dunx "$here/../impedance/fixtures/woofer.zcv" "woofer in box.zcv"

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
