// tests/support/DeviceListsShown.h — waits in a GUI test until a devices dialog (Kelvo's and
// Tarvi's, or Dunx's) shows the machine's answer for its lists (it asks on a worker and shows
// them as looking till then).
#pragma once

#include "audio/AudioDevicesDlg.h"
#include "support/GuiWait.h"

// Processes events until the dialog's lists are the machine's; false when `timeoutMs` passed
// first (a stopped server answers within a few seconds).
template <class DevicesDialog>
bool WaitForDeviceLists(const DevicesDialog& dialog, int timeoutMs = 20000) {
    return WaitUntil([&dialog] { return !dialog.Looking(); }, timeoutMs);
}
