// analyser/TfCommandView.cpp — the part both transfer-function views share: block handling,
// the canvas's questions, and the shared commands of menu 130.
#include "analyser/TfCommandView.h"

#include "analyser/CtfView.h"
#include "analyser/TfOverlayFile.h"
#include "audio/SoundEngine.h"
#include "core/SampleBuffers.h"
#include "fr/FrCompData.h"
#include "fr/TargetCurveData.h"
#include "fr/TargetDialogs.h"
#include "ir/RtaDoc.h"
#include "platform/UserMessages.h"
#include "ui/SaveFileDialog.h"

#include <wx/filedlg.h>

#include <fstream>

// Routes the menu commands shared by the transfer-function views to the model and graph a view has
// bound. Bind must come first, because the handlers use model_ and graph_ without a check. A
// document update sets the compensation, lets the view's TakeBlock process the block and requests
// a repaint, before which PrepareToPaint brings curves, scale and cursor up to date. The commands
// act on the model, or on the overlay, settings field and target list that texts_ selects.
wxIMPLEMENT_ABSTRACT_CLASS(CTfCommandView, CLiveFrequencyView);

// The ranges are wider than the set of ids handled here; both handlers pass unknown ids on with
// Skip. A new command needs an id inside a range or an entry of its own in both halves, otherwise
// its handler or its menu state is not reached.
wxBEGIN_EVENT_TABLE(CTfCommandView, CLiveFrequencyView)
    EVT_MENU(ID_CTF_EXPORT_TEXT, CTfCommandView::OnCommand)
    EVT_MENU(ID_CTF_FIT_TOP, CTfCommandView::OnCommand)
    EVT_MENU_RANGE(37530, 37564, CTfCommandView::OnCommand)
    EVT_MENU_RANGE(37693, 37699, CTfCommandView::OnCommand)
    EVT_MENU_RANGE(37752, 37926, CTfCommandView::OnCommand)
    EVT_UPDATE_UI(ID_CTF_EXPORT_TEXT, CTfCommandView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37530, 37564, CTfCommandView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37693, 37699, CTfCommandView::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(37752, 37926, CTfCommandView::OnUpdateCommand)
wxEND_EVENT_TABLE()

void CTfCommandView::AttachDocument(CRtaDoc& doc) {
    doc.ClearChannelRecords();
    // The member pointer in texts_ picks the document's target list for this view; the target
    // commands below edit the same list.
    graph_->SetTargets(&(doc.*texts_.targets));
}

void CTfCommandView::PrepareToPaint() {
    model_->RefreshDisplay();
    model_->ComputeAxisScale();
    model_->ClampCursor();
    // Read from the settings at each paint, so a changed input channel shows without waiting for a
    // new block.
    graph_->SetInputChannel(GetTfSettings()->InputChannel);
}

void CTfCommandView::OnUpdate(wxView*, wxObject*) {
    CRtaDoc* doc = Document();
    if (!doc)
        return;
    CFrCompData& mic = GetMicFrComp();
    // Set before the block is taken, so that TakeBlock already runs with the current microphone
    // curve and its on/off switch.
    model_->SetCompensation(mic.UseForResponses, GetFrCompDbBuffer(), &mic);
    TakeBlock(*doc);
    // Refresh only queues the repaint, and false leaves the background unerased, which avoids
    // flicker with live data.
    if (wxWindow* c = Canvas())
        c->Refresh(false);
}

void CTfCommandView::SetThickStyle(int thickLines, int thickGrid) {
    model_->SetThickLines(thickLines);
    model_->SetThickGrid(thickGrid);
}

bool CTfCommandView::StepModel(LiveStep step, int d) {
    switch (step) {
    case LiveStep::Top: return model_->StepGraphTop(d);
    case LiveStep::Range: return model_->StepGraphRange(d);
    case LiveStep::LowFrequency: return model_->StepLowFrequency(d);
    case LiveStep::HighFrequency: return model_->StepHighFrequency(d);
    }
    // Reached only by a value outside the four enumerators; it reports that nothing moved.
    return false;
}

LiveCopyHeader CTfCommandView::CopyHeader() const {
    return {model_->CopyHeaderText(), "%Y-%m-%d  %H:%M:%S", true};
}

bool CTfCommandView::LoadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage("Can't create the file");
        return false;
    }
    const bool ok = ReadOvf(texts_.overlay(), in);
    // Done after a failed read too, so that the screen matches whatever the overlay then holds.
    model_->ComputeDisplayCurves();
    Redraw();
    return ok;
}

bool CTfCommandView::SaveOverlay(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The test short-circuits: WriteOvf runs only on a stream that opened, and both failures end
    // in the same message.
    if (!out || !WriteOvf(texts_.overlay(), out)) {
        ShowMessage("Can't create the file");
        return false;
    }
    return true;
}

