// tools/turntable/TurntableDevice.cpp — the device's replies and its motion.
#include "turntable/TurntableDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kAcknowledge[2] = {'3', 0};
constexpr char kIdentification[] = "Basert";
constexpr int kInformationLength = 23;

// XOR of the first three bytes must equal the fourth: 01 03 84 needs 86. The size test comes
// first, so shorter frames are never indexed.
bool CheckByteMatches(const std::vector<std::uint8_t>& frame) {
    return frame.size() == 4 && (frame[0] ^ frame[1] ^ frame[2]) == frame[3];
}

int WrapTenths(int tenths) { return tenths % 3600; }

} // namespace

void TurntableDevice::SetSpeed(int tenthsPerSecond) {
    std::lock_guard lock(mutex_);
    speed_ = tenthsPerSecond;
}

void TurntableDevice::SetFault(TurntableFault fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

TurntableFault TurntableDevice::Fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
}

void TurntableDevice::SetPosition(int tenths) {
    std::lock_guard lock(mutex_);
    position_ = WrapTenths(tenths);
    remaining_ = 0;
}

int TurntableDevice::Position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

bool TurntableDevice::Moving() const {
    std::lock_guard lock(mutex_);
    // Under NeverStops the table counts as moving even with nothing left to turn; the 0x04 reply
    // applies the same test.
    return remaining_ != 0 || fault_ == TurntableFault::NeverStops;
}

// Turns the table by the share of the remaining move that fits into the elapsed time. remaining_
// is signed, its sign being the direction. Without a positive speed the whole rest is done in one
// call.
void TurntableDevice::Advance(int milliseconds) {
    std::lock_guard lock(mutex_);
    if (remaining_ == 0)
        return;
    int step = std::abs(remaining_);
    if (speed_ > 0) {
        // Keeps the fraction of a tenth between calls, or short intervals would never move a slow
        // table: at speed 15 and 20 ms each call adds 0.3, so the fourth reaches 1.2, moves one
        // tenth and keeps 0.2.
        carry_ += speed_ * milliseconds / 1000.0;
        const int whole = static_cast<int>(std::floor(carry_));
        carry_ -= whole;
        // Stops exactly at the target when the time would allow more.
        step = std::min(step, whole);
    }
    const int signedStep = remaining_ > 0 ? step : -step;
    position_ = WrapTenths(position_ + signedStep);
    remaining_ -= signedStep;
    if (remaining_ == 0)
        carry_ = 0;
}

TurntableDevice::Bytes TurntableDevice::Answer(const std::uint8_t* request, int length) {
    Bytes frame(request, request + length);
    {
        // The block releases mutex_ before Fault() and AnswerCorrectly(), which lock it
        // themselves. The request is recorded before the fault is looked at, so an unanswered one
        // is listed too.
        std::lock_guard lock(mutex_);
        requests_.push_back(frame);
    }
    const TurntableFault fault = Fault();
    if (fault == TurntableFault::NoReply)
        return {};
    Bytes reply = AnswerCorrectly(frame);
    return fault == TurntableFault::WrongReply ? Corrupt(reply) : reply;
}

std::vector<TurntableDevice::Bytes> TurntableDevice::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TurntableDevice::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

TurntableDevice::Bytes TurntableDevice::AnswerCorrectly(const Bytes& request) {
    // The two five-byte requests are matched before the check byte test, which accepts four-byte
    // frames only.
    if (request.size() == 5 && request[0] == 0x1E)
        return Bytes(kIdentification, kIdentification + std::strlen(kIdentification));
    if (request.size() == 5 && request[0] == 0x1D) {
        Bytes information(kInformationLength, 0);
        information[0] = 'E';
        return information;
    }
    if (!CheckByteMatches(request))
        return {};
    // High byte first: 03 84 is 900 tenths, a quarter turn.
    const int argument = (request[1] << 8) | request[2];
    std::lock_guard lock(mutex_);
    switch (request[0]) {
    case 0x01:
        // Adds to a move still under way: 900 followed at once by 300 the other way leaves 600.
        remaining_ += argument;
        break;
    case 0x02:
        remaining_ -= argument;
        break;
    case 0x04: {
        const bool moving = remaining_ != 0 || fault_ == TurntableFault::NeverStops;
        const auto position = static_cast<std::uint32_t>(position_);
        // A moving table sends its motion report; a still one the plain stopped state.
        return {static_cast<std::uint8_t>(moving ? 4 : 5), static_cast<std::uint8_t>(position >> 24),
                static_cast<std::uint8_t>(position >> 16), static_cast<std::uint8_t>(position >> 8),
                static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(moving ? 1 : 0), 0};
    }
    case 0x05:
        position_ = 0;
        remaining_ = 0;
        break;
    default:
        return {};
    }
    // At speed 0 the move is complete before the acknowledgement goes out; otherwise Advance()
    // carries it out.
    if (speed_ == 0) {
        position_ = WrapTenths(position_ + remaining_);
        remaining_ = 0;
    }
    return Bytes(kAcknowledge, kAcknowledge + 2);
}

// Tells the kind of reply by its length alone, so a new reply of 2, 7 or 23 bytes would be altered
// as one of these. An empty reply stays empty.
TurntableDevice::Bytes TurntableDevice::Corrupt(const Bytes& reply) {
    if (reply.empty())
        return reply;
    Bytes wrong = reply;
    if (wrong.size() == 7)
        wrong[0] = 3; // no such state
    else if (wrong.size() == 2)
        wrong[1] = 1; // '3' followed by a non-zero byte
    else if (wrong.size() == static_cast<std::size_t>(kInformationLength))
        wrong.pop_back();
    else
        for (std::uint8_t& c : wrong)
            c = static_cast<std::uint8_t>(std::toupper(c));
    return wrong;
}
