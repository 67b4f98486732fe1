// tests/dunx/DunxSetupRoadAppTest.cpp — Dunx started whole, through the sound server and
// the loopback simulator: the reference resistor typed into Measurement Setup and the cable
// resistance typed into Cable compensation are what the next multitone run reads an 8 ohm
// resistor with, and the set-up commands wait while the measurement runs.
#include "support/SoundServer.h"
#include "DunxAppStart.h"
#include "dunx/AnalysisSetupDlg.h"
#include "dunx/CableCompDlg.h"
#include "dunx/DunxApp.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxEngine.h"
#include "dunx/DunxMainFrame.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

// Whether the frame lets the command be chosen now, as its menu shows it.
bool Enabled(dunx::CMainFrame* frame, int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
}

void Type(wxWindow* dialog, int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    CHILD_CHECK_OR_EXIT(edit);
    edit->SetValue(text);
}

// A multitone run to its last average, taken again while runs lose server cycles; the worst
// relative deviation from `ohm`.
double MeasureMultitone(const std::string& server, CDunxApp* app, dunx::CMainFrame* frame, double ohm) {
    CHILD_CHECK_OR_EXIT(MeasureUndisturbed(server, [&] {
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK_OR_EXIT(dunx::SoundIsInputOpen());
        CHILD_CHECK_OR_EXIT(!Enabled(frame, dunx::ID_MEASUREMENT_SETUP) &&
                            !Enabled(frame, dunx::ID_CABLE_COMPENSATION));
        const bool finished = WaitUntil([] { return !dunx::SoundIsInputOpen(); }, 30000) && WaitUntilIdle();
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);  // the generator too, as a user stops
        return finished;
    }));
    auto* doc = dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument());
    CHILD_CHECK_OR_EXIT(doc && doc->m_measured.count > 100);
    double worst = 0;
    for (int i = 0; i < doc->m_measured.count; ++i)
        worst = std::max(worst, std::fabs(doc->m_measured.magnitude[i] / ohm - 1));
    return worst;
}

}  // namespace

TEST(DunxSetupRoadApp, ReferenceResistorAndCableTypedInTheDialogsReachTheMeasuredCurve) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const int code = RunDunxOnServer(server, [&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages&,
                                                 const std::filesystem::path&) {
        Choose(frame, dunx::ID_GENERATOR_TYPE, 1);  // Multitone

        // The set-up as a user types it: a 47 ohm reference, four linear averages.
        CHILD_CHECK(Enabled(frame, dunx::ID_MEASUREMENT_SETUP));
        CHILD_CHECK(InNextModal<dunx::CAnalysisSetup>([&] { Command(frame, dunx::ID_MEASUREMENT_SETUP); },
                                                      [](dunx::CAnalysisSetup& d) {
                                                          Type(&d, d.IDC_REFERENCE_RESISTOR, "47");
                                                          Type(&d, d.IDC_LOW_CUTOFF, "20");
                                                          Type(&d, d.IDC_HIGH_CUTOFF, "2000");
                                                          Choose(&d, d.IDC_SAMPLE_RATE, 6);  // 48000
                                                          Choose(&d, d.IDC_FFT_SIZE, 0);     // 32768
                                                          Choose(&d, d.IDC_AVERAGING, 1);    // Linear
                                                          Type(&d, d.IDC_MAX_AVERAGES, "4");
                                                          Click(d, wxID_OK);
                                                      }));
        CHILD_CHECK(dunx::GetImpMeasurementSettings()->ReferenceResistor == 47.0f);

        // 8 ohm behind the 47 ohm reference: the divider on the left input, the generator on the right.
        jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir", "0", std::to_string(8.0 / 55.0),
                                         "--watch", "dunx"});
        CHILD_CHECK(sim.Ready());
        const double plain = MeasureMultitone(server, app, frame, 8.0);
        std::fprintf(stderr, "8 ohm behind 47 ohm: worst %.4f %%\n", 100 * plain);
        CHILD_CHECK(plain < 0.002);

        // Half an ohm of cable taken off every point.
        CHILD_CHECK(Enabled(frame, dunx::ID_CABLE_COMPENSATION));
        CHILD_CHECK(InNextModal<dunx::CDlgCableComp>([&] { Command(frame, dunx::ID_CABLE_COMPENSATION); },
                                                     [](dunx::CDlgCableComp& d) {
                                                         Type(&d, d.IDC_CABLE_RESISTANCE, "0.5");
                                                         d.SubtractBox()->SetValue(true);
                                                         Click(d, wxID_OK);
                                                     }));
        const double compensated = MeasureMultitone(server, app, frame, 7.5);
        std::fprintf(stderr, "with 0.5 ohm of cable taken off: worst %.4f %%\n", 100 * compensated);
        CHILD_CHECK(compensated < 0.002);

        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
