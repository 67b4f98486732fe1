// tests/support/DeviceListsShown.h — waits in a GUI test until the audio devices dialog shows
// the machine's answer for its lists (it asks on a worker and shows them as looking till then).
#pragma once

#include "audio/AudioDevicesDlg.h"
#include "support/GuiWait.h"

// Processes events until the dialog's lists are the machine's; false when `timeoutMs` passed
// first (a stopped server answers within a few seconds).
inline bool WaitForDeviceLists(const mmdevice& dialog, int timeoutMs = 20000) {
    return WaitUntil([&dialog] { return !dialog.Looking(); }, timeoutMs);
}
