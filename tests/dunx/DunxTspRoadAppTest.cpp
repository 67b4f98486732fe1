// tests/dunx/DunxTspRoadAppTest.cpp — Dunx started whole, through the sound server and
// the loopback simulator, as a new user estimates a driver: measured in free air, the
// fixed-mass method on that curve, the RLC reading at the cursor and a ZMA export imported
// again; then the free-air curve set as overlay, the driver measured in a closed box and with
// an added mass, and each method's dialog giving the driver's known parameters back, its
// report copied to the clipboard and its "tsp.csv" export proposed.
// The simulator's responses and the driver's parameters come from
// tests/impedance/fixtures/make_divider_responses.py.
#include "support/SoundServer.h"
#include "DunxAppStart.h"
#include "dunx/DunxDevicesDlg.h"
#include "dunx/DunxDoc.h"
#include "impedance/DunxEngine.h"
#include "dunx/DunxMeasureBar.h"
#include "impedance/DunxSettings.h"
#include "dunx/EstimationDialogs.h"
#include "dunx/ImpedanceDialogs.h"
#include "impedance/ImpedanceText.h"
#include "support/ChildProcess.h"
#include "support/GuiWait.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CDunxApp);

namespace {

std::map<std::string, double> DriverTruth() {
    std::map<std::string, double> truth;
    std::ifstream in(std::string(KELVO_FIXTURE_DIR) + "/driver_truth.txt");
    std::string key;
    double value = 0;
    while (in >> key >> value) truth[key] = value;
    return truth;
}

bool Near(double value, double expected, double relative) { return std::fabs(value / expected - 1) <= relative; }

CDunxDoc* Current(CDunxApp* app) { return dynamic_cast<CDunxDoc*>(app->DocManager()->GetCurrentDocument()); }

// A multitone run to its last average (a frame that lost samples is captured again, and a
// run stopped by them is taken again) with the
// simulator playing `response`'s divider on the measured input and the generator on the
// reference input.
void MeasureThrough(const std::string& server, CDunxApp* app, dunx::CMainFrame* frame, const std::string& response) {
    jacktest::Simulator sim(server, {"--fir", "1", "--channel-fir-file", "0",
                                     std::string(KELVO_FIXTURE_DIR) + "/" + response, "--watch", "dunx"});
    CHILD_CHECK_OR_EXIT(sim.Ready());
    CHILD_CHECK_OR_EXIT(MeasureThroughLostCycles(server, [&] {
        Command(frame, dunx::CMainFrame::ID_RECORD_START);
        CHILD_CHECK_OR_EXIT(dunx::SoundIsInputOpen());
        const bool finished = WaitUntil([] { return !dunx::SoundIsInputOpen(); }, 30000) && WaitUntilIdle();
        Command(frame, dunx::CMainFrame::ID_RECORD_STOP);
        return finished;
    }));
    CHILD_CHECK_OR_EXIT(Current(app) && Current(app)->m_measured.count > 100);
}

// Answers every file dialog with Cancel, keeping the name it proposed: the toolkit's file
// chooser cannot be filled in without being shown.
class FileDialogAnswer : public wxModalDialogHook {
public:
    FileDialogAnswer() { Register(); }
    ~FileDialogAnswer() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* files = wxDynamicCast(dialog, wxFileDialog);
        if (!files) return wxID_NONE;
        ++shown;
        proposed = files->GetFilename();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    int shown = 0;
    wxString proposed;
};

wxString ClipboardText() {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return "";
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return got ? data.GetText() : wxString();
}

struct DialogInputs {
    const char* resistor;
    const char* diameter;
    int thirdId;
    std::string third;
};

// Runs one estimation dialog from the Analyze menu as a user fills it in and presses
// Calculate, Copy and Export; returns the model it estimated, its copied report and the
// name the export proposed.
struct DialogResult {
    SpeakerModel model;
    wxString report, copied, exportName;
    bool ran = false;
};
DialogResult EstimateInDialog(dunx::CMainFrame* frame, int command, const DialogInputs& in) {
    DialogResult result;
    result.ran = InNextModal<CDlgEstTsp>([&] { Command(frame, command); }, [&](CDlgEstTsp& d) {
        auto type = [&](int id, const wxString& text) { dynamic_cast<wxTextCtrl*>(d.FindWindow(id))->SetValue(text); };
        type(dunx::IDC_TSP_RESISTOR, in.resistor);
        type(dunx::IDC_TSP_DIAMETER, in.diameter);
        type(in.thirdId, in.third);
        // The plain method: no fit, Re as typed, no baffle.
        for (int id : {dunx::IDC_TSP_EST_INDUCTION, dunx::IDC_TSP_USE_LSE, dunx::IDC_TSP_ESTIMATE_RE,
                       dunx::IDC_TSP_MOUNTED_IN_IB})
            dynamic_cast<wxCheckBox*>(d.FindWindow(id))->SetValue(false);
        Click(d, dunx::IDC_TSP_CALCULATE);
        result.model = d.Estimation().Model();
        result.report = d.ReportText();
        Click(d, dunx::IDC_TSP_COPY);
        result.copied = ClipboardText();
        FileDialogAnswer files;
        Click(d, dunx::IDC_TSP_EXPORT);
        if (files.shown == 1) result.exportName = files.proposed;
        Click(d, wxID_OK);
    });
    return result;
}

void Print(const char* method, const SpeakerModel& m) {
    std::fprintf(stderr, "%s: Fs %.3f Qes %.4f Qms %.4f Qts %.4f Vas %.3f l Mms %.3f g\n", method, m.Fs, m.Qes, m.Qms,
                 m.Qts, m.Vas * 1000, m.Mms * 1000);
}

}  // namespace

