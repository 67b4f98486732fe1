// steppedsine/TarviDocData.cpp — the document's records, overlays, undo states and edits.
#include "steppedsine/TarviDocData.h"

#include "fr/FrCompData.h"
#include "platform/UserMessages.h"
#include "steppedsine/HswFile.h"

#include <cmath>
#include <istream>

namespace {

// Holds the current record and changes it through edits that can be undone. An edit passes through
// EditWithUndo, which copies the record, runs the change and pushes the copy only if the change
// succeeded. Level edits check their other preconditions first, so that a failure inside
// EditWithUndo can be reported as levels out of range. Files are read into a local record and
// taken over only once accepted, and overlays are full copies that later edits of the current
// record do not touch.
constexpr int kOverlayColors = 15;

}  // namespace

// A baffle 0.2 m wide gives 427 Hz for form 0 and 341.6 Hz for the others. The width must not be
// zero; ApplyBoxDiffraction checks that before calling.
double BaffleStepFrequency(float widthMetres, int boxForm) {
    return 2.0 * (boxForm == 0 ? 42.7 : 34.16) / widthMetres;
}

void BaffleStepResponse(double f, double fb, float* levelDb, float* angleDeg) {
    const double c = f / fb;
    const double d = 2 * (c * c + 1);
    // At f = fb, c is 1 and d is 4, so re = 0.75 and im = 0.25: about -2.04 dB and 18.4 degrees.
    // Far below fb the level tends to -6 dB, far above it to 0 dB. The real part is never below
    // 0.5, so a plain arctangent finds the right quadrant.
    const double re = (2 * c * c + 1) / d, im = c / d;
    const double p = re * re + im * im;
    *levelDb = p <= 1e-20 ? -200.0f : static_cast<float>(10 * std::log10(p));
    *angleDeg = static_cast<float>(std::atan(im / re) * 57.29578);
}

void TarviDocData::NewDocument() {
    TarviData& r = m_current;
    // Zeroing the counts is enough to empty the record; the old array values stay behind but lie
    // beyond the counts.
    r.count = r.nD2 = r.nD3 = r.nD4 = r.nD5 = r.nD6plus = 0;
    r.cursor = r.smoothing = 0;
    r.visible = 1;
    r.name.clear();
    r.colorIndex = 0;
    m_info.clear();
    m_undo.clear();
}

bool TarviDocData::ReadDocument(std::istream& in) {
    HswContents contents;
    const HswReadResult result = ReadHswContents(in, contents, true);
    if (result != HswReadResult::Ok) {
        ShowMessage(HswRefusalText(result));
        return false;
    }
    m_current = contents.record;
    if (contents.info)
        m_info = *contents.info;
    m_undo.clear();
    return true;
}

bool TarviDocData::WriteDocument(std::ostream& out) const { return WriteHswFile(out, m_current, m_info); }

bool TarviDocData::LoadOverlay(std::istream& in, const std::string& name) {
    HswContents contents;
    const HswReadResult result = ReadHswContents(in, contents, false);
    if (result != HswReadResult::Ok) {
        ShowMessage(HswRefusalText(result));
        return false;
    }
    m_staging = contents.record;
    m_staging.name = name;
    m_staging.visible = 1;
    m_overlays.push_back(m_staging);
    // The colour follows the position after the push: the first overlay gets 0, the fifteenth 14
    // and the sixteenth 0 again.
    m_overlays.back().colorIndex = static_cast<int>(m_overlays.size() - 1) % kOverlayColors;
    return true;
}

int TarviDocData::AddCurrentAsOverlay() {
    if (m_current.count == 0)
        return 0;
    m_overlays.push_back(m_current);
    m_overlays.back().colorIndex = static_cast<int>(m_overlays.size() - 1) % kOverlayColors;
    return 1;
}

int TarviDocData::ReplaceOverlay(int i) {
    if (m_current.count == 0 || i < 0 || i >= static_cast<int>(m_overlays.size()))
        return 0;
    // Saved first because the assignment below overwrites the whole record, colour included.
    const int color = m_overlays[i].colorIndex;
    m_overlays[i] = m_current;
    m_overlays[i].colorIndex = color;
    return 1;
}

int TarviDocData::FindFirstCheckedOverlay() const {
    for (std::size_t i = 0; i < m_overlays.size(); ++i)
        if (m_overlays[i].visible)
            return static_cast<int>(i);
    return -1;
}

