// analyser/RtaView.cpp — the spectrum analyser view: block handling, what its canvas asks
// of it, and the analyser's menu commands.
#include "analyser/RtaView.h"

#include "analyser/RtaDialogs.h"
#include "analyser/RtaExport.h"
#include "analyser/RtaTargets.h"
#include "audio/SoundEngine.h"
#include "fr/FrCompData.h"
#include "fr/TargetDialogs.h"
#include "core/GraphColors.h"
#include "ir/RtaDoc.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/GraphImage.h"
#include "ui/TextHelpers.h"
#include "dsp/WindowFunctions.h"
#include "ui/SaveFileDialog.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textdlg.h>
#include <wx/window.h>

#include <algorithm>
#include <fstream>

namespace {

// Length in floats of one work array. The constructor allocates three of these in one block and
// WorkArray steps through it by the same amount, so both must keep using this constant.
constexpr int kWorkFloats = kBlockBufferSamples;

// One missing buffer is enough to answer false, and the constructor then allocates all three
// arrays itself instead of mixing process buffers with its own.
bool RtaBuffersReady() {
    return GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() && GetGeneratorWorkBufferUpper();
}

// An empty own means the process buffers are in use, so the pointer returned belongs to them and
// not to the view. Otherwise the answer points into own: which = 2 starts at 2 * kWorkFloats.
// There is no range check, so which must be 0, 1 or 2, and own must not be resized while the
// pointers are in use.
float* WorkArray(std::vector<float>& own, int which) {
    if (own.empty()) {
        float* buffers[3] = {GetLeftCaptureBufferUpper(), GetRightCaptureBufferUpper(), GetGeneratorWorkBufferUpper()};
        return buffers[which];
    }
    return own.data() + std::size_t(which) * kWorkFloats;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CRtaView, CLiveFrequencyView);

// The ranges are wider than the commands handled, so the handlers sort by id and skip what they do
// not know. 165 and 194 lie outside the wide ranges and have entries of their own. An id added to
// the enum also needs to fall within one of these ranges, for the command and for its menu state.
wxBEGIN_EVENT_TABLE(CRtaView, CLiveFrequencyView)
    EVT_MENU_RANGE(ID_RTA_SET_OVERLAY, ID_RTA_SAVE_OVERLAY, CRtaView::OnOverlayCommand)
    EVT_MENU_RANGE(ID_RTA_SET_FIXED_OVERLAY, ID_RTA_SAVE_MULTITONE, CRtaView::OnTargetCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_SET_FIXED_OVERLAY, ID_RTA_SAVE_MULTITONE, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_SET_OVERLAY, ID_RTA_SAVE_OVERLAY, CRtaView::OnUpdateCommand)
    EVT_MENU_RANGE(ID_RTA_EXPORT_TEXT, ID_RTA_EXPORT_TEXT, CRtaView::OnCommand)
    EVT_MENU_RANGE(ID_RTA_FIT_TOP, ID_RTA_FIT_TOP, CRtaView::OnCommand)
    EVT_MENU_RANGE(32776, 32879, CRtaView::OnCommand)
    EVT_MENU_RANGE(37530, 37568, CRtaView::OnCommand)
    EVT_MENU_RANGE(37758, 37849, CRtaView::OnCommand)
    EVT_UPDATE_UI_RANGE(ID_RTA_EXPORT_TEXT, ID_RTA_EXPORT_TEXT, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(32776, 32879, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37530, 37568, CRtaView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37758, 37849, CRtaView::OnUpdateCommand)
wxEND_EVENT_TABLE()

CRtaView::CRtaView()
    : ownWork_(RtaBuffersReady() ? 0 : 3 * std::size_t(kWorkFloats), 0.0f),
      model_(GetRtaViewSettings(), *GetRtaSettings(), WorkArray(ownWork_, 0), WorkArray(ownWork_, 1),
             WorkArray(ownWork_, 2)),
      graph_(&model_) {
    // The initialisers above rely on ownWork_ being declared before model_ and graph_: it has its
    // final size before WorkArray takes pointers into it. The overlay is a static object, so its
    // address stays good for the whole life of the view.
    model_.SetOverlay(&AnalyzerOverlay());
    // Held as a function object, so a caller can put another source of the offset in place of the
    // dialog. Cancel returns false and leaves *offset untouched.
    AskTargetOffset = [this](float* offset) {
        CDlgScallingTarget dialog(GetFrame());
        if (dialog.ShowModal() != wxID_OK)
            return false;
        *offset = dialog.Offset;
        return true;
    };
    model_.RestartAveraging();
}

// Clears the document's channel records, then gives the model the address of the document's own
// generator settings and the graph the document itself. The objects handed over belong to the
// document, not to the view.
void CRtaView::AttachDocument(CRtaDoc& doc) {
    doc.ClearChannelRecords();
    model_.SetGenerator(&doc.GenSettings);
    graph_.SetDocument(&doc);
}

// Levels are worked out here, at paint time, rather than in OnUpdate, so blocks that arrive faster
// than the canvas paints do not each cost a full level computation.
void CRtaView::PrepareToPaint() {
    // The same test stands before the export and the target curves: current levels are reused, and
    // a length below 4 is not computed at all.
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    // Fitting comes after the recompute so that the top is chosen from the levels about to be
    // drawn.
    if (model_.TakeFitTopRequest())
        model_.FitTop(true);
}

void CRtaView::PlaceCursorAtPixel(int x) { graph_.PlaceCursorAtPixel(x); }

// Runs for a new block: the model takes the block in, and the canvas is only marked for painting.
// PrepareToPaint does the rest when the paint comes.
void CRtaView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    CFrCompData& mic = GetMicFrComp();
    // Set again before each block is taken, so a change to the microphone compensation reaches the
    // model with the next block.
    model_.SetCompensation(mic.UseForSpectra, GetFrCompDbBuffer(), GetFrCompPowerBuffer(), &mic);
    model_.TakeBlock(*doc, *GetRtaSettings());
    // Refresh queues a paint and returns at once; false leaves out erasing the background. There
    // may be no canvas yet, hence the test.
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

// Makes the levels first and the readouts after them. It does not test for staleness itself:
// callers that can live with current levels ask LevelsStale() first, while a change of mode or
// units calls it outright.
void CRtaView::Recompute() {
    model_.RequestLevels();
    model_.ComputeLevels();
    model_.ComputeReadouts();
}

// Writes into the same settings that ThickLinesOn() and ThickGridOn() read back. It does not
// redraw, so that is left to the caller.
void CRtaView::SetThickStyle(int thickLines, int thickGrid) {
    model_.Settings().ThickLines = thickLines;
    model_.Settings().ThickGrid = thickGrid;
}

bool CRtaView::StepModel(LiveStep step, int dir) {
    switch (step) {
    case LiveStep::Top: return model_.StepGraphTop(dir);
    case LiveStep::Range: return model_.StepGraphRange(dir);
    case LiveStep::LowFrequency: return model_.StepLowFrequency(dir);
    case LiveStep::HighFrequency: return model_.StepHighFrequency(dir);
    }
    // Reached for a step that has no case above; false is the answer for a step not taken.
    return false;
}

// Only the height counts. With the plot top at 40, a click at y = 39 opens the scaling dialog and
// one at y = 40 the graph setup, as does a click beside or below the plot.
void CRtaView::OnRightClick(int, int y) {
    if (y < graph_.Plot().top)
        OnSpectrumScaling();
    else
        OnGraphSetup();
}

// The values go into the model before Restyle and Redraw, so both work from the new settings.
void CRtaView::ApplyGraphSetup(const RtaGraphSetupValues& v) {
    model_.TakeGraphSetup(v);
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

// The update flag goes through to the model unchanged. OnSpectrumScaling passes false, since it
// applies the values after the dialog has closed with OK.
void CRtaView::ApplyScale(const RtaScaleValues& v, bool update) {
    model_.TakeScale(v, update);
    Redraw();
}

// The dialog is parented to the canvas when there is one, otherwise to the frame. Its values are
// read after ShowModal returns and before the dialog object goes out of scope.
void CRtaView::OnGraphSetup() {
    CRtaViewPar dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() == wxID_OK)
        ApplyGraphSetup(dialog.Values());
}

void CRtaView::OnSpectrumScaling() {
    CRtaScale dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() == wxID_OK)
        ApplyScale(dialog.Values(), false);
}

// Stale levels are brought up to date first, so the file holds the latest block even if it has not
// been painted.
bool CRtaView::ExportTo(const std::string& path, bool csv) {
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    if (WriteRtaExport(path, model_, csv))
        return true;
    ShowMessage("Cant create file");
    return false;
}

// Where commands have consecutive ids, the setting is the distance from the first id, so the
// enum's order is also the order of the stored values. Renumbering the ids would change what gets
// stored.
void CRtaView::OnCommand(wxCommandEvent& event) {
    RtaViewSettings& s = model_.Settings(); // the graph record itself
    const int id = event.GetId();
    if (id == ID_RTA_EXPORT_TEXT || id == ID_RTA_EXPORT_CSV) {
        const bool csv = id == ID_RTA_EXPORT_CSV;
        const std::string path =
            AskSaveFilePath(GetFrame(), "Export", csv ? "spectrum.csv" : "spectrum.txt", csv ? "csv" : "txt",
                                         csv ? "CSV Excel Files (*.csv)|*.csv" : "Txt Files (*.txt)|*.txt");
        // An empty path is taken as no file chosen, and nothing is written.
        if (!path.empty())
            ExportTo(path, csv);
    } else if (id == ID_RTA_SHOW_DIFFERENCE) {
        // The switch is kept in the analyser settings and copied to the model. Both must change
        // together, because the menu's check mark is read from the model.
        AnalyzerSettings& rta = *GetRtaSettings();
        rta.AnalyserDisplayField = !rta.AnalyserDisplayField;
        model_.SetShowDifference(rta.AnalyserDisplayField != 0);
        Redraw();
    } else if (id == ID_RTA_FIT_TOP) {
        model_.FitTop(false);
        Redraw();
    } else if (id >= ID_RTA_AXIS_LIN && id <= ID_RTA_AXIS_LIN + 3) {
        // For example 37532 - 37530 stores 2, one of the two axis types for which SetFixedOverlay
        // freezes the drawn curve.
        s.FrAxisType = id - ID_RTA_AXIS_LIN;
        Redraw();
    } else if ((id >= ID_RTA_OCTAVE_1 && id <= ID_RTA_OCTAVE_1 + 5) || id == ID_RTA_OCTAVE_24) {
        // The 1/24 octave id is 37541, not next to the run 37534 .. 37539, so it is tested
        // separately and the value comes from OctaveOfCommand instead of a subtraction.
        s.Smoothing = OctaveOfCommand(id);
        Redraw();
    } else if (id >= ID_RTA_MODE_DBFS && id <= ID_RTA_MODE_DBFS + 2) {
        // 32868 - 32866 stores 2 for PSD. Unlike the axis type and smoothing, the mode goes
        // through Recompute() before the redraw.
        s.SpectrumMode = id - ID_RTA_MODE_DBFS;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_UNITS_DBV || id == ID_RTA_UNITS_DBU) {
        // The comparison stores 1 for dBu and 0 for dBV; OnUpdateCommand compares against the same
        // 0 or 1.
        s.LevelUnits = id == ID_RTA_UNITS_DBU;
        Recompute();
        Redraw();
    } else if (id == ID_RTA_SPL_20UPA || id == ID_RTA_SPL_1PA) {
        s.SplUnits = id == ID_RTA_SPL_1PA;
        Recompute();
        Redraw();
    } else if (id >= ID_RTA_WEIGHT_NONE && id <= ID_RTA_WEIGHT_NONE + 3) {
        s.Weighting = id - ID_RTA_WEIGHT_NONE;
    } else if (id == ID_RTA_SHOW_RMS) {
        s.ShowRms = !s.ShowRms;
    } else if (id == ID_RTA_SHOW_THD) {
        s.ShowThd = !s.ShowThd;
    } else if (id == ID_RTA_SHOW_THDN) {
        s.ShowThdN = !s.ShowThdN;
    } else if (id == ID_RTA_SPECTRUM_SCALING) {
        OnSpectrumScaling();
    } else {
        // Lets wxWidgets go on looking for another handler. The B/W background id 37545, for one,
        // falls inside a range of the table but has no branch here.
        event.Skip();
    }
}

// Menu states are read afresh from the settings, the model, the overlay and the document, so they
// also follow changes that did not come from a menu.
void CRtaView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const RtaViewSettings& s = model_.Settings();
    const int id = event.GetId();
    // Export is greyed while the sound input is open. ExportTo itself makes no such test.
    if (id == ID_RTA_EXPORT_TEXT || id == ID_RTA_EXPORT_CSV)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_RTA_DELETE_OVERLAY || id == ID_RTA_SAVE_OVERLAY)
        event.Enable(AnalyzerOverlay().Exists());
    else if (id == ID_RTA_SET_OVERLAY || id == ID_RTA_LOAD_OVERLAY)
        event.Enable(true);
    else if (id == ID_RTA_SHOW_DIFFERENCE)
        event.Check(model_.ShowDifference());
    else if (id == ID_RTA_SET_FIXED_OVERLAY || id == ID_RTA_SAVE_MULTITONE) {
        // Without a document both commands are off. With one, the answer depends on the axis type
        // and the generator settings.
        const CRtaDoc* doc = Document();
        const bool on = doc && (id == ID_RTA_SET_FIXED_OVERLAY ? FixedOverlayEnabled(s.FrAxisType, doc->GenSettings)
                                                                : MultitoneSaveEnabled(s.FrAxisType, doc->GenSettings));
        event.Enable(on);
    } else if (id == ID_RTA_LOAD_TARGET || id == ID_RTA_DELETE_ALL_TARGETS || id == ID_RTA_DELETE_LAST_TARGET)
        event.Enable(true);
    else if (id >= ID_RTA_AXIS_LIN && id <= ID_RTA_AXIS_LIN + 3)
        event.Check(s.FrAxisType == id - ID_RTA_AXIS_LIN);
    else if (OctaveOfCommand(id) != 0)
        event.Check(s.Smoothing == OctaveOfCommand(id));
    else if (id >= ID_RTA_MODE_DBFS && id <= ID_RTA_MODE_DBFS + 2)
        event.Check(s.SpectrumMode == id - ID_RTA_MODE_DBFS);
    else if (id == ID_RTA_UNITS_DBV || id == ID_RTA_UNITS_DBU)
        event.Check(s.LevelUnits == (id == ID_RTA_UNITS_DBU));
    else if (id == ID_RTA_SPL_20UPA || id == ID_RTA_SPL_1PA)
        event.Check(s.SplUnits == (id == ID_RTA_SPL_1PA));
    else if (id >= ID_RTA_WEIGHT_NONE && id <= ID_RTA_WEIGHT_NONE + 3)
        event.Check(s.Weighting == id - ID_RTA_WEIGHT_NONE);
    else if (id == ID_RTA_SHOW_RMS)
        event.Check(s.ShowRms != 0);
    else if (id == ID_RTA_SHOW_THD)
        event.Check(s.ShowThd != 0);
    else if (id == ID_RTA_SHOW_THDN)
        event.Check(s.ShowThdN != 0);
    else
        event.Skip();
}

