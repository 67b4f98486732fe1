// tarvi/TarviCsvFormatDlg.cpp — Tarvi's separator setting for the shared CSV dialog.
#include "tarvi/TarviCsvFormatDlg.h"

#include "steppedsine/TarviSettings.h"

namespace tarvi {

// Tarvi loads no impulse responses: the separator is all it keeps here.
CsvFormatRecords& TarviCsvFormatRecords() {
    static SeparatorCsvFormatRecords records(GetDecimalSeparatorChar, SetDecimalSeparatorChar,
                                             {178, "CSV decimal format", "CSV (Excel) file decimal separator character"});
    return records;
}

int ShowTarviCsvFormatDialog(wxWindow* parent) {
    CCSVformat dialog(parent, TarviCsvFormatRecords());
    return dialog.ShowModal();
}

}  // namespace tarvi
