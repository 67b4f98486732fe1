// fr/RepeatMeasurement.h — "Repeat PIR measurement" of the frequency-response windows: the
// measurement sheet over the window, and a new record into the host's document.
#pragma once

class IResponseHost;
class wxWindow;

enum class RepeatOutcome { Cancelled, NoNewRecord, NewRecord };

// Opens "Impulse response measurement" (noise, sweep and MLS pages, on the page used last)
// and, when the page showing at OK holds a new record, hands it to the host, which marks
// the document modified. After OK the caller regates, with or without a new record.
RepeatOutcome RepeatPirMeasurement(wxWindow* parent, IResponseHost* host);