// Static, so the menus can be built without a view; the ids alone tie them to the event table. The
// menu bar takes ownership of each menu appended, so none is deleted here. The order of the Append
// calls is the order on the bar.
void CRtaView::AppendAnalyzerMenus(wxMenuBar* bar) {
    AppendPrintCommands(bar);
    auto* exportMenu = new wxMenu;
    exportMenu->Append(ID_RTA_EXPORT_TEXT, "&ASCII file");
    exportMenu->Append(ID_RTA_EXPORT_CSV, "&CSV file");
    bar->Append(exportMenu, "E&xport");

    auto* overlay = new wxMenu;
    overlay->Append(ID_RTA_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    overlay->Append(ID_RTA_DELETE_OVERLAY, "&Delete overlay");
    overlay->Append(ID_RTA_LOAD_OVERLAY, "&Load overlay");
    overlay->Append(ID_RTA_SAVE_OVERLAY, "Sa&ve overlay");
    // Must be a check item, because OnUpdateCommand calls Check() for it.
    overlay->AppendCheckItem(ID_RTA_SHOW_DIFFERENCE, "Show diffe&rence from overlay");
    overlay->AppendSeparator();
    overlay->Append(ID_RTA_SET_FIXED_OVERLAY, "Set as target &Fixed overlay curve");
    overlay->Append(ID_RTA_LOAD_TARGET, "L&oad target curve from .txt file");
    overlay->Append(ID_RTA_DELETE_ALL_TARGETS, "D&elete all target curves ");
    overlay->Append(ID_RTA_DELETE_LAST_TARGET, "Delete last target c&urve");
    overlay->Append(ID_RTA_SAVE_MULTITONE, "Save multitone overlays in &ASCII files");
    bar->Append(overlay, "&Overlay");

    auto* graph = new wxMenu;
    graph->Append(ID_RTA_COPY, "&Copy\tCtrl+C");
    graph->Append(ID_RTA_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    graph->Append(ID_RTA_FIT_TOP, "&Fit graph top");
    graph->Append(ID_RTA_SPECTRUM_SCALING, "&Spectrum scaling");
    graph->Append(ID_RTA_VIEW_TIME_RECORD, "&View time record");
    bar->Append(graph, "Gra&ph");

    AppendAxisMenu(bar);

    auto* units = new wxMenu;
    units->AppendRadioItem(ID_RTA_MODE_DBFS, "dB &FS");
    units->AppendRadioItem(ID_RTA_MODE_DBFS + 1, "dB &V (SPL)");
    units->AppendRadioItem(ID_RTA_MODE_DBFS + 2, "&PSD");
    // Neighbouring radio items form one group in wxWidgets, and a separator ends it. Without the
    // two separators here, choosing dBu would clear the mark on the mode and on the SPL reference.
    units->AppendSeparator();
    units->AppendRadioItem(ID_RTA_UNITS_DBV, "&dBV");
    units->AppendRadioItem(ID_RTA_UNITS_DBU, "dB&u");
    units->AppendSeparator();
    units->AppendRadioItem(ID_RTA_SPL_20UPA, "dB &re 20 uPa");
    units->AppendRadioItem(ID_RTA_SPL_1PA, "dB re &1 Pa");
    bar->Append(units, "&Units");

    auto* weighting = new wxMenu;
    // The position is the value stored in Weighting: "&C" at index 3 gets id 32873, and OnCommand
    // stores 3.
    const char* weights[] = {"&None", "&A", "&B", "&C"};
    for (int i = 0; i < 4; ++i)
        weighting->AppendRadioItem(ID_RTA_WEIGHT_NONE + i, weights[i]);
    bar->Append(weighting, "&Weighting");

    auto* readouts = new wxMenu;
    readouts->AppendCheckItem(ID_RTA_SHOW_RMS, "&Rms Level");
    readouts->AppendCheckItem(ID_RTA_SHOW_THD, "&Distortion");
    readouts->AppendCheckItem(ID_RTA_SHOW_THDN, "Distortion+&Noise");
    bar->Append(readouts, "R&eadouts");
}

// The rate is cast to int to suit %d, which drops any fraction of a hertz; 48000 and 16384 give
// "Fs=48000Hz, FFTsize=16384, ...".
LiveCopyHeader CRtaView::CopyHeader() const {
    const RtaModel& m = model_;
    const wxString info = wxString::Format("Fs=%dHz, FFTsize=%d, Window=%s", int(m.SampleRate()), m.FftLength(),
                                           GetWindowName(m.WindowType()));
    return {info.utf8_string(), "%Y-%m-%d  %H:%M", false};
}

bool CRtaView::LoadOverlay(const std::string& path) {
    // Binary mode keeps bytes of the floats that look like line ends from being translated.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Cant create file");
        return false;
    }
    // A refusal has already shown its own message inside ReadOvs. The recompute and redraw run
    // either way, and the result is passed on.
    const bool ok = AnalyzerOverlay().ReadOvs(in);
    Recompute();
    Redraw();
    return ok;
}

// WriteOvs flushes before it answers, so a write error that appears only at the flush is reported
// here as well.
bool CRtaView::SaveOverlay(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !AnalyzerOverlay().WriteOvs(out)) {
        ShowMessage("Cant create file");
        return false;
    }
    return true;
}

