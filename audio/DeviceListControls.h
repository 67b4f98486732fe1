// audio/DeviceListControls.h — the devices dialogs' driver and device lists and the Control
// Panel button, shown from the model: filled with its lists and selections, and enabled only
// once the machine has answered for them (until then they read as looking).
#pragma once

class AudioDevicesModel;
class wxChoice;
class wxWindow;

struct DeviceListControls {
    wxChoice* driver;
    wxChoice* input;
    wxChoice* output;
    wxChoice* waveFormat;  // enabled as the model says; its items and selection stay
    wxWindow* controlPanel;
};

// Refills the driver, input and output lists from `model` and sets what is enabled.
void ShowDeviceLists(const AudioDevicesModel& model, const DeviceListControls& controls);
