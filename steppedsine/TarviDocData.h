// steppedsine/TarviDocData.h — what Tarvi's document holds (the current record, the overlays,
// the undo states and the free text) and the operations on it that need no window.
#pragma once

#include "steppedsine/TarviData.h"

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

class CFrCompData;

// Shown when a level edit would move a level beyond what a record may hold.
inline constexpr const char* kLevelsOutOfRange =
    "Levels would be out of range(-200dB..200dB)!\nThe record is left as it was.";

// The baffle-step response 0.5 (1 + jc / (1 + jc)), c = f / fb, at one frequency: its level
// in dB (-200 for a vanishing response) and its angle in degrees. fb = 2 x 42.7 / w for a
// spherical box (form 0), 2 x 34.16 / w otherwise, w the baffle width in metres.
double BaffleStepFrequency(float widthMetres, int boxForm);
void BaffleStepResponse(double f, double fb, float* levelDb, float* angleDeg);

class TarviDocData {
public:
    TarviData m_current;
    TarviData m_staging;
    std::vector<TarviData> m_overlays;
    std::deque<TarviData> m_undo;  // newest first
    std::string m_info;            // Windows-1252 bytes as stored

    // File New: the record's points, counts, cursor, smoothing, name and colour go back to
    // their start values, the free text and the undo states are emptied; the header fields
    // of the last measurement and the overlays stay.
    void NewDocument();

    // Opens a file into the current record and the free text (versions 256 and 257 keep the
    // previous text). A refused file shows why and changes nothing; an accepted one also
    // empties the undo states, which belonged to the record it replaced. The record's name
    // is the caller's to set.
    bool ReadDocument(std::istream& in);
    bool WriteDocument(std::ostream& out) const;
    // Reads a file as an overlay named `name` (through the staging record); nothing is added
    // when the file is refused.
    bool LoadOverlay(std::istream& in, const std::string& name);

    // Appends a copy of the current record (refused without points), its colour index
    // (n - 1) mod 15 of the new count n.
    int AddCurrentAsOverlay();
    // Overlay i becomes the current record, keeping its colour index.
    int ReplaceOverlay(int i);
    int FindFirstCheckedOverlay() const;
    int CountCheckedOverlays() const;
    void DeleteAllOverlays() { m_overlays.clear(); }
    void DeleteLastOverlay();
    void PushUndo(const TarviData& state) { m_undo.push_front(state); }
    // Back to the newest undo state; false when there is none.
    bool Undo();

    // The edits: each keeps an undo state and reports true when the record changed (the
    // caller then marks the document modified and redraws); a refused edit leaves the
    // record and the undo states as they were.
    bool Smooth(int k);
    bool CutBelowCursor();
    bool CutAboveCursor();
    // Scaling, the baffle-step correction and the compensation move levels under
    // TarviData::OffsetLevels: a level taken below -200 dB is held there, and an edit that
    // would take one above +200 dB says so and changes nothing.
    bool ShiftLevel(float offsetDb, int alsoDistortion);
    bool ApplyBoxDiffraction(float widthMetres, int boxForm);
    // Subtracts the compensation curve from every level (asking first when the record is
    // already compensated); says why and changes nothing when no curve is loaded or
    // compensation is off.
    bool ApplyFrCompensation(CFrCompData& compensation, bool useCompensation);

private:
    static bool RefuseLevelsOutOfRange();
    template <typename Edit>
    bool EditWithUndo(Edit edit);
};