void CRtaView::OnOverlayCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_RTA_SET_OVERLAY:
        if (model_.SetAsOverlay())
            Redraw();
        break;
    case ID_RTA_DELETE_OVERLAY:
        // The model keeps its pointer to this same object, which now answers false to Exists();
        // the pointer needs no reset.
        AnalyzerOverlay().Free();
        Redraw();
        break;
    case ID_RTA_LOAD_OVERLAY: {
        // The flags do not demand an existing file, so a mistyped name reaches LoadOverlay and
        // gets its message there.
        wxFileDialog dialog(GetFrame(), "Load overlay", "", "*.ovs", "Spectrum overlay files (*.ovs)|*.ovs",
                            wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK)
            LoadOverlay(dialog.GetPath().ToStdString());
        break;
    }
    case ID_RTA_SAVE_OVERLAY: {
        const std::string path =
            AskSaveFilePath(GetFrame(), "Save overlay", "sp_ovl.ovs", "ovs", "Spectrum overlays (*.ovs)|*.ovs");
        if (!path.empty())
            SaveOverlay(path);
        break;
    }
    default:
        event.Skip();
    }
}

// Axis types 2 and 3 freeze the drawn curve with a chosen offset; on other axes, generator type 8
// gives the two multitone curves. In any other case no target is added.
void CRtaView::SetFixedOverlay() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    const RtaViewSettings& s = model_.Settings();
    if (s.FrAxisType == 2 || s.FrAxisType == 3) {
        float offset = 0;
        // The offset is asked for before the curve is made. An unset function, a cancelled dialog
        // or a null curve leaves the document's targets as they were.
        if (AskTargetOffset && AskTargetOffset(&offset))
            if (auto curve = FreezeAxisCurve(model_, offset))
                doc->TargetSpectra.push_back(std::move(curve));
    } else if (doc->GenSettings.SpectrumGenType == 8) {
        std::unique_ptr<CTargetSpectrum> tones, distortion;
        // The curves are added as a pair or not at all, so one command puts two entries into
        // TargetSpectra.
        if (MakeMultitoneCurves(model_, doc->GenSettings, &tones, &distortion)) {
            doc->TargetSpectra.push_back(std::move(tones));
            doc->TargetSpectra.push_back(std::move(distortion));
        }
    }
    Redraw();
}

