// dunx/DunxCsvFormatDlg.h — Dunx's "CSV decimal format" dialog: the shared dialog over Dunx's
// decimal-separator setting, which is all Dunx offers there.
#pragma once

#include "ui/CsvFormatDlg.h"

namespace dunx {

// Dunx's own "DecimalSeparatorChar"; Dunx loads no impulse responses, so no cursor choice.
CsvFormatRecords& DunxCsvFormatRecords();

class CCSVformat : public ::CCSVformat {
public:
    // Opens with Dunx's setting; OK stores the choice, Cancel leaves it.
    explicit CCSVformat(wxWindow* parent) : ::CCSVformat(parent, DunxCsvFormatRecords()) {}
};

}  // namespace dunx
