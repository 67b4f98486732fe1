// tests/ir/SheetTestSupport.h — a page of the measurement sheet inside its own sheet, with
// the engine on the in-process loopback device: the sheet and page, the controls driven
// through their own events, the sheet run modally with a script in its event loop, and the
// device, live and default measurement settings saved and restored around each test.
#pragma once

#include "../audio/LoopbackPcm.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

#include "audio/SoundEngine.h"
#include "audio/SoundMessagesWx.h"
#include "audio/WaveLayer.h"
#include "support/GuiWait.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/PirMeasSheet.h"

// The device every sheet test plays into and records from.
inline LoopbackPcm loopback;


// SetUp installs the loopback device in float format and saves the settings; a test's own
// SetUp then adjusts the settings and calls OpenSheet.
template <typename Page>
class SheetPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlobalBuffersAllocated()) {
            ASSERT_TRUE(AllocGlobalBuffers());
        }
        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        InstallWxSoundMessageForwarder(true);
        savedDevice = *GetDeviceSettings();
        savedSettings = *GetPirMeasurementSettings();
        savedDefaults = *GetDefaultPirMeasurementSettings();
        GetDeviceSettings()->PcmFormat = 5;  // the loop is exact in float
    }
    void TearDown() override {
        if (sheet) DestroyAndWait(sheet);
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        InstallWxSoundMessageForwarder(false);
        WdmSetBackend(nullptr);
        *GetDeviceSettings() = savedDevice;
        *GetPirMeasurementSettings() = savedSettings;
        *GetDefaultPirMeasurementSettings() = savedDefaults;
    }

    // The sheet with the page as its only page, under `title`.
    void OpenSheet(const char* title) {
        sheet = new CPirMeasSheet("Impulse response measurement / Signal recording", nullptr, 0);
        page = new Page(sheet->GetBookCtrl());
        sheet->AddPage(page, title);
    }

    template <typename T>
    T* Control(int id) {
        return dynamic_cast<T*>(page->FindWindow(id));
    }
    void Toggle(int id, bool on) {
        auto* button = Control<wxToggleButton>(id);
        button->SetValue(on);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(on ? 1 : 0);
        button->HandleWindowEvent(event);
    }
    void Click(int id, bool on) {
        auto* box = Control<wxCheckBox>(id);
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->HandleWindowEvent(event);
    }
    void Select(int id, int index) {
        auto* list = Control<wxChoice>(id);
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(list);
        event.SetInt(index);
        list->HandleWindowEvent(event);
    }
    void PressSheetButton(int id) {
        wxWindow* button = sheet->FindWindow(id);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }
    // Runs the sheet modally with `script` run inside its event loop.
    int RunSheet(std::function<void()> script) {
        wxTheApp->CallAfter([script] { script(); });
        return sheet->ShowModal();
    }

    DeviceSettings savedDevice;
    PirMeasurementSettings savedSettings;
    PirMeasurementSettings savedDefaults;
    CPirMeasSheet* sheet = nullptr;
    Page* page = nullptr;
};
