// impedance/DunxDocData.cpp — Dunx's document data and its operations.
#include "impedance/DunxDocData.h"

#include "core/LevelLimits.h"
#include "impedance/ZcvCurve.h"
#include "platform/UserMessages.h"

#include <cmath>
#include <complex>

namespace {

constexpr const char* kNotZcv = "This is not .zcv file!";
constexpr const char* kNotProperZcv = "This is not proper zcv file!";

bool ShowRefusal(ZcvReadResult result) {
    if (result == ZcvReadResult::Ok)
        return false;
    ShowMessage(result == ZcvReadResult::NotZcv ? kNotZcv : kNotProperZcv);
    return true;
}

}  // namespace

DunxDocData::DunxDocData()
    : m_spectrumA(kSpectrumFloats), m_spectrumB(kSpectrumFloats), m_streamFormat(*dunx::GetImpStreamFormat()) {
    // A new document has no overlay to draw or to add, only an empty grid behind it.
    m_overlay.count = 0;
}

void DunxDocData::ResetForNewDocument() {
    std::fill(m_spectrumA.begin(), m_spectrumA.end(), 0.0f);
    std::fill(m_spectrumB.begin(), m_spectrumB.end(), 0.0f);
    m_measured.cursor = 0;
    m_measured.SetGrid(48000.0f, 32768, 5.0f, 20000.0f);
    // The empty grid reaches below the graph's axis: the cursor starts where the axis does,
    // not at a frequency the graph does not show.
    // (A grid point a rounding below the axis's edge lies on it.)
    const float axisLow = dunx::GetZPlotSettings()->ZPlotFrLow * (1 - 1e-5f);
    while (m_measured.cursor < m_measured.count - 1 && m_measured.frequency[m_measured.cursor] < axisLow)
        ++m_measured.cursor;
    std::fill_n(m_measured.magnitude, kImpCurveMaxPoints, 0.0f);
    std::fill_n(m_measured.phase, kImpCurveMaxPoints, 0.0f);
    m_model.Clear();
    m_statusText.clear();
    m_notes.clear();
}

bool DunxDocData::ReadDocument(std::istream& in) {
    ZcvContents contents;
    if (ShowRefusal(ReadZcvContents(in, contents)))
        return false;
    ApplyZcvContents(contents, m_measured);
    if (contents.layout == ZcvLayout::Current) {
        m_notes = contents.notes;
        m_model.Clear();
    }
    m_newSpectra = 0;
    return true;
}

bool DunxDocData::WriteDocument(std::ostream& out) const {
    if (m_measured.count < 0 || m_measured.count > kImpCurveMaxPoints)
        return false;
    return WriteZcvFile(out, ZcvContentsOf(m_measured, m_notes));
}

bool DunxDocData::ReadOverlay(std::istream& in) {
    ZcvContents contents;
    if (ShowRefusal(ReadZcvContents(in, contents)))
        return false;
    ApplyZcvContents(contents, m_overlay);
    return true;
}

bool DunxDocData::CombineWithOverlay(bool subtract) {
    if (m_measured.count != m_overlay.count) {
        ShowMessage("Curves differs in number of points");
        return false;
    }
    // Every frequency is compared: curves that share only their first point would add
    // values of different frequencies.
    for (int i = 0; i < m_measured.count; ++i)
        if (m_measured.frequency[i] != m_overlay.frequency[i]) {
            ShowMessage("Curves differs in frequency points");
            return false;
        }
    constexpr double degToRad = 3.141592653589793 / 180;
    for (int i = 0; i < m_measured.count; ++i) {
        const std::complex<double> z1 = std::polar<double>(m_measured.magnitude[i], m_measured.phase[i] * degToRad);
        const std::complex<double> z2 = std::polar<double>(m_overlay.magnitude[i], m_overlay.phase[i] * degToRad);
        const std::complex<double> z = subtract ? z1 - z2 : z1 + z2;
        // Two curves at the files' bound add up beyond it: the sum is held there.
        m_measured.magnitude[i] = HeldImpedance(std::abs(z));
        // atan2 keeps the quadrant: a difference can point anywhere in the plane.
        m_measured.phase[i] = z == 0.0 ? 0.0f : static_cast<float>(std::atan2(z.imag(), z.real()) * 57.29577951308232);
    }
    return true;
}

void DunxDocData::AddTarget(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                            const std::vector<float>& phases, float offset, bool keepPhase) {
    auto target = std::make_unique<CTargetImp>(static_cast<int>(frequencies.size()));
    for (int i = 0; i < target->count; ++i) {
        target->frequencies[i] = frequencies[i];
        target->magnitudes[i] = magnitudes[i] + offset;
        target->phases[i] = keepPhase ? phases[i] : 0.0f;
    }
    target->kind = keepPhase ? CTargetImp::kMagnitudeAndPhase : CTargetImp::kMagnitude;
    m_targets.push_back(std::move(target));
}

void DunxDocData::AddTargetFromMeasured(float offset, bool keepPhase) {
    const int n = m_measured.count;
    AddTarget(std::vector<float>(m_measured.frequency, m_measured.frequency + n),
              std::vector<float>(m_measured.magnitude, m_measured.magnitude + n),
              std::vector<float>(m_measured.phase, m_measured.phase + n), offset, keepPhase);
}

bool DunxDocData::MakeTargetFromTsp() {
    if (m_model.flags == 0) {
        ShowMessage("First estimate driver parameters!");
        return false;
    }
    auto target = std::make_unique<CTargetImp>(m_measured.count);
    for (int i = 0; i < target->count; ++i) {
        target->frequencies[i] = m_measured.frequency[i];
        SpeakerModelZ(m_model, m_measured.frequency[i], target->magnitudes[i], target->phases[i]);
    }
    target->kind = CTargetImp::kFromModel;
    m_targets.push_back(std::move(target));
    return true;
}
