// spl/ThirdOctSplInfo.h — "File and User Info" (dialog 256) over a third-octave SPL record:
// its report with the loudness, and the record's note, kept on OK after an edit.
#pragma once

#include "spl/MeterInfoDlg.h"

class CThirdOctSplData;

class CThirdOctSplInfo : public CMeterInfoDlg {
public:
    CThirdOctSplInfo(wxWindow* parent, CThirdOctSplData* record);
};
