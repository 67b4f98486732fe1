// Kelvo as a whole, driven through its own commands: open a response, move cursor and marker
// with keys and side-bar controls, zoom and scroll; measure with the MLS page into the
// in-process loopback device, see the peak at sample 300, save and reopen. Each case runs
// the application object in a child process of its own.
#include "support/SoundServer.h"
#include "../audio/LoopbackPcm.h"

#include "audio/AsioWrapper.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "kelvo/MainFrame.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/SettingsRecords.h"
#include "ir/MlsPage.h"
#include "ir/PirMeasSheet.h"
#include "ir/PirView.h"
#include "support/GuiWait.h"
#include "support/ChildProcess.h"
#include "support/KelvoAppStart.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "ui/GraphWindow.h"

#include <gtest/gtest.h>
#include <typeinfo>
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/docview.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CRtaApp);

namespace {

LoopbackPcm loopback;

void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(CMainFrame::Get());
    CMainFrame::Get()->ProcessWindowEvent(event);
}

// A control of a dialog bar, as the user clicks it.
void Button(int id) {
    wxWindow* button = CMainFrame::Get()->Bar(1078)->FindWindow(id);
    if (!button)
        button = CMainFrame::Get()->Bar(158)->FindWindow(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void Spin(int id, bool up) {
    auto* spin = wxDynamicCast(CMainFrame::Get()->Bar(1078)->FindWindow(id), wxSpinButton);
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// A key as GTK reports it: Shift keys carry their raw key values.
void Key(wxWindow* window, wxEventType type, int code, unsigned raw = 0, bool shift = false, bool ctrl = false) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_rawCode = raw;
    event.SetShiftDown(shift);
    event.SetControlDown(ctrl);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void ShiftedKey(wxWindow* window, unsigned shiftRaw, int code) {
    Key(window, wxEVT_KEY_DOWN, WXK_SHIFT, shiftRaw, true);
    Key(window, wxEVT_KEY_DOWN, code, 0, true);
    Key(window, wxEVT_KEY_UP, WXK_SHIFT, shiftRaw, false);
}


CPirView* CurrentView(CRtaApp* app) { return wxDynamicCast(app->DocManager()->GetCurrentView(), CPirView); }

// Runs the measurement command with the MLS page recording once; true when it finished.
// `pageFound` (when given) tells whether the sheet opened on the MLS page.
bool MeasureOnce(int timeoutMs = 30000, bool* pageFound = nullptr) {
    bool finished = false;
    wxTheApp->CallAfter([&] {
        CPirMeasSheet* sheet = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* s = dynamic_cast<CPirMeasSheet*>(w))
                sheet = s;
        if (!sheet)
            return;
        auto* page = dynamic_cast<CMlsPage*>(sheet->GetBookCtrl()->GetCurrentPage());
        if (pageFound)
            *pageFound = page != nullptr;
        if (!page) {
            sheet->EndModal(wxID_CANCEL);
            return;
        }
        dynamic_cast<wxCheckBox*>(page->FindWindow(IDC_MLS_CLOSE_AFTER))->SetValue(true);
        auto* record = dynamic_cast<wxToggleButton*>(page->FindWindow(IDC_MLS_RECORD));
        record->SetValue(true);
        wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, IDC_MLS_RECORD);
        toggle.SetEventObject(record);
        toggle.SetInt(1);
        record->HandleWindowEvent(toggle);
        finished = WaitUntil([&] { return page->ResultReady == 1; }, timeoutMs);
        if (!finished)
            sheet->EndModal(wxID_CANCEL);
    });
    Command(172);  // Ctrl+R: runs the sheet until the measurement closes it
    return finished;
}

// The frame's controls come from the screen; the view's canvas, a window of its own that a
// screen read under the virtual display does not return, is drawn by the canvas itself.
bool SaveScreenshot(wxWindow* frame, CGraphWindow* canvas, const std::string& name) {
    WaitUntilIdle();  // every pending paint reaches the screen
    const wxRect rect = frame->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        const wxRect area = canvas->GetScreenRect();
        memory.DrawBitmap(canvas->RenderBitmap(area.GetSize()), area.x - rect.x, area.y - rect.y);
    }
    std::filesystem::create_directories(KELVO_BINARY_DIR "/artifacts");
    return bitmap.SaveFile(KELVO_BINARY_DIR "/artifacts/" + name, wxBITMAP_TYPE_PNG);
}

}  // namespace

