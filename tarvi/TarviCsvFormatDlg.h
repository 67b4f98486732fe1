// tarvi/TarviCsvFormatDlg.h — Tarvi's "CSV format" command: the shared dialog over
// Tarvi's own "DecimalSeparatorChar", which every Tarvi CSV export reads.
#pragma once

#include "ui/CsvFormatDlg.h"

namespace tarvi {

inline constexpr int ID_CSV_FORMAT = 32863;

CsvFormatRecords& TarviCsvFormatRecords();

// Modal; returns wxID_OK when the choice was stored.
int ShowTarviCsvFormatDialog(wxWindow* parent);

}  // namespace tarvi
