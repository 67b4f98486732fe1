// core/RtaDoc.cpp — the document class the template creates.
#include "core/RtaDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRtaDoc, wxDocument);
