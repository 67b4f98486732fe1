// spl/OctaveSplView.cpp — the octave SPL graph window and its setup dialog.
#include "spl/OctaveSplView.h"

#include "core/GraphColors.h"
#include "core/MeterSettingsRecords.h"
#include "spl/OctaveSplExport.h"
#include <algorithm>

#include <wx/dc.h>

// Shows one octave record with the shared overlays and the rating curves, and runs the overlay
// commands and exports on that record. The model holds what is drawn, while the window keeps its
// own record pointer for commands that change or export it; Attach sets both, and until then those
// commands do nothing or return false. Changes to the record, scheme or axis end in Redraw. The
// setup dialog writes the settings first and then passes the level axis to the view.
COctaveSplView::COctaveSplView(wxWindow* parent, wxWindowID id) : CBandLevelGraphWindow(parent, id, &octaveModel) {
    SetName("OctaveSplGraphCtrlClass");
    UpdateOctavePens();
}

void COctaveSplView::Attach(COctaveSplData* record) {
    record_ = record;
    // Model and window keep bare pointers, so the record must outlive its use here or be replaced
    // by another Attach.
    octaveModel.Attach(record, &GetOctSplOverlayArray());
    Redraw();
}

void COctaveSplView::SetScheme(int scheme) {
    octaveModel.SetScheme(scheme);
    Redraw();
}

void COctaveSplView::UpdateOctavePens() {
    ApplyPens(true, GetOctSplSettings()->ThickGrid != 0);
}

void COctaveSplView::FitToData() { Fit(); }

void COctaveSplView::SetRange(float top, float range) {
    octaveModel.SetLevelAxis(top, range);
    Redraw();
}

void COctaveSplView::AddOverlay() {
    if (record_)
        GetOctSplOverlayArray().AddCopy(*record_);
    Redraw();
}

bool COctaveSplView::ReplaceOverlay(int index) {
    const bool replaced = record_ && GetOctSplOverlayArray().Replace(index, *record_);
    Redraw();
    return replaced;
}

bool COctaveSplView::AverageWithOverlays() {
    if (!record_ || !GetOctSplOverlayArray().AverageInto(record_))
        return false;
    // The averaging overwrote the record's own levels, so ratings from the old ones no longer fit.
    // With one overlay, 60 dB and 70 dB average to about 67.4 dB.
    record_->ComputeAllRatings();
    Redraw();
    return true;
}

bool COctaveSplView::ExportTextFile(const std::string& path) const {
    return record_ && ExportOctaveSplText(path, *record_, GetOctSplOverlayArray().Shown());
}

bool COctaveSplView::ExportCsvFile(const std::string& path) const {
    return record_ && ExportOctaveSplCsv(path, *record_, GetOctSplOverlayArray().Shown());
}

std::vector<CopyHeaderName> COctaveSplView::CopyHeaderOverlays() const {
    const GraphColors& colors = IsBw() ? *GetBwGraphColors() : *GetGraphColors();
    std::vector<CopyHeaderName> names;
    for (const COctaveSplData* o : GetOctSplOverlayArray().Shown()) {
        // Clamping keeps an out-of-range colour index inside the table; without individual
        // colours, all names share slot 0.
        const int slot = colors.individualOverlayColors ? std::clamp(o->colorIndex, 0, kOverlayColorCount - 1) : 0;
        names.push_back({o->name, colors.overlay[slot]});
    }
    return names;
}

void COctaveSplView::DrawCurve(wxDC& dc) {
    // The rating curves lie under the measurement, in the grid pen, labelled at their ends.
    dc.SetFont(NormalFont());
    const int labelHeight = dc.GetTextExtent("NCB10").y;
    dc.SetPen(Pens().grid);
    dc.SetTextForeground(ToWxColour(LabelText()));
    for (const RatingCurve& curve : octaveModel.RatingCurves(labelHeight)) {
        for (const IntSegment& s : curve.lines) dc.DrawLine(s.x0, s.y0, s.x1, s.y1);
        // DrawText takes the top edge, so half the height centres the label: labelY 100 and height
        // 14 draw from 93.
        if (curve.labelShown)
            dc.DrawText(curve.label, curve.labelX, curve.labelY - labelHeight / 2);
    }
    CBandLevelGraphWindow::DrawCurve(dc);
}

COctSplViewParams::COctSplViewParams(wxWindow* parent, COctaveSplView* view)
    : CStiOctSplViewParamsDlg(parent, nullptr), octaveView_(view) {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (UpdateSettings())
            Apply();
    }, IDC_OCT_PARAMS_UPDATE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        SetDefaults();
        Apply();
    }, IDC_OCT_PARAMS_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // This handler does not skip the event, so wx's own OK handling does not run and the
        // dialog stays open when UpdateSettings returns false.
        if (!UpdateSettings())
            return;
        Apply();
        EndModal(wxID_OK);
    }, wxID_OK);
}

void COctSplViewParams::Apply() {
    const OctSplSettings* s = GetOctSplSettings();
    if (octaveView_)
        octaveView_->SetRange(s->MagnTop, s->MagnRange);
}
