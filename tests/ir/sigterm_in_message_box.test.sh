#!/usr/bin/env bash
# Each program started with a damaged document shows its error box; SIGTERM while the box
# waits for an answer ends the program with status 0, after writing its settings file as a
# close does. It ends within the program's own deadline of 1.5 s from the signal; two
# seconds are given, the rest for a loaded machine.
set -u
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/handed_display.sh"
source "$here/../support/terminate_within.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A response whose header declares 2^20 samples, which the file does not hold.
cp "$here/../core/fixtures/current_no_note.pir" "$work/damaged.pir"
printf '\x00\x00\x10\x00' | dd of="$work/damaged.pir" bs=1 seek=28 conv=notrunc status=none
# Records cut short after their first bytes.
head -c 40 "$here/../steppedsine/fixtures/record-v261.hsw" > "$work/damaged.hsw"
head -c 40 "$here/../impedance/fixtures/woofer.zcv" > "$work/damaged.zcv"

# program, title of its boxes, document, a value its settings file holds
cases=(
  "kelvo Kelvo damaged.pir \"PirMlsLength\" = int 32767"
  "tarvi Tarvi damaged.hsw \"SampleRate\" = int 48000"
  "dunx Dunx damaged.zcv \"FFTLength\" = int 32768"
)
for c in "${cases[@]}"; do
  read -r program title document value <<< "$c"
  config="$work/config-$program"
  mkdir -p "$config"
  if ! start_with_window 10 "xwininfo -name \"$title\" 2>/dev/null | grep -q IsViewable" \
      env XDG_CONFIG_HOME="$config" "$build/bin/$program" "$work/$document"; then
    echo "$program showed no error box for $document"; kill -KILL "$pid" 2>/dev/null; exit 1
  fi

  if ! terminate_within "$pid" 2000; then
    echo "$program still runs two seconds after SIGTERM"; kill -KILL "$pid"; exit 1
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "$program: exit status $status"; exit 1; }

  settings="$config/KelvoSoftware/$title.reg"
  grep -qF "$value" "$settings" 2>/dev/null || { echo "$program: no \"$value\" in its settings"; exit 1; }
  echo "$program: its error box up, ended $ended_ms ms after SIGTERM with its settings written"
done
