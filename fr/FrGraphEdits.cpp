// fr/FrGraphEdits.cpp — the overlay, target and impedance records the smoothed
// frequency-response graph makes from its curves, and its in-place edits.
#include "fr/FrGraphModel.h"

#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// Stores curves as overlay, target and impedance records, and changes the live curve in place by
// box diffraction, averaging, subtraction, merging or cutting. Overlays and targets go to the
// array that belongs to the current plot kind, while impedance overlays share one array of their
// own. The edits check plot kind, overlays, grid or cursor before they write through the
// response's pointers, so a refused edit leaves the curve as it was. Subtraction also marks the
// response as edited, which PrepareDrawing reads to cancel a pending recompute on the magnitude
// plot.
float WrapDegrees(float phase) {
    // A single fold is enough while the sum stays within 540 degrees of zero: 190 becomes -170,
    // and exactly 180 or -180 is kept.
    if (phase > 180)
        return phase - 360;
    if (phase < -180)
        return phase + 360;
    return phase;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Overlays, targets, impedance overlays

bool FrGraphModel::AddOverlay(int start, int end) {
    FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind);
    // The range is half open, start included and end not. It must fit both the live curve and the
    // fixed capacity of an overlay, and an empty range is refused.
    if (!overlays || end > kFrOverlayPoints || start < 0 || end <= start || end > response_.Count())
        return false;
    auto overlay = std::make_unique<CSavedFr>();
    overlay->PlotKind = response_.PlotKind;
    overlay->Count = end - start;
    overlay->Visible = 1;
    // Curves() later hides the overlay's points below this frequency, so the limit of the
    // measurement it came from has to travel with it.
    overlay->TimeBandwidth = response_.ResolutionFrequency();
    overlay->Name = DocumentTitle;
    // Taken before the push, so the first overlay gets slot 0 and the numbering wraps round after
    // the last slot.
    overlay->ColorSlot = static_cast<int>(overlays->size() % kFrOverlayColorSlots);
    const float* values = response_.CurrentCurve();
    // Phases are kept for the two magnitude kinds because Merge copies them back together with the
    // values.
    const bool phases = response_.PlotKind == kFrMagnitude || response_.PlotKind == kFrMagnitudePhase;
    for (int i = start; i < end; ++i) {
        overlay->Freq[i - start] = response_.Freq()[i];
        overlay->Values[i - start] = values[i];
        if (phases)
            overlay->Phases[i - start] = response_.WrappedPhase()[i];
    }
    overlays->push_back(std::move(overlay));
    return true;
}

// Builds the replacement by letting AddOverlay append the whole current curve, then moves that
// record from the end into place n. If AddOverlay refuses, the old overlay stays untouched.
bool FrGraphModel::ReplaceOverlay(int n) {
    FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind);
    if (!overlays || n < 0 || n >= static_cast<int>(overlays->size()))
        return false;
    // Read before the append, since AddOverlay picks a slot from the array size and the
    // replacement should keep the colour of the one it replaces.
    const int slot = (*overlays)[n]->ColorSlot;
    if (!AddOverlay(0, response_.Count()))
        return false;
    std::unique_ptr<CSavedFr> fresh = std::move(overlays->back());
    overlays->pop_back();
    fresh->ColorSlot = slot;
    (*overlays)[n] = std::move(fresh);
    return true;
}

// Pairs the given values with the live frequency grid, cut to the shortest of the three, and
// leaves the storing to AddUserTargetResponse.
void FrGraphModel::AddTargetResponse(const std::vector<float>& magnitudes, const std::vector<float>& phases) {
    const int count = std::min({response_.Count(), static_cast<int>(magnitudes.size()), static_cast<int>(phases.size())});
    AddUserTargetResponse(std::vector<float>(response_.Freq(), response_.Freq() + count),
                          std::vector<float>(magnitudes.begin(), magnitudes.begin() + count),
                          std::vector<float>(phases.begin(), phases.begin() + count));
    // When the plot kind has a target array the call above has just appended to it, so the last
    // entry is the new target and only its name needs changing.
    if (FrTargetArray* targets = GetFrTargetArray(response_.PlotKind); targets && !targets->empty())
        targets->back()->Name = "TargetResponse";
}

void FrGraphModel::AddUserTargetResponse(const std::vector<float>& freq, const std::vector<float>& magnitudes,
                                         const std::vector<float>& phases) {
    FrTargetArray* targets = GetFrTargetArray(response_.PlotKind);
    if (!targets)
        return;
    const bool phase = response_.PlotKind == kFrPhase;
    // Just one of the two curves is stored: phases on the phase plot, magnitudes otherwise. The
    // length of the unused one does not matter.
    const std::vector<float>& values = phase ? phases : magnitudes;
    const std::size_t count = std::min(freq.size(), values.size());
    auto target = std::make_unique<CTargetFr>();
    target->PlotKind = response_.PlotKind;
    target->Count = static_cast<int>(count);
    target->Visible = 1;
    target->Freq.assign(freq.begin(), freq.begin() + static_cast<std::ptrdiff_t>(count));
    target->Values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    target->Name = "UserTargetResponse";
    targets->push_back(std::move(target));
}