int TarviDocData::CountCheckedOverlays() const {
    int n = 0;
    for (const TarviData& o : m_overlays)
        n += o.visible ? 1 : 0;
    return n;
}

void TarviDocData::DeleteLastOverlay() {
    if (!m_overlays.empty())
        m_overlays.pop_back();
}

bool TarviDocData::Undo() {
    if (m_undo.empty())
        return false;
    // The whole record comes back, cursor and smoothing included. The state being left is not
    // kept, so there is no redo.
    m_current = m_undo.front();
    m_undo.pop_front();
    return true;
}

bool TarviDocData::RefuseLevelsOutOfRange() {
    ShowMessage(kLevelsOutOfRange);
    return false;
}

template <typename Edit>
bool TarviDocData::EditWithUndo(Edit edit) {
    // The copy has to be made before the edit runs. On refusal it is simply dropped and nothing is
    // rolled back, so an edit that returns false must not have changed the record.
    TarviData before = m_current;
    if (!edit(m_current))
        return false;
    PushUndo(before);
    return true;
}

bool TarviDocData::Smooth(int k) {
    return EditWithUndo([k](TarviData& r) { return r.SmoothMagnitude(k) != 0; });
}
bool TarviDocData::CutBelowCursor() {
    return EditWithUndo([](TarviData& r) { return r.CutBelowCursor() != 0; });
}
bool TarviDocData::CutAboveCursor() {
    return EditWithUndo([](TarviData& r) { return r.CutAboveCursor() != 0; });
}
bool TarviDocData::ShiftLevel(float offsetDb, int alsoDistortion) {
    // These cases are no range error and return silently; past this point a refusal by the record
    // means a level out of range, which the message below reports.
    if (m_current.count == 0 || offsetDb == 0)
        return false;
    return EditWithUndo([=](TarviData& r) { return r.ShiftLevel(offsetDb, alsoDistortion) != 0; }) ||
           RefuseLevelsOutOfRange();
}

bool TarviDocData::ApplyBoxDiffraction(float widthMetres, int boxForm) {
    if (!(widthMetres > 0) || m_current.count == 0)
        return false;
    const double fb = BaffleStepFrequency(widthMetres, boxForm);
    // Like the other edits it leaves an undo state, so closing or Undo cannot lose it silently.
    return EditWithUndo([fb](TarviData& r) {
        float level[kTarviArraySize], angle[kTarviArraySize];
        for (int i = 0; i < r.count; ++i)
            BaffleStepResponse(r.frequency[i], fb, &level[i], &angle[i]);
        // The harmonics take the correction of the fundamental's frequency.
        if (!r.OffsetLevels([&level](int i) { return level[i]; }, true))
            return false;
        // The phase is turned only after the levels were accepted, since a refusal must leave the
        // record whole.
        for (int i = 0; i < r.count; ++i) {
            // For example, 170 + 18 = 188 wraps to -172. One turn suffices for a phase within
            // +/-180, because the added angle stays below 20 degrees.
            float p = r.phase[i] + angle[i];
            if (p > 180)
                p -= 360;
            else if (p < -180)
                p += 360;
            r.phase[i] = p;
        }
        return true;
    }) || RefuseLevelsOutOfRange();
}

bool TarviDocData::ApplyFrCompensation(CFrCompData& compensation, bool useCompensation) {
    if (m_current.count == 0)
        return false;
    if (m_current.frCompState == 1 && !AskYesNo("FR compensation already applied!\n Do you want to proceed?"))
        return false;
    if (compensation.FileName.empty() || !compensation.HasPoints() || !useCompensation) {
        ShowMessage("FR compensation is not defined or enabled!");
        return false;
    }
    compensation.PrepareSpline();
    return EditWithUndo([&compensation](TarviData& r) {
        float correction[kTarviArraySize];
        // The curve is negated so that adding the offset subtracts it: where the curve reads +3
        // dB, each level at that point drops by 3 dB.
        for (int i = 0; i < r.count; ++i)
            correction[i] = -compensation.GetValueAt(r.frequency[i]);
        if (!r.OffsetLevels([&correction](int i) { return correction[i]; }, true))
            return false;
        // Set inside the edit, so Undo also restores the earlier state and the question above is
        // not asked needlessly.
        r.frCompState = 1;
        return true;
    }) || RefuseLevelsOutOfRange();
}
