// analyser/TranSpectrumExport.cpp — text and CSV exports of a signal record's spectrum.
#include "analyser/TranSpectrumExport.h"

#include "ui/TextHelpers.h"

std::vector<std::string> TranSpectrumExportLines(const TranSpectrumModel& model, bool csv) {
    return SpectrumExportLines(model.ExportCurve(), csv);
}

bool WriteTranSpectrumExport(const std::string& path, const TranSpectrumModel& model, bool csv) {
    return WriteExportFile(path, TranSpectrumExportLines(model, csv), csv);
}