TEST(PirViewApp, OpenNavigateSaveAndReopen) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        wxInitAllImageHandlers();
        CMainFrame* frame = CMainFrame::Get();
        CHILD_CHECK(frame && frame->Mode == 32798);
        frame->SetSize(wxSize(1000, 700));
        SetOnLoadCursorPosFlag(2);  // cursor and marker from the file

        // File > Open after its dialog.
        const wxString path = KELVO_FIXTURE_DIR "/response_48k.pir";
        CHILD_CHECK(app->DocManager()->CreateDocument(path, wxDOC_SILENT) != nullptr);
        CPirView* view = CurrentView(app);
        CHILD_CHECK(view);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        CHILD_CHECK(frame->GetTitle() == "response_48k.pir - Kelvo");
        WaitUntilIdle();
        view->Redraw();
        const PirGraphModel& m = view->Model();
        CHILD_CHECK(m.Count() == 8192);
        CHILD_CHECK(m.PeakIndex() == 1500);
        CHILD_CHECK(m.FirstSample() == 1200);
        CHILD_CHECK(m.Cursor() == 1234);
        CHILD_CHECK(m.Marker() == 2000);
        CHILD_CHECK(m.PlotWidth() > 500);
        CHILD_CHECK(m.TitleText() == "Impulse response (mV/V)" || m.TitleText() == "Impulse response (V/V)");

        // The tool bar's "Cursor at max", then the read-out with the gate to the marker.
        Command(1499);
        CHILD_CHECK(m.Cursor() == 1500);
        CHILD_CHECK(m.CursorReadout() == "Cursor: 500.000 mV, 31.250ms (1500)  Gate: 10.417ms (500)");

        // Left Shift moves the cursor, right Shift the marker.
        wxWindow* canvas = view->Canvas();
        ShiftedKey(canvas, 0xffe1, WXK_LEFT);
        CHILD_CHECK(m.Cursor() == 1499);
        CHILD_CHECK(m.Marker() == 2000);
        ShiftedKey(canvas, 0xffe2, WXK_RIGHT);
        CHILD_CHECK(m.Cursor() == 1499);
        CHILD_CHECK(m.Marker() == 2001);
        Key(canvas, wxEVT_KEY_DOWN, WXK_HOME);
        CHILD_CHECK(m.Cursor() == 300);

        // Side bar: delete and set the marker, zoom all, zoom to the gate, scroll.
        Button(1101);
        CHILD_CHECK(!view->HasMarker());
        Button(1099);
        CHILD_CHECK(view->HasMarker() && m.Marker() == 300);
        Key(canvas, wxEVT_KEY_DOWN, WXK_HOME, 0, false, true);  // Ctrl+Home: marker to 300
        Command(1499);                                          // cursor back on the peak
        Button(1088);
        CHILD_CHECK(m.SamplesPerPixel() == 8192 / m.PlotWidth());
        CHILD_CHECK(m.FirstSample() == 0);
        Button(1087);  // a gate of 1200 samples
        if (1200 < m.PlotWidth()) {
            CHILD_CHECK(m.SamplesPerPixel() == 1);
            CHILD_CHECK(m.PixelsPerSample() == std::min(m.PlotWidth() / 1200, 8));
        } else {
            CHILD_CHECK(m.SamplesPerPixel() == 1200 / m.PlotWidth() + 1);
        }
        CHILD_CHECK(m.FirstSample() == 300);
        view->Redraw();
        CHILD_CHECK(SaveScreenshot(frame, dynamic_cast<CGraphWindow*>(view->Canvas()), "kelvo-gate-zoom.png"));
        const int spp = m.SamplesPerPixel();
        Spin(1086, true);  // the right arrow: later samples
        CHILD_CHECK(m.FirstSample() == 300 + 40 * spp);
        Spin(1086, false);
        CHILD_CHECK(m.FirstSample() == 300);
        Spin(1312, true);  // gain up
        CHILD_CHECK(m.VerticalScale() == 256);
        Spin(1309, false);  // offset up
        CHILD_CHECK(m.VerticalOffset() == (m.PlotHeight() / 10) / 2);
        Button(1089);
        CHILD_CHECK(m.VerticalOffset() == 0);

        // Painting writes cursor and marker into the header; saving keeps them.
        view->Redraw();
        CHILD_CHECK(doc->Header.CursorPos == 1500);
        CHILD_CHECK(doc->Header.MarkerPos == 300);
        const std::string saved = (config.Path() / "saved.pir").string();
        CHILD_CHECK(doc->OnSaveDocument(saved));
        CHILD_CHECK(app->DocManager()->CreateDocument(saved, wxDOC_SILENT) != nullptr);
        view = CurrentView(app);
        CHILD_CHECK(view->Model().Cursor() == 1500);
        CHILD_CHECK(view->Model().Marker() == 300);
        CHILD_CHECK(view->Model().PeakIndex() == 1500);
        CHILD_CHECK(messages.shown.empty());
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(PirViewApp, MeasureWithMlsShowsThePeakAtSample300) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        wxInitAllImageHandlers();
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        WaitUntilIdle();

        loopback.Reset();
        WdmSetBackend(&loopback);
        SoundSetDriverType(0);
        GetDeviceSettings()->PcmFormat = 5;  // the loop is exact in float
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.MlsLength = 16383;
        s.SampleRate = 48000;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CloseOnRecording = 1;
        app->LastMeasurementPage = 2;

        CPirView* view = CurrentView(app);
        CHILD_CHECK(view);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        bool pageFound = false;
        const bool finished = MeasureOnce(20000, &pageFound);
        CHILD_CHECK(pageFound);
        CHILD_CHECK(finished);
        CHILD_CHECK(app->LastMeasurementPage == 2);

        // The document holds the loop's response: a unit impulse at sample 300.
        CHILD_CHECK(doc->Header.NumSamples == 16383);
        CHILD_CHECK(doc->Header.ExcitationType == 12);
        CHILD_CHECK(doc->Header.RecordKind == 1);
        CHILD_CHECK(std::fabs(doc->Samples[300] - 1.0f) < 1e-4f);
        CHILD_CHECK(std::fabs(doc->Samples[301] + 1.0f / 16383) < 1e-4f);
        CHILD_CHECK(view->Model().PeakIndex() == 300);
        CHILD_CHECK(view->Model().Count() == 16383);
        // A measurement exists nowhere else yet: closing must ask to save it.
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(frame->GetTitle() == "Untitled - Kelvo");
        const wxString left = frame->GetStatusBar()->GetStatusText(1);
        CHILD_CHECK(left.StartsWith(" L:") && left != " L:-100.0");
        view->Redraw();
        CHILD_CHECK(SaveScreenshot(frame, dynamic_cast<CGraphWindow*>(view->Canvas()), "kelvo-measured-response.png"));

        const std::string saved = (config.Path() / "measured.pir").string();
        CHILD_CHECK(doc->OnSaveDocument(saved));
        CHILD_CHECK(!doc->IsModified());
        CHILD_CHECK(app->DocManager()->CreateDocument(saved, wxDOC_SILENT) != nullptr);
        view = CurrentView(app);
        doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        CHILD_CHECK(doc->Header.NumSamples == 16383);
        CHILD_CHECK(std::fabs(doc->Samples[300] - 1.0f) < 1e-4f);
        CHILD_CHECK(view->Model().PeakIndex() == 300);
        CHILD_CHECK(messages.shown.empty());

        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        frame->Destroy();
        app->OnExit();
        WdmSetBackend(nullptr);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// What other windows call: a record handed to the view keeps cursor and marker where they
