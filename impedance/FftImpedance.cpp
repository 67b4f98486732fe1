// impedance/FftImpedance.cpp — averaging and the per-bin divider.
#include "impedance/FftImpedance.h"
#include "dsp/MathConstants.h"
#include "dsp/SpectrumUtils.h"

#include "core/LevelLimits.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxSettings.h"
#include "impedance/ReferenceDivider.h"

#include <algorithm>
#include <cmath>

namespace dunx {

bool FftCalibrationApplies(const ChannelCalibration& calibration, int n, int sampleRate) {
    return calibration.spectrum && calibration.fftSize == n && calibration.sampleRate == sampleRate && n / 2 > 1;
}

void FftImpedance::PrepareImpedance(DunxDocData& doc, const ImpMeasurementSettings& s,
                                    const ImpGeneratorSettings& generator, const ChannelCalibration& calibration,
                                    const CableCompSettings& cable) {
    if (s.SteppedSineMode == 1)
        return;
    const int n = std::clamp(doc.m_fftLength, 4, kSpectrumFloats);
    if (restart_ || s.AvgType != avgType_ || n != fftSize_ || doc.m_streamFormat.sampleRate != sampleRate_) {
        count_ = 0;
        restart_ = false;
        avgType_ = s.AvgType;
        fftSize_ = n;
        sampleRate_ = doc.m_streamFormat.sampleRate;
        crossRe_.assign(n / 2, 0.0);
        crossIm_.assign(n / 2, 0.0);
        power_.assign(n / 2, 0.0);
        magnitude_.assign(n / 2, 0.0f);
        phase_.assign(n / 2, 0.0f);
    }
    if (!doc.m_newSpectra)
        return;
    // Once per frame: applied on every redraw, the calibration would compound.
    if (FftCalibrationApplies(calibration, n, doc.m_streamFormat.sampleRate)) {
        float* right = doc.m_spectrumB.data();
        for (int k = 1; k < n / 2; ++k) {
            const double re = right[2 * k], im = right[2 * k + 1];
            const double cRe = calibration.spectrum[2 * k], cIm = calibration.spectrum[2 * k + 1];
            // A calibrated bin beyond the float range is held at its bound, not made infinite.
            right[2 * k] = HeldInFloat(re * cRe - im * cIm);
            right[2 * k + 1] = HeldInFloat(re * cIm + im * cRe);
        }
    }
    ComputeImpedance(doc, s, generator, cable);
    doc.m_newSpectra = 0;
}

void FftImpedance::ComputeImpedance(DunxDocData& doc, const ImpMeasurementSettings& s,
                                    const ImpGeneratorSettings& generator, const CableCompSettings& cable) {
    const int n = fftSize_;
    const float* reference = s.RefChannel ? doc.m_spectrumB.data() : doc.m_spectrumA.data();
    const float* loudspeaker = s.RefChannel ? doc.m_spectrumA.data() : doc.m_spectrumB.data();
    double weight = 1.0;  // of the new frame
    if (s.AvgType == 1) {
        ++count_;
        weight = 1.0 / count_;
    } else if (s.AvgType == 2) {
        weight = count_ == 0 ? 1.0 : 0.2;
        count_ = 5;
    }
    const double rref = s.ReferenceResistor;
    const double binWidth = static_cast<double>(sampleRate_) / n;
    magnitude_[0] = phase_[0] = 0.0f;
    for (int k = 1; k < n / 2; ++k) {
        const double rRe = reference[2 * k], rIm = reference[2 * k + 1];
        const double lRe = loudspeaker[2 * k], lIm = loudspeaker[2 * k + 1];
        // conj(R) L and |R|^2
        const double xRe = rRe * lRe + rIm * lIm, xIm = rRe * lIm - rIm * lRe;
        const double p = rRe * rRe + rIm * rIm;
        crossRe_[k] = (1 - weight) * crossRe_[k] + weight * xRe;
        crossIm_[k] = (1 - weight) * crossIm_[k] + weight * xIm;
        power_[k] = std::max((1 - weight) * power_[k] + weight * p, 1e-30);

        // H = L/R = conj(R) L / |R|^2: a silent channel on either side leaves a zero cross
        // spectrum, which the divider reads as a short.
        double zRe = 0, zIm = 0;
        DividerImpedance(rref, crossRe_[k] / power_[k], crossIm_[k] / power_[k], 1e-38, zRe, zIm);
        if (cable.enabled) {
            zRe -= cable.CableR;
            zIm -= 2 * kPi * k * binWidth * cable.CableL;
        }
        magnitude_[k] = HeldImpedance(std::sqrt(zRe * zRe + zIm * zIm));  // as the stepped sine holds it
        phase_[k] = static_cast<float>(std::clamp(std::atan2(zIm, zRe) * 180 / kPi, -89.99, 89.99));
    }

    CImpCurve& curve = doc.m_measured;
    if (generator.GeneratorType == 4) {
        curve.SetGrid(static_cast<float>(sampleRate_), n, s.LowCutOffHz, s.HighCutOffHz);
        curve.ReduceToGrid(magnitude_.data(), phase_.data());
        return;
    }
    const int tones = std::clamp(generator.toneCount, 0, kImpCurveMaxPoints);
    curve.count = tones;
    if (curve.cursor < 0 || curve.cursor >= tones)
        curve.cursor = 0;
    curve.fftSize = n;
    curve.sampleRate = static_cast<float>(generator.sampleRate);
    curve.pointsPerOctave = 48;
    for (int i = 0; i < tones; ++i) {
        const int bin = std::clamp(generator.toneBins[i], 0, n / 2 - 1);
        curve.frequency[i] = generator.toneFrequencies[i];
        curve.magnitude[i] = magnitude_[bin];
        curve.phase[i] = phase_[bin];
    }
}

}  // namespace dunx
