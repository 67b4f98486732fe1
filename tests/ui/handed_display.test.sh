#!/usr/bin/env bash
# A display the test script hands out keeps what its clients left on it when the last of them
# ends: one that reset then would drop the connection of a program starting just as the one
# before it ended, as each window test's program does, and refuse its toolkit. A property set
# on the root window by a client that then ends is still there for the next. Run by hand on a
# display of one's own (no display handed out by ctest), there is nothing to check.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/handed_display.sh"
if [ "${CTEST_RESOURCE_GROUP_COUNT:-0}" -eq 0 ]; then
  echo "no display handed out: nothing to check on ${DISPLAY:-no display}"; exit 0
fi
display_takes_clients 10 || { echo "display $DISPLAY takes no client"; exit 1; }
mark="kelvo mark $$"
xprop -root -f KELVO_HANDED_DISPLAY 8s -set KELVO_HANDED_DISPLAY "$mark" || { echo "no property set on $DISPLAY"; exit 1; }
# The setting client has ended; the display would reset now, once it has seen that.
sleep 0.5
display_takes_clients 10 || { echo "display $DISPLAY takes no client after the first ended"; exit 1; }
said="$(xprop -root KELVO_HANDED_DISPLAY 2>&1)"
xprop -root -remove KELVO_HANDED_DISPLAY 2> /dev/null
if [[ "$said" != *"\"$mark\""* ]]; then
  echo "display $DISPLAY reset when its last client ended (it needs -noreset): $said"; exit 1
fi
echo "display $DISPLAY kept its root window's property after its last client ended"