// Accepted on the plain magnitude plot only, the one kind for which ShowsImpedanceAxis() can give
// the right-hand axis to ohms.
bool FrGraphModel::AddImpedanceOverlay(const std::vector<float>& freq, const std::vector<float>& magnitudes) {
    if (response_.PlotKind != kFrMagnitude)
        return false;
    ImpedanceOverlayArray& impedances = GetImpedanceOverlayArray();
    auto overlay = std::make_unique<CImpedanceOvr>();
    const std::size_t count = std::min(freq.size(), magnitudes.size());
    overlay->Count = static_cast<int>(count);
    // Numbers start at 1 and follow the array size at the time of adding.
    overlay->Number = static_cast<int>(impedances.size()) + 1;
    overlay->Freq.assign(freq.begin(), freq.begin() + static_cast<std::ptrdiff_t>(count));
    overlay->Magnitude.assign(magnitudes.begin(), magnitudes.begin() + static_cast<std::ptrdiff_t>(count));
    impedances.push_back(std::move(overlay));
    return true;
}

void FrGraphModel::DeleteAllOverlays() {
    // Clears hidden overlays as well as visible ones, but just those of the current plot kind.
    // Pointers obtained from OneVisibleOverlayOnGrid end here.
    if (FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind))
        overlays->clear();
}

void FrGraphModel::DeleteLastOverlay() {
    if (FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind); overlays && !overlays->empty())
        overlays->pop_back();
}

void FrGraphModel::DeleteAllTargets() {
    if (FrTargetArray* targets = GetFrTargetArray(response_.PlotKind))
        targets->clear();
}

int FrGraphModel::GetOverlayCount() const {
    const FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind);
    return overlays ? static_cast<int>(overlays->size()) : 0;
}

int FrGraphModel::GetVisibleOverlayCount() const {
    const FrOverlayArray* overlays = GetFrOverlayArray(response_.PlotKind);
    if (!overlays)
        return 0;
    return static_cast<int>(std::count_if(overlays->begin(), overlays->end(), [](const auto& o) { return o->Visible != 0; }));
}

// Compares the point count and the two end frequencies, each within 1 %, and not the points
// between. Against a start of 20 Hz, 19.9 Hz passes and 19.5 Hz fails. The edits rely on this to
// pair points by index.
bool FrGraphModel::IsSameGrid(const CSavedFr& overlay) const {
    const int count = response_.Count();
    if (overlay.Count != count || count < 1)
        return false;
    const float f0 = response_.Freq()[0];
    const float last = response_.Freq()[count - 1];
    return std::fabs(overlay.Freq[0] - f0) / f0 <= 0.01f && std::fabs(overlay.Freq[count - 1] - last) / last <= 0.01f;
}

// ---------------------------------------------------------------------------------------
// Edits

bool FrGraphModel::ApplyBoxDiffraction(float widthMetres, int boxForm) {
    const int kind = response_.PlotKind;
    if (kind != kFrMagnitude && kind != kFrMagnitudePhase) {
        ShowMessage("This operation allowed in Magnitude View!");
        return false;
    }
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (!(widthMetres > 0))
        return false;
    // The baffle step 0.5 (1 + 2 s/wa) / (1 + s/wa): -6 dB far below fa, 0 dB far above.
    const double fa = 2.0 * (boxForm == 0 ? 42.7 / widthMetres : 34.16 / widthMetres);
    float* magnitude = response_.Magnitude();
    float* phase = response_.WrappedPhase();
    for (int i = 0; i < response_.Count(); ++i) {
        // Here c is frequency over fa. For boxForm 0 and a width of 0.2 m, fa is 2 x 42.7 / 0.2 =
        // 427 Hz. At c = 1, re is 0.75 and im 0.25, so g is 0.625: about -2 dB and +18.4 degrees.
        const double c = response_.Freq()[i] / fa;
        const double d = c * c + 1;
        const double re = (2 * c * c + 1) * 0.5 / d;
        const double im = c * 0.5 / d;
        const double g = re * re + im * im;
        magnitude[i] += g <= 1e-20 ? -200.0f : static_cast<float>(10 * std::log10(g));
        // Since re is at least 0.5, the division is defined and atan needs no quadrant correction.
        // The added phase stays below 20 degrees, so one fold brings a wrapped phase back into
        // range.
        phase[i] = WrapDegrees(phase[i] + static_cast<float>(std::atan(im / re) * 57.29578));
    }
    return true;
}

