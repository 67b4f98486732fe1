// directivity/Et250Link.h — the network link to the turntable: command frames, replies and
// their result codes. Every operation returns a code (0 success) and never throws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/UdpSocket.h"

inline constexpr int kEt250Ok = 0;
inline constexpr int kEt250OutOfRange = 1;
inline constexpr int kEt250NoSocket = 52;
inline constexpr int kEt250NoReceiveTimeout = 53;
inline constexpr int kEt250NoSendTimeout = 54;
inline constexpr int kEt250NoNonBlocking = 55;
inline constexpr int kEt250BindFailed = 56;
inline constexpr int kEt250NoReply = 71;
inline constexpr int kEt250BadReply = 72;
// The turntable still reported motion after the last status query of a wait.
inline constexpr int kEt250StillMoving = 73;
inline constexpr int kEt250CloseFailed = 82;

inline constexpr int kEt250ReplyCapacity = 1500;
// A reply later than this counts as missing.
inline constexpr int kEt250ReplyTimeoutMs = 200;
// How long the link waits for a reply: kEt250ReplyTimeoutMs unless set otherwise. A turntable
// simulated in the same process answers only when its thread gets a processor, which a loaded
// machine may not give it within the window; tests whose subject is not the window lengthen it.
void SetEt250ReplyWaitMs(int milliseconds);
int Et250ReplyWaitMs();
inline constexpr const char* kEt250Identification = "Basert";

// The 4-byte command frame: code, 16-bit argument big-endian, XOR check byte.
struct Et250Frame {
    std::uint8_t Bytes[4];
};
Et250Frame MakeEt250Frame(std::uint8_t command, std::uint16_t argument);

inline constexpr std::uint8_t kEt250RotatePositiveCode = 0x01;
inline constexpr std::uint8_t kEt250RotateNegativeCode = 0x02;
inline constexpr std::uint8_t kEt250StatusCode = 0x04;
inline constexpr std::uint8_t kEt250SetZeroCode = 0x05;
inline constexpr std::uint8_t kEt250IdentificationRequest[5] = {0x1E, 0x33, 0x66, 0x33, 0x66};
inline constexpr std::uint8_t kEt250InformationRequest[5] = {0x1D, 0x34, 0x67, 0x37, 0x64};
inline constexpr int kEt250InformationLength = 23;
inline constexpr int kEt250StatusLength = 7;
inline constexpr std::uint8_t kEt250StateStopped = 5;
inline constexpr std::uint8_t kEt250StateMotion = 4;
// The turntable counts its position within one turn either way of its zero; a status that
// reports more has been damaged on the way, and moves planned from it would be nonsense.
inline constexpr std::int32_t kEt250PositionLimit = 3600;

// Binds `pcAddress`:`port`, fixes the peer `deviceAddress`:`port` and checks the device's
// identification and information replies. A failed open leaves the socket closed.
int Et250Open(UdpSocket& socket, const std::string& pcAddress, const std::string& deviceAddress, int port,
              const std::string& identification);
int Et250Close(UdpSocket& socket);
// Sends one datagram after throwing away anything that is already waiting.
void Et250Send(UdpSocket& socket, const std::uint8_t* bytes, int length);
// Fills `reply` (kEt250ReplyCapacity bytes) with zeros, then waits up to Et250ReplyWaitMs()
// for one datagram. Returns its length, or -1 when none came.
int Et250Receive(UdpSocket& socket, std::uint8_t* reply);
int Et250RotatePositive(UdpSocket& socket, int tenths);
int Et250RotateNegative(UdpSocket& socket, int tenths);
// A reply with an unknown state or a position beyond kEt250PositionLimit either way gives
// kEt250BadReply and leaves both outputs as they were.
int Et250GetStatus(UdpSocket& socket, std::uint8_t* moving, std::int32_t* position);
int Et250SetZero(UdpSocket& socket);

// The message of a failed open.
std::string Et250OpenErrorText(int code);

// The process-wide link: its socket and the flag set while it is open.
class CEt250Link {
public:
    using SleepFunction = std::function<void(int milliseconds)>;

    CEt250Link();
    ~CEt250Link();

    // Waiting blocks for minutes on a real turntable; tests put a clock of their own here.
    void SetSleepFunction(SleepFunction sleep);
    void Sleep(int milliseconds) const { sleep_(milliseconds); }

    // Opens as the dialogs do: an open link is closed first (and given 100 ms), then the
    // link opens with the identification "Basert"; the flag follows the result.
    int Open(const std::string& pcAddress, const std::string& deviceAddress, int port);
    void Close();
    bool IsOpen() const { return open_; }
    UdpSocket& Socket() { return socket_; }

    // Queries the status until the turntable stands still: once at once, then after sleeps
    // of 500, 1000, ... 15000 ms. After the 30th query it returns 0 with `moving` still set.
    int WaitForStop(std::uint8_t* moving, std::int32_t* position);

    // The message of a failed move or set zero.
    static std::string StatusText(int code);

private:
    UdpSocket socket_;
    bool open_ = false;
    SleepFunction sleep_;
};

CEt250Link& GetEt250Link();
