// tools/turntable/TurntableDevice.h — a turntable that answers the link's frames, for tests
// and for trying the program without the hardware. No sockets here: see TurntableServer.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

enum class TurntableFault {
    None,
    NoReply,      // stays silent
    LateReply,    // answers after the link has given up waiting
    WrongReply,   // answers with the wrong content
    ForeignReply, // answers from another address
    NeverStops    // reports motion for ever
};

class TurntableDevice {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Tenths of a degree per second; 0 turns at once.
    void SetSpeed(int tenthsPerSecond);
    void SetFault(TurntableFault fault);
    TurntableFault Fault() const;
    void SetPosition(int tenths);
    int Position() const;
    bool Moving() const;

    // Lets `milliseconds` of the device's time pass.
    void Advance(int milliseconds);
    // The reply to one request (empty: no reply). Every request is kept in Requests().
    Bytes Answer(const std::uint8_t* request, int length);
    std::vector<Bytes> Requests() const;
    void ClearRequests();

private:
    Bytes AnswerCorrectly(const Bytes& request);
    static Bytes Corrupt(const Bytes& reply);

    mutable std::mutex mutex_;
    int speed_ = 300;
    TurntableFault fault_ = TurntableFault::None;
    int position_ = 0;   // within -3599 .. 3599
    int remaining_ = 0;  // signed tenths still to turn
    double carry_ = 0;   // fraction of a tenth turned but not yet counted
    std::vector<Bytes> requests_;
};
