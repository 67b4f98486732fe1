// fr/FrWindowDocument.h — what the frequency-response windows do with the document of the
// view that opened them: "Repeat PIR measurement" (the measurement sheet over the window and
// a new record into the document), the record a regating cuts its gate from, and "Save PIR
// as..".
#pragma once

#include "ir/ResponseGating.h"

#include <string>

class CRtaDoc;
class IResponseHost;
class wxWindow;

enum class RepeatOutcome { Cancelled, NoNewRecord, NewRecord };

// Opens "Impulse response measurement" (noise, sweep and MLS pages, on the page used last)
// and, when the page showing at OK holds a new record, hands it to the host, which marks
// the document modified. After OK the caller regates, with or without a new record.
RepeatOutcome RepeatPirMeasurement(wxWindow* parent, IResponseHost* host);

// The document's record with the host's cursor and marker.
GateSource HostGateSource(const CRtaDoc& document, const IResponseHost& host);

// Saves the document to `path`, which becomes its name and enters the recent-file list;
// false when it could not be saved.
bool SaveDocumentAs(CRtaDoc& document, const std::string& path);
