// core/RtaDoc.h — the measurement document: one impulse response or signal record.
#pragma once

#include <wx/docview.h>

class CRtaDoc : public wxDocument {
public:
    CRtaDoc() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(CRtaDoc);
};
