// dunx/DunxCsvFormatDlg.cpp — Dunx's separator setting for the shared CSV dialog.
#include "dunx/DunxCsvFormatDlg.h"

#include "impedance/DunxSettings.h"

namespace dunx {

CsvFormatRecords& DunxCsvFormatRecords() {
    static SeparatorCsvFormatRecords records(GetDecimalSeparatorChar, SetDecimalSeparatorChar,
                                             {163, "CSV decimal format", "CSV (Excel) files decimal separator character"});
    return records;
}

}  // namespace dunx
