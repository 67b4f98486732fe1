// analyser/CtfView.cpp — the dual-channel transfer-function view: block handling, what its
// canvas asks of it, and the commands of its menu.
#include "analyser/CtfView.h"

#include "analyser/CtfDialogs.h"
#include "analyser/TfConversion.h"
#include "analyser/TfExport.h"
#include "analyser/TfOverlayFile.h"
#include "audio/SoundEngine.h"
#include "core/GraphColors.h"
#include "core/SampleBuffers.h"
#include "core/ViewSettingsRecords.h"
#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"
#include "ir/RtaDoc.h"
#include "ir/TimeRecordWnd.h"
#include "platform/UserMessages.h"
#include "ui/DialogHelpers.h"
#include "analyser/LiveFrequencyCanvas.h"
#include "ui/GraphDrawing.h"
#include "ui/GraphImage.h"

#include <wx/menu.h>

#include <algorithm>
#include <ctime>

namespace {

// Connects the dual-channel model and graph to the document, the canvas and the menus. Blocks from
// the document go to the model, whose averaged spectra lie in process-wide buffers or, if one of
// the four is missing, in memory of the view's own. The strip labels are painted over the finished
// graph. Commands special to this view open the cross-correlation dialog, whose accepted delay
// goes out through a hook shared by the whole program.
bool CtfBuffersReady() {
    return GetLeftCaptureBufferUpper() && GetRightCaptureBufferUpper() && GetGeneratorWorkBufferUpper() &&
           GetExcitationBufferUpper();
}

// The four averaged spectra live above sample 0x40000 of the process-wide buffers, which
// neither the capture nor the generator reaches at these lengths.
TfSpectra SpectraIn(std::vector<float>& own) {
    // An empty vector means that the shared buffers are used; otherwise the vector is cut into
    // four consecutive parts of kTfMaxFftLength floats. The coherence pointer stays null here
    // because the model sets it to its own storage.
    if (own.empty())
        return {GetGeneratorWorkBufferUpper(), GetRightCaptureBufferUpper(), GetExcitationBufferUpper(),
                GetLeftCaptureBufferUpper(), nullptr};
    float* base = own.data();
    return {base, base + kTfMaxFftLength, base + 2 * kTfMaxFftLength, base + 3 * kTfMaxFftLength, nullptr};
}

// The function and member pointers tell the shared command view which overlay, settings field and
// target list belong to the dual-channel view. DisplayField2 is the field that TakeBlock in the
// model reads as the show-difference flag.
const TfViewCommandTexts kCtfTexts{"tf2",
                                   "CSV Excel Files (*.csv)|*.csv",
                                   "Frequency response magnitude overlays (*.ovf)|*.ovf",
                                   &DualChannelOverlay,
                                   &AnalyzerSettings::DisplayField2,
                                   &RtaDocData::TargetCurves2};

std::function<void(float)>& DelayHook() {
    // A static inside the function is created on first use, so the hook can be set during start-up
    // regardless of initialization order. The reference returned lets the setter replace it for
    // all views.
    static std::function<void(float)> hook;
    return hook;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCtfView, CTfCommandView);

// The spectra memory must be ready before the model, which keeps pointers into it; ownSpectra_
// must not be resized afterwards.
CCtfView::CCtfView()
    : CTfCommandView(kCtfTexts),
      ownSpectra_(CtfBuffersReady() ? 0 : 4 * std::size_t(kTfMaxFftLength), 0.0f),
      model_(GetFour2ViewSettings(), SpectraIn(ownSpectra_)), graph_(&model_, nullptr) {
    // The shared base is constructed before these members, so it can only be given them in the
    // body.
    Bind(model_, graph_);
    model_.SetOverlay(&DualChannelOverlay());
    // The process-wide buffers outlive a view, so a new view starts its average afresh instead of
    // counting on from what they hold.
    model_.RestartAveraging();
}

void CCtfView::SetChannelDelayHook(std::function<void(float)> hook) { DelayHook() = std::move(hook); }

const std::function<void(float)>& CCtfView::ChannelDelayHook() { return DelayHook(); }

// The settings are fetched on every call, so a changed chart mode or averaging type reaches the
// model with the next update.
void CCtfView::TakeBlock(CRtaDoc& doc) { model_.TakeBlock(doc, *GetTfSettings()); }

void CCtfView::DrawOverGraph(wxDC& dc, CLiveFrequencyCanvas& canvas) {
    const IntRect plot = graph_.Plot();
    dc.SetFont(canvas.PaintFont());
    for (const CtfGraphModel::StripLabel& l : graph_.StripLabels()) {
        // The phase caption holds a degree sign in UTF-8, which needs an explicit conversion.
        const wxString text = wxString::FromUTF8(l.text);
        const wxSize size = dc.GetTextExtent(text);
        // The label's y is its centre, while DrawText wants the top edge.
        const int y = l.y - size.y / 2;
        if (l.insidePlot) {
            // The solid background keeps grid and curves from showing through the text inside the
            // plot.
            dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
            dc.SetTextBackground(ToWxColour(canvas.GraphBkg()));
            dc.SetTextForeground(canvas.Pens().plot3.GetColour());
            // The right edge is exclusive: with right = 600 and a text 30 px wide, x is 564 and
            // the text ends 5 px before the last plot column, 599.
            dc.DrawText(text, plot.right - 1 - 5 - size.x, y);
        } else {
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            dc.SetTextForeground(ToWxColour(canvas.LabelText()));
            dc.DrawText(text, plot.right + 2, y);
        }
    }
    // The solid mode would otherwise stay on the dc and put boxes behind text drawn later.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void CCtfView::OnGraphSetup() {
    CCtfViewPar dialog(Canvas() ? Canvas() : GetFrame(), this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    model_.TakeGraphSetup(dialog.Values);
    // The current black-and-white state is passed on unchanged, so the setup does not switch the
    // background.
    Restyle(GetIsBWBkgColor() != 0);
    Redraw();
}

void CCtfView::ConvertToImpulseResponse() {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    // The document is reset before it is filled. The conversion below reads the spectrum and
    // acquisition data from the model, not from the document, so the reset does not take its input
    // away.
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    const TfAcquisition& a = model_.Acquisition();
    if (a.N >= 4)
        ConvertSpectrumToImpulseResponse(model_.Spectra().H, a.N,
                                         DualChannelConversion(a.Cal, a.N, int(a.Fs), a.MicInUse, a.Sensitivity,
                                                               model_.AverageCounter(), a.GenType, a.GenVariant),
                                         *doc);
    // A converted response exists nowhere else: closing must ask before it is lost.
    doc->Modify(true);
}

void CCtfView::AcceptDelay(float delayMs) {
    // Without a hook the accepted delay is dropped silently.
    if (DelayHook())
        DelayHook()(delayMs);
}

bool CCtfView::ExportTo(const std::string& path, bool csv) {
    // The display is brought up to date first, because the export is written from the model's
    // display data.
    model_.RefreshDisplay();
    if (WriteTfExport(path, model_, csv))
        return true;
    ShowMessage("Can't create the file");
    return false;
}

bool CCtfView::OnOwnCommand(int id) {
    // False tells the caller that the id is not one of this view's own commands.
    if (id != ID_CTF_CROSS_CORRELATION)
        return false;
    CDlgCrossCorr dialog(GetFrame(), this);
    dialog.ShowModal();
    // The delay is passed on only after the modal dialog has closed, and only if it was accepted
    // there.
    if (dialog.Accepted)
        AcceptDelay(dialog.AcceptedDelayMs);
    return true;
}

bool CCtfView::OnOwnUpdate(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    // The command is available only while the sound input is closed.
    if (id == ID_CTF_CROSS_CORRELATION)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_CTF_SHOW_DIFFERENCE)
        event.Check(model_.ShowDifference());
    else
        return false;
    return true;
}

void CCtfView::AppendMenus(wxMenuBar* bar) {
    AppendPrintCommands(bar);
    // The menus are created with new and never deleted here, because wxMenuBar takes ownership on
    // Append.
    auto* exportMenu = new wxMenu;
    exportMenu->Append(ID_CTF_EXPORT_TEXT, "&ASCII file");
    exportMenu->Append(ID_CTF_EXPORT_CSV, "&CSV file");
    bar->Append(exportMenu, "&Export...");

    auto* overlay = new wxMenu;
    // The part after the tab is read by wxWidgets as the keyboard shortcut.
    overlay->Append(ID_CTF_SET_OVERLAY, "&Set as overlay\tCtrl+A");
    overlay->Append(ID_CTF_DELETE_OVERLAY, "&Delete overlay");
    overlay->Append(ID_CTF_LOAD_OVERLAY, "&Load overlay");
    overlay->Append(ID_CTF_SAVE_OVERLAY, "Sa&ve overlay");
    overlay->AppendCheckItem(ID_CTF_SHOW_DIFFERENCE, "Show diffe&rence from overlay");
    overlay->AppendSeparator();
    overlay->Append(ID_CTF_SET_FIXED_OVERLAY, "Set as target &Fixed overlay");
    overlay->Append(ID_CTF_LOAD_TARGET, "Load &target curve from .txt file");
    overlay->Append(ID_CTF_GENERATE_TARGET, "&Generate target filter response");
    overlay->Append(ID_CTF_DELETE_ALL_TARGETS, "D&elete all target curves");
    overlay->Append(ID_CTF_DELETE_LAST_TARGET, "Delete l&ast target curve");
    bar->Append(overlay, "&Overlay");

    auto* graph = new wxMenu;
    graph->Append(ID_CTF_COPY, "&Copy\tCtrl+C");
    graph->Append(ID_CTF_BW_BACKGROUND, "&B/W background color\tCtrl+B");
    graph->Append(ID_CTF_FIT_TOP, "&Fit graph top");
    graph->Append(ID_CTF_VIEW_TIME_RECORD, "&View time record");
    graph->Append(ID_CTF_CROSS_CORRELATION, "View Crosscorrelation /  &delay estimation");
    bar->Append(graph, "Gra&ph");

    AppendAxisMenu(bar);

    auto* units = new wxMenu;
    // Adjacent radio items form one group in wxWidgets, so nothing may be put between them. Their
    // ids must stay consecutive from ID_CTF_UNITS_20UPA, as the second and third are formed by
    // adding 1 and 2.
    units->AppendRadioItem(ID_CTF_UNITS_20UPA, "dB re 20 uPa/&V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 1, "dB re 20 uPa/2.&83V");
    units->AppendRadioItem(ID_CTF_UNITS_20UPA + 2, "dB re &1 Pa/V");
    bar->Append(units, "&Units");
}
