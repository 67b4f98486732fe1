// ir/PirView.h — the impulse-response view: the document's record in the main frame with
// cursor, marker, zoom and scroll, and the measurement command.
#pragma once

#include "core/PirHeader.h"
#include "ir/PirGraphModel.h"

#include <wx/docview.h>
#include <wx/weakref.h>

class CPirCanvas;
class CRtaDoc;
class wxSpinEvent;

class CPirView : public wxView {
public:
    CPirView() = default;
    ~CPirView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    void OnChangeFilename() override;

    // Reloads the record from the document (no repaint; the caller repaints).
    void UpdateFromDocument();
    // Replaces the document's record by `header` and its samples and shows the input peaks;
    // cursor and marker stay where they lie inside the new record; the document is modified.
    void SetDocumentRecord(const PirHeader& header, const float* samples, float leftPeak, float rightPeak);
    void ClearMarker();
    bool HasMarker() const;
    void UpdateColors();
    void UseBwColors();
    void UseNormalColors();
    // Paints at once (after a change of the view or the samples).
    void Redraw();

    const PirGraphModel& Model() const { return model_; }
    wxWindow* Canvas() const;
    CRtaDoc* Document() const;

    // Runs the measurement sheet and puts a finished measurement into the document.
    void OnMeasure(wxCommandEvent& event);
    // Puts a measurement result into the document as the measurement command does after OK.
    void TakeMeasurement(const PirHeader& header, const float* samples, float leftPeak, float rightPeak);

private:
    friend class CPirCanvas;
    void WriteCursorToHeader();
    void PlaceRecord(const PirHeader& header, const float* samples, float leftPeak, float rightPeak);

    void OnBwBackground(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnSetMarker(wxCommandEvent& event);
    void OnDeleteMarker(wxCommandEvent& event);
    void OnCursorAtMax(wxCommandEvent& event);
    void OnGateInMetres(wxCommandEvent& event);
    void OnUpdateGateInMetres(wxUpdateUIEvent& event);
    void OnOffsetNull(wxCommandEvent& event);
    void OnGainMax(wxCommandEvent& event);
    void OnGainMin(wxCommandEvent& event);
    void OnZoomMax(wxCommandEvent& event);
    void OnZoomMin(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);

    PirGraphModel model_;
    CPirCanvas* canvas_ = nullptr;
    wxWeakRef<wxWindow> canvasAlive_;  // empty once the frame has destroyed the canvas with itself

    wxDECLARE_DYNAMIC_CLASS(CPirView);
    wxDECLARE_EVENT_TABLE();
};
