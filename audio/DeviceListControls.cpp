// audio/DeviceListControls.cpp — the model's device lists into a devices dialog's controls.
#include "audio/DeviceListControls.h"

#include "audio/AudioDevicesDlgModel.h"

#include <wx/choice.h>

#include <string>
#include <vector>

namespace {

bool Shows(const wxChoice* choice, const std::vector<std::string>& items) {
    if (choice->GetCount() != items.size())
        return false;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (choice->GetString(i) != wxString::FromUTF8(items[i]))
            return false;
    return true;
}

void Fill(wxChoice* choice, const std::vector<std::string>& items, int selection) {
    // A list that already shows these items keeps them: the driver list is shown again from
    // within its own choice event, where the toolkit still holds the items just chosen from.
    if (!Shows(choice, items)) {
        choice->Clear();
        for (const std::string& item : items)
            choice->Append(wxString::FromUTF8(item));
    }
    // A stored number that names no entry (one device and selection 1) selects nothing.
    choice->SetSelection(selection >= 0 && selection < static_cast<int>(items.size()) ? selection : wxNOT_FOUND);
}

}  // namespace

void ShowDeviceLists(const AudioDevicesModel& model, const DeviceListControls& controls) {
    Fill(controls.driver, model.Drivers(), model.Driver());
    Fill(controls.input, model.Inputs(), model.Input());
    Fill(controls.output, model.Outputs(), model.Output());
    // A driver chosen, or its panel opened, before the machine listed the drivers would
    // name one by its place in a list the machine has not given.
    controls.driver->Enable(model.DriverChoiceEnabled());
    controls.controlPanel->Enable(model.DriverChoiceEnabled());
    controls.input->Enable(model.DeviceListsKnown());
    controls.output->Enable(model.DeviceListsKnown());
    controls.waveFormat->Enable(model.WaveFormatEnabled());
}
