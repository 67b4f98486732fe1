// ir/PirView.h — the impulse-response view: the document's record in the main frame with
// cursor, marker, zoom and scroll, the measurement command and the record's edits.
#pragma once

#include "core/PirHeader.h"
#include "ir/PirGraphModel.h"
#include "ir/ResponseHost.h"
#include "ui/ViewHost.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include <string>

class CPirCanvas;
class CRtaDoc;
class wxSpinEvent;

class CPirView : public wxView, public IFrameGraphView, public IResponseHost {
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
    void UpdateColors() override;
    void UseBwColors() override;
    void UseNormalColors() override;
    bool CursorAndMarker(int* cursor, int* marker) const override;
    // Paints at once (after a change of the view or the samples).
    void Redraw();

    const PirGraphModel& Model() const { return model_; }
    wxWindow* Canvas() const;
    CRtaDoc* Document() const;

    // Runs the measurement sheet and puts a finished measurement into the document.
    void OnMeasure(wxCommandEvent& event);
    // Puts a measurement result into the document as the measurement command does after OK.
    void TakeMeasurement(const PirHeader& header, const float* samples, float leftPeak, float rightPeak) override;

    // What the analysis windows it opens ask of it.
    CRtaDoc* ResponseDocument() const override { return Document(); }
    int ResponseCursor() const override { return model_.Cursor(); }
    int ResponseMarker() const override { return HasMarker() ? model_.Marker() : -1; }

    // The smoothed frequency response, single-gated (32836) and dual-gated (37785): the
    // gate's spectrum goes to the generator work buffer, then the window opens.
    void OnAnalysisSmoothedFr(wxCommandEvent& event);
    void OnAnalysisDualGatedFr(wxCommandEvent& event);
    // The unsmoothed DFT response (32822), single-gated; for a signal record the record's
    // spectrum.
    void OnAnalysisDftFr(wxCommandEvent& event);
    // For a signal record: the spectrum of the stretch at the cursor, then its window, with
    // octave smoothing from the smoothed command and a per-bin axis from the DFT command.
    // False for an impulse response, which the command's own gating takes.
    bool OpenRecordSpectrumIfSignal(bool smoothedCommand);
    // The frequency response with distortion (37803): needs an impulse response, then
    // ShowFrDistortion, which Shift+F12 runs directly: the sweep checks, the start frequency
    // of an old file asked for, the gate positions, and the window.
    void OnAnalysisFrDistortion(wxCommandEvent& event);
    void ShowFrDistortion();

    // Editing commands. Every edit marks the document modified, so that closing asks to
    // save it.
    void OnEditInvert(wxCommandEvent& event);
    void OnEditRotateAtCursor(wxCommandEvent& event);
    void OnEditRemoveDc(wxCommandEvent& event);
    void OnEditTruncate(wxCommandEvent& event);
    void OnEditScaleAmplitude(wxCommandEvent& event);
    void OnEditResample(wxCommandEvent& event);
    void OnEditScaleModelResponse(wxCommandEvent& event);
    void OnAnalysisSpatialParameters(wxCommandEvent& event);
    // The scale-model command after its dialog has stored ScaleModelSettings: converts the
    // record to full scale into a record named "<title>-scaled".
    void ScaleModelResponse();

private:
    friend class CPirCanvas;
    void WriteCursorToHeader();
    void PlaceRecord(const PirHeader& header, const float* samples, float leftPeak, float rightPeak);
    void FocusCanvas();
    // A side-bar or menu command on the view: the keyboard goes back to the graph, the view
    // changes, and it is painted at once.
    template <typename Change>
    void ChangeView(Change change) {
        FocusCanvas();
        change();
        Redraw();
    }
    // Starts a new document titled after this one with `suffix` and puts `header` and its
    // samples into it, modified; cursor 0, no marker.
    void ReplaceWithEditedRecord(const std::string& suffix, const PirHeader& header, const float* samples);

    bool HoldsImpulseResponse() const;
    void OnUpdateSmoothedFr(wxUpdateUIEvent& event);
    void OnUpdateDualGatedFr(wxUpdateUIEvent& event);
    void OnUpdateDftFr(wxUpdateUIEvent& event);
    bool RecordSpectrumAvailable() const;
    // The single gate from cursor (to marker) into the generator work buffer with the
    // dual-gate flag cleared, then the command's window.
    void RunSingleGatedAnalysis(int command);
    void OnUpdateFrDistortion(wxUpdateUIEvent& event);
    // Runs an installed analysis window, then takes a colour set or grid style changed
    // while it was open.
    void RunAnalysisWindow(int command);
    void OnSignalTimeRecord(wxCommandEvent& event);
    void OnAnalysisEtc(wxCommandEvent& event);
    void OnAnalysisStepResponse(wxCommandEvent& event);
    void OnFileInfo(wxCommandEvent& event);
    // A command whose window the program registered: the command's checks, then the window.
    void OnRegisteredAnalysis(wxCommandEvent& event);
    void OnRegisteredAnyRecordAnalysis(wxCommandEvent& event);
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
    // The peak magnitude the amplitude axis is scaled by: the record's at a load, scaled
    // with the record by the amplitude scaling.
    float peakMagnitude_ = 1e-9f;
    CPirCanvas* canvas_ = nullptr;
    wxWeakRef<wxWindow> canvasAlive_;  // empty once the frame has destroyed the canvas with itself

    wxDECLARE_DYNAMIC_CLASS(CPirView);
    wxDECLARE_EVENT_TABLE();
};