void CTfCommandView::OnCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    // The view is asked first, so it can also take over an id that the shared chain below would
    // handle.
    if (OnOwnCommand(id))
        return;
    CRtaDoc* doc = Document();
    TfViewModel& model = *model_;
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV) {
        const bool csv = id == ID_CTF_EXPORT_CSV;
        const wxString stem = texts_.exportStem;
        const std::string path = AskSaveFilePath(GetFrame(), "Export", stem + (csv ? ".csv" : ".txt"),
                                                              csv ? "csv" : "txt",
                                                              csv ? texts_.csvFilter : "Txt Files (*.txt)|*.txt");
        // An empty path means that no file was chosen, and the command ends without a message.
        if (!path.empty())
            ExportTo(path, csv);
    } else if (id == ID_CTF_FIT_TOP) {
        model.FitTop();
        Redraw();
    } else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3) {
        // The distance from the first id is the axis type itself, 0 to 3, so the four ids must
        // stay consecutive and in the order of the types. The units below rely on the same rule
        // with three ids.
        model.SetAxisType(id - ID_CTF_AXIS_LIN);
        Redraw();
    } else if (OctaveOfCommand(id) != 0) {
        // OctaveOfCommand serves as test and value at once: 0 stands for an id that is no
        // smoothing command.
        model.SetSmoothing(OctaveOfCommand(id));
        Redraw();
    } else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2) {
        model.SetUnits(id - ID_CTF_UNITS_20UPA);
        Redraw();
    } else if (id == ID_CTF_SET_OVERLAY) {
        if (model.SetAsOverlay(GetFrCompDbBuffer()))
            Redraw();
    } else if (id == ID_CTF_DELETE_OVERLAY) {
        texts_.overlay().Free();
        Redraw();
    } else if (id == ID_CTF_LOAD_OVERLAY) {
        wxFileDialog dialog(GetFrame(), "Load overlay", "", "*.ovf", "Frequency response overlays (*.ovf)|*.ovf",
                            wxFD_OPEN);
        if (dialog.ShowModal() == wxID_OK)
            LoadOverlay(dialog.GetPath().utf8_string());
    } else if (id == ID_CTF_SAVE_OVERLAY) {
        const std::string path = AskSaveFilePath(GetFrame(), "Save overlay", "fr_ovl.ovf", "ovf", texts_.overlayFilter);
        if (!path.empty())
            SaveOverlay(path);
    } else if (id == ID_CTF_SHOW_DIFFERENCE) {
        int& field = (*GetTfSettings()).*texts_.differenceField;
        // Negation leaves 0 or 1 whatever the field held. The model gets the same value next, so
        // settings and display agree.
        field = !field;
        model.SetShowDifference(field != 0);
        Redraw();
    } else if (id == ID_CTF_SET_FIXED_OVERLAY && doc) {
        CDlgScallingTarget dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            // The display is refreshed first, so that the fixed overlay is taken from current
            // curves and not from those of the last paint. Without a document this branch, like
            // the target commands, is not entered and the event is skipped.
            model.RefreshDisplay();
            model.AddFixedOverlay(dialog.Offset, doc->*texts_.targets);
        }
        Redraw();
    } else if (id == ID_CTF_LOAD_TARGET && doc) {
        wxFileDialog dialog(GetFrame(), "Load target curve", "", "", "Target FR files (*.txt;*.frd)|*.txt;*.frd",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            // The document gets a curve only when the file could be read; a failed load leaves the
            // target list as it was.
            if (target.LoadText(dialog.GetPath().utf8_string(), true))
                doc->AddTargetCurve(target.Freq, target.Magnitude, doc->*texts_.targets);
        }
        Redraw();
    } else if (id == ID_CTF_GENERATE_TARGET && doc) {
        CFiltRespDlg dialog(GetFrame());
        if (dialog.ShowModal() == wxID_OK) {
            CTargetCurveData target;
            // The settings have to be in the target before the response is generated from them.
            target.TakeSettings(*GetFilterResponseSettings());
            target.GenerateFilterResponse(1, 50000);
            doc->AddTargetCurve(target.Freq, target.Magnitude, doc->*texts_.targets);
        }
        Redraw();
    } else if (id == ID_CTF_DELETE_ALL_TARGETS && doc) {
        (doc->*texts_.targets).clear();
        Redraw();
    } else if (id == ID_CTF_DELETE_LAST_TARGET && doc) {
        TargetFrMagArray& targets = doc->*texts_.targets;
        // pop_back on an empty list is not allowed, so the command then merely redraws.
        if (!targets.empty())
            targets.pop_back();
        Redraw();
    } else {
        // Lets the event travel on to other handlers; without it, ids inside the ranges but
        // unknown here would be swallowed.
        event.Skip();
    }
}

void CTfCommandView::OnUpdateCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    if (OnOwnUpdate(event))
        return;
    // Exporting is blocked while the sound input is open. The id tests follow those in OnCommand
    // and must change with them; check marks come from the model, so they stay right when
    // something other than the menu changed it.
    if (id == ID_CTF_EXPORT_TEXT || id == ID_CTF_EXPORT_CSV)
        event.Enable(!SoundIsInputOpen());
    else if (id == ID_CTF_DELETE_OVERLAY || id == ID_CTF_SAVE_OVERLAY)
        event.Enable(texts_.overlay().Exists());
    else if (id == ID_CTF_SET_FIXED_OVERLAY)
        event.Enable(model_->OctaveAxis());
    else if (id >= ID_CTF_AXIS_LIN && id <= ID_CTF_AXIS_LIN + 3)
        event.Check(model_->AxisType() == id - ID_CTF_AXIS_LIN);
    else if (OctaveOfCommand(id) != 0)
        event.Check(model_->Smoothing() == OctaveOfCommand(id));
    else if (id >= ID_CTF_UNITS_20UPA && id <= ID_CTF_UNITS_20UPA + 2)
        event.Check(model_->Units() == id - ID_CTF_UNITS_20UPA);
    else
        event.Skip();
}
