// steppedsine/VoltageSweepExports.cpp — export texts, their files and the information boxes.
#include "steppedsine/VoltageSweepExports.h"

#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "steppedsine/TarviSettings.h"

#include <algorithm>
#include <fstream>

namespace {

// Ends each line in CR LF and, for CSV, localises it first.
std::string FinishLines(const std::string& lines, bool csv, int separator) {
    std::string text;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (csv && separator == ',') {
            std::replace(line.begin(), line.end(), ',', ';');
            std::replace(line.begin(), line.end(), '.', ',');
        }
        text += line;
        if (ended)
            text += "\r\n";
        start = end + 1;
    }
    return text;
}

bool WriteExport(const std::string& file, const std::string& text, const char* failure) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out || !out.flush()) {
        ShowMessage(failure);
        return false;
    }
    return true;
}

constexpr const char* kCantCreate = "Cant create file";

}  // namespace

std::string DisplacementExportText(const DisplacementData& r, bool csv, int separator) {
    const bool imd = r.imdMeasured != 0, displacement = r.displacementMeasured != 0;
    std::string lines;
    if (!csv) {
        lines = "Distortions and loudspeaker displacement measurement\n";
        lines += displacement ? "Displacement: measured.\n" : "Displacement: not measured.\n";
        lines += CFormat("THD, D2,D3 measured for sine frequency %.1f Hz\n", r.f1);
        if (imd)
            lines += CFormat("IMD measured for sine frequencies F1=%.1fHz and F2= %.1fHz\n", r.f1, r.f2);
        lines += "\n";
    }
    lines += csv ? "Voltage(V), THD(%)" : "Voltage(V)\tTHD(%)    ";
    if (r.d2Count != 0)
        lines += csv ? ", D2(%), D3(%)" : "\tD2(%)    \tD3(%)    ";
    if (imd)
        lines += csv ? ", MD2(%), MD3(%)" : "\tMD2(%)   \tMD3(%)   ";
    if (displacement)
        lines += csv ? ", Displacement(mm)" : "\tDisplacement(mm)";
    lines += "\n";
    const char* more = csv ? ", %f" : "\t%f";
    for (int i = 0; i < r.count; ++i) {
        // A point beyond the harmonic counts has fewer columns than the header names.
        lines += CFormat(csv ? "%f, %f" : "%f\t%f", r.voltage[i], r.thd[i]);
        if (i < r.d2Count)
            lines += CFormat(more, r.d2[i]);
        if (i < r.d3Count)
            lines += CFormat(more, r.d3[i]);
        if (imd)
            lines += CFormat(more, r.md2[i]) + CFormat(more, r.md3[i]);
        if (displacement)
            lines += CFormat(more, r.displacement[i]);
        lines += "\n";
    }
    return FinishLines(lines, csv, separator);
}

std::string DistortionModeText(const DistortionTarviData& r) {
    switch (r.mode) {
    case 0:
        return CFormat("THD for f0=%.1fHz", r.f0);
    case 1:
        return CFormat("DIN IMD for f1=%.1fHz and f2=%.1fHz", r.f1, r.f2);
    case 2:
        return CFormat("SMPTE IMD for f1=%.1fHz and f2=%.1fHz", r.f1, r.f2);
    case 3:
        return "CCIF IMD for 13+14kHz";
    case 4:
        return "CCIF for 19+20kHz";
    default:
        return {};
    }
}

std::string DistortionExportText(const DistortionTarviData& r, bool responseOnX, bool csv, int separator) {
    std::string lines;
    if (!csv)
        lines = "Voltage sweep dependant distortions\n";
    lines += responseOnX ? "Response(V)" : "Excitation(V)";
    lines += csv ? ", " : "\t";
    lines += DistortionModeText(r);
    // The CSV header of the two CCIF modes closes a bracket it never opened; kept as files
    // made before read it.
    if (csv && (r.mode == 3 || r.mode == 4))
        lines += ")";
    lines += " (%)\n";
    for (int i = 0; i < r.count; ++i)
        lines += CFormat(csv ? "%f, %f\n" : "%f\t%f\n", responseOnX ? r.measuredVoltage[i] : r.setVoltage[i],
                         r.distortion[i]);
    return FinishLines(lines, csv, separator);
}

std::string LinearityExportText(const LinearityTarviData& r, bool csv, int separator) {
    std::string lines = CFormat("Linearity test, for sine frequency %.1fHz\n", r.frequency);
    lines += csv ? "Excitation(V), Response(V)\n" : "Excitation(V)\tResponse(V)\n";
    for (int i = 0; i < r.count; ++i)
        lines += CFormat(csv ? "%f, %f\n" : "%f\t%f\n", r.excitation[i], r.response[i]);
    return FinishLines(lines, csv, separator);
}

