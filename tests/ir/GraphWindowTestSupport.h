// tests/ir/GraphWindowTestSupport.h — driving a graph dialog while it is modal (commands,
// lists, spins, buttons and keys as its controls send them), looking for a colour in a
// rendered graph, and the fixture of a window over one document's record.
#pragma once

#include "core/GraphColors.h"
#include "ir/RtaDoc.h"
#include "core/SettingsRecords.h"
#include "platform/SettingsStore.h"
#include "ui/DialogLayout.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <functional>
#include <string>

// A menu command or accelerator.
inline void Command(wxWindow& dialog, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    dialog.ProcessWindowEvent(event);
}

inline void Select(wxDialog& dialog, int id, int selection) {
    auto* choice = wxDynamicCast(dialog.FindWindow(id), wxChoice);
    ASSERT_NE(choice, nullptr) << id;
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(selection);
    dialog.ProcessWindowEvent(event);
}

// An arrow of a spin button; the event starts at the spin and rises to the dialog.
inline void Spin(wxDialog& dialog, int id, bool up) {
    wxWindow* spin = dialog.FindWindow(id);
    ASSERT_NE(spin, nullptr) << id;
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

inline void Key(wxWindow& window, int code, bool ctrl) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = ctrl;
    event.SetEventObject(&window);
    window.ProcessWindowEvent(event);
}

// Whether `colour` lies within `radius` pixels of (x, y).
inline bool Near(const wxImage& image, int x, int y, const wxColour& colour, int radius = 1) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight())
                continue;
            if (wxColour(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py)) == colour)
                return true;
        }
    return false;
}

// A window over one document's record: the system colours on a normal background, a
// settings store of the test's own, and the impulse-response analysis settings put back
// afterwards. The document holds `count` silent samples at 48 kHz, an impulse response
// with the cursor at `cursor` and no marker.
class RecordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphColorsFromSystem();
        SetIsBWBkgColor(0);
        previousStore = SetProfileStore(&store);
        saved = *GetPirAnalysisSettings();
    }
    void TearDown() override {
        *GetPirAnalysisSettings() = saved;
        SetProfileStore(previousStore);
    }

    void SetUpDocument(const std::string& title, int count, int cursor) {
        doc.SetTitle(title);
        doc.Header.SampleRate = 48000;
        doc.Header.NumSamples = count;
        doc.Header.RecordKind = kRecordImpulseResponse;
        doc.Header.CursorPos = cursor;
        doc.Header.MarkerPos = -1;
        std::fill_n(doc.Samples, count, 0.0f);
    }

    SettingsStore store;
    SettingsStore* previousStore = nullptr;
    PirAnalysisSettings saved;
    CRtaDoc doc;
};