bool FrGraphModel::PowerAverageOverlays() {
    if (response_.PlotKind != kFrMagnitude) {
        ShowMessage("This operation valid only for magnitude plot!");
        return false;
    }
    FrOverlayArray* overlays = GetFrOverlayArray(kFrMagnitude);
    // The count is also 0 when there is no overlay array, so past this test the pointer can be
    // used without a null check.
    if (GetVisibleOverlayCount() < 1) {
        ShowMessage("You must have one or more visible overlays!");
        return false;
    }
    // Every visible overlay is checked before anything changes, because the loop below reads them
    // all with the live curve's index.
    for (const auto& overlay : *overlays)
        if (overlay->Visible && !IsSameGrid(*overlay)) {
            ShowMessage("Overlay and current plot differ in frequency!");
            return false;
        }
    // Comes before the loop because that loop overwrites the live magnitude. Any visible overlay
    // present after this call takes part in the average.
    AddOverlayWhole();
    float* magnitude = response_.Magnitude();
    for (int i = 0; i < response_.Count(); ++i) {
        double sum = 0;
        int visible = 0;
        for (const auto& overlay : *overlays)
            if (overlay->Visible) {
                // Levels are averaged as powers, not as decibels: 80 dB and 90 dB give 10
                // log10(5.5e8), about 87.4 dB, where a plain mean would give 85.
                sum += std::pow(10.0, overlay->Values[i] / 10.0);
                ++visible;
            }
        const double mean = sum / std::max(visible, 1);
        // A mean power under 1e-10, that is below -100 dB, is set to -200 dB, which also keeps
        // log10 away from zero.
        magnitude[i] = mean < 1e-10 ? -200.0f : static_cast<float>(10 * std::log10(mean));
    }
    if (AskYesNo("Delete all overlays after averaging?"))
        DeleteAllOverlays();
    return true;
}

// Shared precondition of Subtract and Merge. The pointer handed out still belongs to the overlay
// array, and on failure *found is not written.
bool FrGraphModel::OneVisibleOverlayOnGrid(CSavedFr** found) const {
    if (GetVisibleOverlayCount() != 1) {
        ShowMessage("You must have only one visible overlay!");
        return false;
    }
    CSavedFr* overlay = GetFirstVisibleFrOverlay(response_.PlotKind);
    if (!IsSameGrid(*overlay)) {
        ShowMessage("Overlay and current plot differ in frequency!");
        return false;
    }
    *found = overlay;
    return true;
}

bool FrGraphModel::Subtract(bool fromOverlay) {
    if (response_.PlotKind != kFrMagnitude) {
        ShowMessage("This operation valid only for magnitude (+phase) plot!");
        return false;
    }
    CSavedFr* overlay = nullptr;
    if (!OneVisibleOverlayOnGrid(&overlay))
        return false;
    float* magnitude = response_.Magnitude();
    // A difference in decibels is a ratio of the two responses. With the curve at 85 dB and the
    // overlay at 80 dB the result is 5, or -5 when fromOverlay is set.
    for (int i = 0; i < response_.Count(); ++i)
        magnitude[i] = fromOverlay ? overlay->Values[i] - magnitude[i] : magnitude[i] - overlay->Values[i];
    // The curve now holds a relative level near 0 dB, so the used overlay is hidden and the axis
    // is fitted again at the next drawing.
    overlay->Visible = 0;
    response_.Edited = true;
    fitMagnitude_ = true;
    return true;
}

bool FrGraphModel::SubtractOverlay() { return Subtract(false); }
bool FrGraphModel::SubtractFromOverlay() { return Subtract(true); }

bool FrGraphModel::Merge(bool below) {
    if (response_.PlotKind != kFrMagnitude && response_.PlotKind != kFrMagnitudePhase) {
        ShowMessage("This operation valid only for magnitude plot!");
        return false;
    }
    CSavedFr* overlay = nullptr;
    if (!OneVisibleOverlayOnGrid(&overlay))
        return false;
    const int count = response_.Count();
    // The cursor has to be inside the curve, so that both sources keep at least one point.
    if (cursorIndex_ <= 0 || cursorIndex_ >= count - 1)
        return false;
    // The cursor's own point counts as above. With 100 points and the cursor at 40, merging below
    // replaces 0 to 39 and merging above replaces 40 to 99.
    const int first = below ? 0 : cursorIndex_;
    const int end = below ? cursorIndex_ : count;
    for (int i = first; i < end; ++i) {
        response_.Magnitude()[i] = overlay->Values[i];
        response_.WrappedPhase()[i] = overlay->Phases[i];
    }
    return true;
}

bool FrGraphModel::MergeOverlayBelow() { return Merge(true); }
bool FrGraphModel::MergeOverlayAbove() { return Merge(false); }

bool FrGraphModel::CutBelowCursor() {
    const int count = response_.Count();
    const int c = cursorIndex_;
    if (!(c > 0 && c < count - 3))
        return false;
    const int kept = count - c - 1;
    float* magnitude = response_.Magnitude();
    float* freq = response_.Freq();
    // The ranges may overlap, which std::copy allows here because the destination starts before
    // the source. Shortening the count has to wait until the points have moved.
    std::copy(magnitude + c, magnitude + c + kept, magnitude);
    std::copy(freq + c, freq + c + kept, freq);
    response_.SetCount(kept);
    // The point under the cursor has become the first one, so the cursor follows it to index 0.
    cursorIndex_ = 0;
    return true;
}

bool FrGraphModel::CutAboveCursor() {
    const int c = cursorIndex_;
    if (!(c > 2 && c < response_.Count() - 1))
        return false;
    // The cursor's point is kept as the new last one, so cursorIndex_ remains valid without a
    // change. The test above leaves at least four points.
    response_.SetCount(c + 1);
    return true;
}
