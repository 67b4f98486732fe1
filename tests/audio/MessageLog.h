// tests/audio/MessageLog.h — records the engine messages the forwarder delivers.
#pragma once

#include "audio/SoundMessages.h"

#include <vector>

namespace messagelog {

// A window pointer that is only ever compared, never dereferenced; n from 0 to 15.
wxWindow* FakeWindow(int n = 0);
// Starts the forwarder with a delivery that records, and clears the record.
void Start();
void Clear();
// Waits until every posted message went through the forwarder, then returns them.
std::vector<int> Messages(wxWindow* window);
// Waits up to timeoutMs until `count` messages of `message` arrived for `window`.
bool WaitFor(wxWindow* window, int message, int count, int timeoutMs);
int Count(wxWindow* window, int message);

} // namespace messagelog
