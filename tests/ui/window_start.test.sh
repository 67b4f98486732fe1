#!/usr/bin/env bash
# How the window tests start a program (support/handed_display.sh): one whose toolkit the
# display refused is started again a second later, up to twice, and shows its window at the
# third start; one refused three times, or ended for a reason of its own, is not started once
# more. A stand-in program plays the refusals, on the display the test was handed.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/handed_display.sh"
work="$(mktemp -d)"
trap 'kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=""

# program <folder> <refusals> <how it ends early>: notes each start's time in <folder>/starts;
# its first <refusals> starts end early, as a refused toolkit ("gtk") or a program failing on
# its own ("own"); the next shows its window (<folder>/window) and waits.
cat > "$work/program" <<'PROGRAM'
#!/usr/bin/env bash
folder="$1" refusals="$2" how="$3"
echo "${EPOCHREALTIME/[.,]/}" >> "$folder/starts"
if [ "$(wc -l < "$folder/starts")" -le "$refusals" ]; then
  if [ "$how" = gtk ]; then echo "Unable to initialize GTK+, is DISPLAY set properly?"; else echo "no such file"; fi
  exit 1
fi
touch "$folder/window"
exec sleep 30
PROGRAM
chmod +x "$work/program"

# refusals, how the refused starts end, whether the window shows, the starts made
cases=(
  "0 gtk shown 1"
  "2 gtk shown 3"
  "3 gtk none 3"
  "1 own none 1"
)
for c in "${cases[@]}"; do
  read -r refusals how shown starts <<< "$c"
  folder="$work/$refusals-$how"
  mkdir -p "$folder"
  result=none
  start_with_window 5 "[ -e \"$folder/window\" ]" "$work/program" "$folder" "$refusals" "$how" > "$folder/said" && result=shown
  [ -z "$pid" ] || { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  made="$(wc -l < "$folder/starts")"
  if [ "$result" != "$shown" ] || [ "$made" -ne "$starts" ]; then
    echo "$refusals refusals ($how): window $result after $made starts, expected $shown after $starts"
    cat "$folder/said"
    exit 1
  fi
  # A start made again waits a second, in which a display that refused answers again.
  mapfile -t times < "$folder/starts"
  for ((i = 1; i < ${#times[@]}; ++i)); do
    gap_ms=$(((times[i] - times[i - 1]) / 1000))
    if [ "$gap_ms" -lt 900 ]; then
      echo "$refusals refusals ($how): start $((i + 1)) came $gap_ms ms after the one before"; exit 1
    fi
  done
  echo "$refusals refusals ($how): window $result after $made starts"
done