// still lie inside it; Home on a short record stays inside; a right click in the left
// margin switches the amplitude axis to display units.
TEST(PirViewApp, RecordsHandedToTheView) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        frame->SetSize(wxSize(1000, 700));
        WaitUntilIdle();
        CPirView* view = CurrentView(app);
        CHILD_CHECK(view);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // The four modes are offered.
        wxMenuBar* menus = frame->GetMenuBar();
        CHILD_CHECK(menus->FindItem(32798) != nullptr);
        CHILD_CHECK(menus->FindItem(32796) != nullptr);
        CHILD_CHECK(menus->FindItem(32797) != nullptr);
        CHILD_CHECK(menus->FindItem(32799) != nullptr);

        std::vector<float> samples(4000, 0.0f);
        samples[700] = 0.25f;
        PirHeader header = doc->Header;
        header.NumSamples = 4000;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48.0f;
        header.RecordKind = 0;  // a signal record
        view->SetDocumentRecord(header, samples.data(), 0.5f, 1.0f);
        CHILD_CHECK(frame->GetStatusBar()->GetStatusText(1) == " L:-6.0");
        CHILD_CHECK(frame->GetStatusBar()->GetStatusText(2) == " R:OVRL");
        CHILD_CHECK(doc->Header.NumSamples == 4000);
        CHILD_CHECK(doc->Samples[700] == 0.25f);
        CHILD_CHECK(doc->IsModified());  // a recording exists nowhere else
        CHILD_CHECK(frame->GetTitle() == "Untitled - Kelvo");
        view->Redraw();
        CHILD_CHECK(view->Model().TitleText().rfind("Time record (", 0) == 0);

        // A longer record keeps cursor and marker, a shorter one drops a marker behind its end.
        Command(1499);
        Command(32818);
        CHILD_CHECK(view->HasMarker() && view->Model().Marker() == 700);
        Key(view->Canvas(), wxEVT_KEY_DOWN, WXK_HOME);
        CHILD_CHECK(view->Model().Cursor() == 300);
        header.NumSamples = 8000;
        view->SetDocumentRecord(header, std::vector<float>(8000, 0.01f).data(), 0.1f, 0.1f);
        CHILD_CHECK(view->Model().Cursor() == 300);
        CHILD_CHECK(view->Model().Marker() == 700);
        header.NumSamples = 500;
        view->SetDocumentRecord(header, std::vector<float>(500, 0.01f).data(), 0.1f, 0.1f);
        CHILD_CHECK(view->Model().Cursor() == 300);
        CHILD_CHECK(!view->HasMarker());
        header.NumSamples = 200;
        view->SetDocumentRecord(header, std::vector<float>(200, 0.01f).data(), 0.1f, 0.1f);
        CHILD_CHECK(view->Model().Cursor() == 0);
        Key(view->Canvas(), wxEVT_KEY_DOWN, WXK_HOME);  // 300 lies behind this record's end
        CHILD_CHECK(view->Model().Cursor() == 199);
        Key(view->Canvas(), wxEVT_KEY_DOWN, WXK_HOME, 0, false, true);
        CHILD_CHECK(view->Model().Marker() == 199);
        view->ClearMarker();
        CHILD_CHECK(!view->HasMarker());

        // Right click in the left margin: display units.
        view->Redraw();
        const GraphLayout& g = view->Model().Layout();
        wxMouseEvent click(wxEVT_RIGHT_DOWN);
        click.m_x = g.left.left + 2;
        click.m_y = (g.plot.top + g.plot.bottom) / 2;
        click.SetEventObject(view->Canvas());
        view->Canvas()->GetEventHandler()->ProcessEvent(click);
        CHILD_CHECK(view->Model().TitleText() == "Time record (x LSB)");

        // B/W background and the gate in metres, from the menu.
        const int bw = GetIsBWBkgColor();
        Command(37545);
        CHILD_CHECK(GetIsBWBkgColor() == !bw);
        CHILD_CHECK(dynamic_cast<CGraphWindow*>(view->Canvas())->IsBw() == !bw);
        Command(37545);
        CHILD_CHECK(GetIsBWBkgColor() == bw);
        // The main frame's thick-line option: the view rebuilds its pens from it.
        SetPirViewThickPen(1);
        view->UpdateColors();
        CHILD_CHECK(dynamic_cast<CGraphWindow*>(view->Canvas())->ThickLines());
        CHILD_CHECK(dynamic_cast<CGraphWindow*>(view->Canvas())->Pens().plot1.GetWidth() == 2);
        SetPirViewThickPen(0);
        view->UpdateColors();
        CHILD_CHECK(dynamic_cast<CGraphWindow*>(view->Canvas())->Pens().plot1.GetWidth() == 1);
        CHILD_CHECK(menus->FindItem(57634) != nullptr);
        Key(view->Canvas(), wxEVT_KEY_DOWN, WXK_HOME, 0, false, true);  // marker at 199, cursor 199
        Key(view->Canvas(), wxEVT_KEY_DOWN, WXK_DELETE);                // cursor 0: a gate of 199 samples
        const int metres = GetGateTimeInMeters();
        Command(37742);
        CHILD_CHECK(GetGateTimeInMeters() == !metres);
        const std::string readout = view->Model().CursorReadout();
        CHILD_CHECK((readout.find(" cm@") != std::string::npos) == !metres);
        Command(37742);

        view->UpdateFromDocument();
        CHILD_CHECK(view->Model().Count() == 200);
        CHILD_CHECK(messages.shown.empty());
        doc->Modify(false);  // the exit would ask to save the recording
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Through the sound server with the stream driver: the loopback device simulator passes the
// MLS through a known response (a direct sound and reflections), which the document must
// then hold, first tap at sample 300, as the MLS measures it: ((L + 1) h - sum h) / L.
TEST(PirViewApp, MeasureThroughTheSoundServerHoldsTheSimulatorsResponse) {
    const std::string server = jacktest::SharedServer();
    KELVO_NEED_SOUND_SERVER(server);
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        jacktest::SharedServerLock lock;
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CMainFrame* frame = CMainFrame::Get();
        const int index = jacktest::DriverIndexOf(server);
        CHILD_CHECK(index >= 0);
        SoundSetDriverType(1);
        AsioSetDevice(server, 0, 0);
        GetDeviceSettings()->PcmFormat = 5;
        PirMeasurementSettings& s = *GetPirMeasurementSettings();
        s.MlsLength = 16383;
        s.SampleRate = 48000;
        s.NumAverages = 1;
        s.InputChannel = 0;
        s.DualChannel = 0;
        s.InvertPhase = 0;
        s.CloseOnRecording = 1;
        app->LastMeasurementPage = 2;

        const auto& h = jacktest::SparseResponse::kTaps;
        const auto& at = jacktest::SparseResponse::kAt;
        const double sum = jacktest::SparseResponse::TapSum();
        const std::string argument = jacktest::SparseResponse::FirArgument();
        jacktest::Simulator simulator(server, {"--fir", argument, "--watch", "kelvo"});
        CHILD_CHECK(simulator.Ready());

        CPirView* view = CurrentView(app);
        auto* doc = wxDynamicCast(view->GetDocument(), CRtaDoc);
        // A lost server cycle on a loaded machine spoils a measurement: only one during which
        // the server lost no cycle is judged.
        jacktest::UndisturbedRuns runs(server);
        const bool measured = runs.Run([] { return MeasureOnce(); });
        if (!measured)
            std::fputs(runs.Story().c_str(), stderr);
        CHILD_CHECK(measured);
        CHILD_CHECK(doc->Header.NumSamples == 16383);
        CHILD_CHECK(view->Model().PeakIndex() == 300);
        const double L = 16383;
        for (int i = 0; i < 6; ++i) {
            const double expected = ((L + 1) * h[i] - sum) / L;
            CHILD_CHECK(std::fabs(doc->Samples[300 + at[i]] - expected) < 1e-3);
        }
        CHILD_CHECK(doc->IsModified());
        CHILD_CHECK(frame->GetStatusBar()->GetStatusText(1) != " L:-100.0");
        SoundCloseOutputIfOpen();
        SoundCloseInputIfOpen();
        SoundSetDriverType(0);
        doc->Modify(false);  // the exit would ask to save the measurement
        frame->Destroy();
        app->OnExit();
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The view's windows open from their commands, each as a modal dialog over the view: the
// energy-time curve and the file information for any record, the step response only for an
// impulse response, and the signal recorder.
TEST(PirViewApp, AnalysisWindowsOpenFromTheirCommands) {
    TempFolder config;
    const int code = InChild([&] {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        RecordingMessages messages;
        CRtaApp* app = nullptr;
        CHILD_CHECK(StartApplication(app));
        CHILD_CHECK(app->DocManager()->CreateDocument(KELVO_FIXTURE_DIR "/response_48k.pir", wxDOC_SILENT));
        auto* doc = wxDynamicCast(CurrentView(app)->GetDocument(), CRtaDoc);
        // Runs `command` and closes the modal dialog it opens; the dialog's class name.
        auto opened = [](int command) {
            wxString name;
            wxTheApp->CallAfter([&name] {
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal()) {
                        name = dialog->GetClassInfo()->GetClassName();
                        if (name.empty() || name == "wxDialog")
                            name = typeid(*dialog).name();
                        dialog->EndModal(wxID_CANCEL);
                    }
            });
            Command(command);
            WaitUntilIdle();
            return name;
        };
        CHILD_CHECK(opened(kFramePirEtc).Contains("Etc"));
        CHILD_CHECK(opened(kFramePirStepResponse).Contains("Step"));
        CHILD_CHECK(opened(kFramePirFileInfo).Contains("PirInfo"));
        CHILD_CHECK(opened(kFramePirSignalRecord).Contains("SigRec"));
        CHILD_CHECK(messages.shown.empty());

        doc->Header.RecordKind = 0;  // a signal record has no step response
        CHILD_CHECK(opened(kFramePirStepResponse).empty());
        CHILD_CHECK(messages.shown.size() == 1);
        CHILD_CHECK(messages.shown[0] == "To use this analysis, record or import impulse response file!");
        CHILD_CHECK(opened(kFramePirEtc).Contains("Etc"));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