// The curves are made anew and live only for this call; the document's targets are not changed.
// False without a message means there was no document or no curves could be made.
bool CRtaView::SaveMultitoneFiles(const std::string& path) {
    CRtaDoc* doc = Document();
    if (model_.LevelsStale() && model_.FftLength() >= 4)
        Recompute();
    std::unique_ptr<CTargetSpectrum> tones, distortion;
    if (!doc || !MakeMultitoneCurves(model_, doc->GenSettings, &tones, &distortion))
        return false;
    // The distortion file is tried only after the tones file has been written. If the second
    // fails, the first stays on disk although the result is false.
    if (!WriteExportFile(path, MultitoneFileLines(*tones, "Multitone"), false) ||
        !WriteExportFile(MultitoneDistortionFileName(path), MultitoneFileLines(*distortion, "Multitone distortion"), false)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

// With no document the command ends here without Skip(), so it counts as handled.
void CRtaView::OnTargetCommand(wxCommandEvent& event) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    switch (event.GetId()) {
    case ID_RTA_SET_FIXED_OVERLAY:
        SetFixedOverlay();
        break;
    case ID_RTA_LOAD_TARGET: {
        wxFileDialog dialog(GetFrame(), "Load target curve", "", "", "Target FR files (*.txt;)|*.txt;",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            doc->LoadTargetSpectrumTxt(dialog.GetPath().ToStdString(), 1);
        Redraw();
        break;
    }
    case ID_RTA_DELETE_ALL_TARGETS:
        doc->DeleteAllTargetSpectra();
        Redraw();
        break;
    case ID_RTA_DELETE_LAST_TARGET:
        doc->DeleteLastTargetSpectrum();
        Redraw();
        break;
    case ID_RTA_SAVE_MULTITONE: {
        const std::string path = AskSaveFilePath(
            GetFrame(), "Save multitone overlays", "mtone.txt", "txt", "ASCII Files (*.txt)|*.txt");
        if (!path.empty())
            SaveMultitoneFiles(path);
        break;
    }
    default:
        // The table's range is 37920 .. 37934, and ids between the listed ones, such as 37923, end
        // up here.
        event.Skip();
    }
}
