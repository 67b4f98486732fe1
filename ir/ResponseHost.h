// ir/ResponseHost.h — what an analysis window asks of the impulse-response view that opened
// it: the document, the cursor and marker it gates from, and a place for a repeated
// measurement.
#pragma once

struct PirHeader;
class CRtaDoc;

class IResponseHost {
public:
    virtual ~IResponseHost() = default;
    virtual CRtaDoc* ResponseDocument() const = 0;
    virtual int ResponseCursor() const = 0;
    // -1 when the view has no marker inside the record.
    virtual int ResponseMarker() const = 0;
    // A new record from the measurement sheet: into the document (marked modified, so that
    // closing asks to save it), with the input peaks shown; cursor and marker stay where they
    // still lie inside it.
    virtual void TakeMeasurement(const PirHeader& header, const float* samples, float leftPeak, float rightPeak) = 0;
};