std::string SplDistLimitExportText(const SplDistLimitData& r, bool csv, int separator) {
    const bool withExcitation = r.excitationMeasured != 0;
    const std::string limits = CFormat("THD = %.2f%%, Resolution = %.1fdB", r.thdLimit, r.levelStep);
    std::string lines;
    if (csv) {
        lines = "Max SPL, " + limits + (withExcitation ? ", >\n" : "\n");
        lines += withExcitation ? "Frequency(Hz), Level(dB), Excitation(dBV), THD(%)\n"
                                : "Frequency(Hz), Level(dB), THD(%)\n";
    } else {
        lines = "Distortion limited levels vs. frequency\nMeasured for " + limits + "\n";
        lines += withExcitation ? "Frequency(Hz)\tLevel(dB)\tExcitation(dBV)\tTHD(%)\n"
                                : "Frequency(Hz)\tLevel(dB)\tTHD(%)\n";
    }
    for (int i = 0; i < r.count; ++i) {
        if (withExcitation)
            lines += CFormat(csv ? "%.1f, %.2f, %.2f, %.1f\n" : "%.1f\t%.2f\t%.2f\t%.1f\n", r.frequency[i], r.level[i],
                             r.excitation[i], r.thd[i]);
        else
            lines += CFormat(csv ? "%.1f, %.2f, %.1f\n" : "%.1f\t%.2f\t%.1f\n", r.frequency[i], r.level[i], r.thd[i]);
    }
    return FinishLines(lines, csv, separator);
}

std::string DisplacementInfoText(const DisplacementData& r) {
    std::string text = "Distortion/displacement measurement:\r\n";
    text += r.displacementMeasured != 0 ? "Displacement: measured.\r\n" : "Displacement: not measured.\r\n";
    text += "THD, D2,D3: measured.\r\n";
    text += CFormat("Base frequency F0 = %.1f\r\n", r.f1);
    if (r.imdMeasured != 0)
        text += "IMD: measured.\r\n" + CFormat("Frequencies F1=%.1f,  F2= %.1f\r\n", r.f1, r.f2);
    else
        text += "IMD: not measured.\r\n";
    return text;
}

std::string DistortionInfoText(const DistortionTarviData& r) {
    return "Distortion measured:\r\n" + DistortionModeText(r) + " (%)\r\n";
}

std::string LinearityInfoText(const LinearityTarviData& r) {
    return CFormat("Linearity measured for frequency: %.1f Hz", r.frequency);
}

std::string SplDistLimitInfoText(const SplDistLimitData& r) {
    return CFormat("Level limit measured for\nTHD = %.2f%c\nResolution = %.1fdB", r.thdLimit, '%', r.levelStep);
}

// An empty record writes nothing and reports nothing.
bool DisplacementData::ExportText(const std::string& file) const {
    return count > 0 && WriteExport(file, DisplacementExportText(*this, false, '.'), kCantCreate);
}
bool DisplacementData::ExportCsv(const std::string& file) const {
    return count > 0 &&
           WriteExport(file, DisplacementExportText(*this, true, tarvi::GetDecimalSeparatorChar()), kCantCreate);
}
void DisplacementData::ShowInfo() const { ShowMessage(DisplacementInfoText(*this), MessageKind::Information); }

bool DistortionTarviData::ExportText(const std::string& file, bool responseOnX) const {
    return count > 0 && WriteExport(file, DistortionExportText(*this, responseOnX, false, '.'), "Can't create file!");
}
bool DistortionTarviData::ExportCsv(const std::string& file, bool responseOnX) const {
    return count > 0 && WriteExport(file, DistortionExportText(*this, responseOnX, true, tarvi::GetDecimalSeparatorChar()),
                                    "Can't create file!");
}
void DistortionTarviData::ShowInfo() const { ShowMessage(DistortionInfoText(*this), MessageKind::Information); }

bool LinearityTarviData::ExportText(const std::string& file) const {
    return count > 0 && WriteExport(file, LinearityExportText(*this, false, '.'), kCantCreate);
}
bool LinearityTarviData::ExportCsv(const std::string& file) const {
    return count > 0 && WriteExport(file, LinearityExportText(*this, true, tarvi::GetDecimalSeparatorChar()), kCantCreate);
}
void LinearityTarviData::ShowInfo() const { ShowMessage(LinearityInfoText(*this), MessageKind::Information); }

bool SplDistLimitData::ExportText(const std::string& file) const {
    return count > 0 && WriteExport(file, SplDistLimitExportText(*this, false, '.'), kCantCreate);
}
bool SplDistLimitData::ExportCsv(const std::string& file) const {
    return count > 0 && WriteExport(file, SplDistLimitExportText(*this, true, tarvi::GetDecimalSeparatorChar()), kCantCreate);
}
void SplDistLimitData::ShowInfo() const { ShowMessage(SplDistLimitInfoText(*this), MessageKind::Information); }