TEST(DunxTspRoadApp, DriverMeasuredInFreeAirInABoxAndWithAMassGivesItsParametersBack) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    const std::map<std::string, double> truth = DriverTruth();
    ASSERT_EQ(truth.size(), 11u);
    const int code = RunDunxOnServer(server, [&](CDunxApp* app, dunx::CMainFrame* frame, RecordingMessages& messages,
                                                 const std::filesystem::path& folder) {
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = 48000;
        // Bins of 0.73 Hz: the methods read each resonance at its nearest bin.
        s.FFTLength = 65536;
        s.RefChannel = 1;
        s.ReferenceResistor = 100;
        // Up to 700 Hz the curve keeps under the 1000 points a ZMA import takes.
        s.LowCutOffHz = 15;
        s.HighCutOffHz = 700;
        s.AvgType = 1;
        s.NumAverages = 4;
        Choose(frame, dunx::ID_GENERATOR_TYPE, 1);  // Multitone
        auto at = [&](const char* key) { return truth.at(key); };
        const double relative = 0.03;

        MeasureThrough(server, app, frame, "driver_free.fir");
        CDunxDoc* doc = Current(app);
        {  // the fixed-mass method on the free-air curve alone
            const DialogResult fixed = EstimateInDialog(
                frame, dunx::ID_ANALYZE_FIXED_MASS, {"6", "15", dunx::IDC_TSP_MASS, std::to_string(at("StaticMass"))});
            CHILD_CHECK(fixed.ran);
            Print("fixed mass", fixed.model);
            CHILD_CHECK(Near(fixed.model.Fs, at("Fs"), relative) && Near(fixed.model.Qes, at("Qes"), relative) &&
                        Near(fixed.model.Qms, at("Qms"), relative) && Near(fixed.model.Qts, at("Qts"), relative));
            CHILD_CHECK(Near(fixed.model.Mms * 1000, at("Mms"), relative) &&
                        Near(fixed.model.Vas * 1000, at("Vas"), relative));
            CHILD_CHECK(fixed.copied == fixed.report && fixed.report.Contains("Vas"));
            CHILD_CHECK(fixed.exportName == "tsp.csv");
            CHILD_CHECK(doc->m_model.flags == fixed.model.flags && doc->m_model.Vas == fixed.model.Vas);
        }
        {  // RLC at a cursor at 100 Hz, above the resonance where the motional part is capacitive
            int i = 0;
            while (i < doc->m_measured.count - 1 && doc->m_measured.frequency[i] < 100) ++i;
            doc->m_measured.cursor = i;
            const double f = doc->m_measured.frequency[i], w = 2 * M_PI * f, w0 = 2 * M_PI * at("Fs");
            const std::complex<double> s(0, w);
            const std::complex<double> z = at("Re") + s * 0.4e-3 +
                                           at("Re") * at("Qms") / at("Qes") * (s * w0 / at("Qms")) /
                                               (s * s + s * w0 / at("Qms") + w0 * w0);
            const double microfarad = -1e6 / (w * z.imag());
            ImpReportLines lines;
            CHILD_CHECK(InNextModal<CDlgImpReport>([&] { Command(frame, dunx::ID_ANALYZE_RLC); },
                                                   [&](CDlgImpReport& d) { lines = d.Lines(); }));
            double r = 0, c = 0;
            CHILD_CHECK(std::sscanf(lines.resistance.c_str(), "R = %lf Ohm", &r) == 1);
            CHILD_CHECK(std::sscanf(lines.reactive.c_str(), "C = %lf uF", &c) == 1);
            std::fprintf(stderr, "RLC at %.2f Hz: %s, %s; model R %.4f C %.2f uF\n", f, lines.resistance.c_str(),
                         lines.reactive.c_str(), z.real(), microfarad);
            CHILD_CHECK(lines.title == "Capacitive impedance Z = R + 1/jwC at:");
            CHILD_CHECK(Near(r, z.real(), 0.01) && Near(c, microfarad, 0.01));
        }
        {  // ZMA: the export asks for its file; the file written and imported holds the points
            const CImpCurve measured = doc->m_measured;
            FileDialogAnswer files;
            Command(frame, dunx::ID_EXPORT_ZMA);
            CHILD_CHECK(files.shown == 1);
            const std::string path = (folder / "driver.zma").string();
            CHILD_CHECK(WriteImpedanceText(path, measured, ImpedanceTextKind::PlainZma, '.'));
            CHILD_CHECK(dunx::ImportImpedanceFile(doc, path));
            CHILD_CHECK(doc->m_measured.count == measured.count);
            for (int i = 0; i < measured.count; ++i) {
                // "%.3f" text: half a thousandth, plus what a float holds of the number.
                auto same = [](float a, float b) { return std::fabs(a - b) <= 0.0005 + 1e-6 * std::fabs(b); };
                CHILD_CHECK(same(doc->m_measured.frequency[i], measured.frequency[i]) &&
                            same(doc->m_measured.magnitude[i], measured.magnitude[i]) &&
                            same(doc->m_measured.phase[i], measured.phase[i]));
            }
        }

        Command(frame, dunx::ID_OVERLAY_SET);
        CHILD_CHECK(doc->m_overlay.count == doc->m_measured.count);
        MeasureThrough(server, app, frame, "driver_box.fir");
        CHILD_CHECK(Current(app) == doc);
        {
            const DialogResult box = EstimateInDialog(frame, dunx::ID_ANALYZE_CLOSED_BOX,
                                                      {"6", "15", dunx::IDC_TSP_VOLUME, std::to_string(at("BoxVolume"))});
            CHILD_CHECK(box.ran);
            Print("closed box", box.model);
            CHILD_CHECK(Near(box.model.Fs, at("Fs"), relative) && Near(box.model.Qes, at("Qes"), relative) &&
                        Near(box.model.Qms, at("Qms"), relative) && Near(box.model.Qts, at("Qts"), relative));
            CHILD_CHECK(Near(box.model.Vas * 1000, at("Vas"), relative) &&
                        Near(box.model.Mms * 1000, at("Mms"), relative));
            CHILD_CHECK(box.copied == box.report && box.report.Contains("Vas"));
            CHILD_CHECK(box.exportName == "tsp.csv");
        }
        MeasureThrough(server, app, frame, "driver_mass.fir");
        {
            const DialogResult mass = EstimateInDialog(
                frame, dunx::ID_ANALYZE_ADDED_MASS, {"6", "15", dunx::IDC_TSP_MASS, std::to_string(at("AddedMass"))});
            CHILD_CHECK(mass.ran);
            Print("added mass", mass.model);
            CHILD_CHECK(Near(mass.model.Fs, at("Fs"), relative) && Near(mass.model.Qes, at("Qes"), relative) &&
                        Near(mass.model.Qms, at("Qms"), relative) && Near(mass.model.Qts, at("Qts"), relative));
            CHILD_CHECK(Near(mass.model.Mms * 1000, at("Mms"), relative) &&
                        Near(mass.model.Vas * 1000, at("Vas"), relative));
            CHILD_CHECK(mass.copied == mass.report && mass.exportName == "tsp.csv");
        }
        for (const std::string& shown : messages.shown) std::fprintf(stderr, "message: %s\n", shown.c_str());
        CHILD_CHECK(messages.shown.empty());

        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
