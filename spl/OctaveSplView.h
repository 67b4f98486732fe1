// spl/OctaveSplView.h — the octave SPL graph window ("OctaveSplGraphCtrlClass"): the record's
// band levels with the rating curves and the overlays, the band cursor, the level-axis steps,
// the copy with its overlay list, the exports, and the overlay commands that work on the
// record it shows; and its level-axis setup dialog (dialog 270).
#pragma once

#include "room/StiOctSplView.h"
#include "spl/OctaveSplGraphModel.h"
#include "ui/BandLevelGraphWindow.h"

#include <string>

// Holds the model so that it exists before the window that draws it.
struct OctaveSplModelHolder {
    OctaveSplGraphModel octaveModel;
};

class COctaveSplView : private OctaveSplModelHolder, public CBandLevelGraphWindow {
public:
    COctaveSplView(wxWindow* parent, wxWindowID id);

    OctaveSplGraphModel& Octaves() { return octaveModel; }
    // Keeps the record (and the process-wide overlays beside it), lays out and draws.
    void Attach(COctaveSplData* record);
    void SetScheme(int scheme);
    // The name the copy's header gives the measurement.
    void SetCurrentFileName(const std::string& name) { currentFile_ = name; }

    // The pens from the colour set shown, thick lines always, the grid by the settings.
    void UpdateOctavePens();
    void FitToData();
    void SetRange(float top, float range);

    // The overlay commands on the record shown.
    void AddOverlay();
    bool ReplaceOverlay(int index);
    // Power-averages the record with the shown overlays and rates it again; false when none
    // is shown.
    bool AverageWithOverlays();

    bool ExportTextFile(const std::string& path) const;
    bool ExportCsvFile(const std::string& path) const;

    std::string DocumentTitle() const override { return currentFile_; }
    std::string CopyHeaderFileLabel() const override { return "Current file: "; }
    std::vector<CopyHeaderName> CopyHeaderOverlays() const override;

protected:
    std::vector<GraphStroke> Strokes() const override { return octaveModel.Strokes(); }
    void DrawCurve(wxDC& dc) override;

private:
    COctaveSplData* record_ = nullptr;
    std::string currentFile_ = "Untitled.oc1";
};

// "Octave Noise Rating Graph Setup" for the octave SPL graph: the shared dialog, whose
// Update, Default and OK hand the new level axis to this graph.
class COctSplViewParams : public CStiOctSplViewParamsDlg {
public:
    COctSplViewParams(wxWindow* parent, COctaveSplView* view);

private:
    void Apply();
    COctaveSplView* octaveView_;
};
