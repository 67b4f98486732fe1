// spl/ThirdOctSplInfo.cpp — the third-octave SPL file-information dialog.
#include "spl/ThirdOctSplInfo.h"

#include "spl/ThirdOctSplExport.h"

CThirdOctSplInfo::CThirdOctSplInfo(wxWindow* parent, CThirdOctSplData* record)
    : CMeterInfoDlg(parent, "File and User Info", ThirdOctSplInfoReport(*record), &record->note) {}
