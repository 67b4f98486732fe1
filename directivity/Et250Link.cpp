// directivity/Et250Link.cpp — frames, replies and the status polling of the turntable link.
#include "directivity/Et250Link.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// One wait time shared by all links in the process; being atomic, it can be changed while another
// thread is receiving.
std::atomic<int> replyWaitMs{kEt250ReplyTimeoutMs};

// A one-byte reply of '3' also passes: Et250Receive clears the buffer first, so reply[1] is then
// zero.
bool IsAcknowledge(const std::uint8_t* reply, int length) { return length >= 1 && reply[0] == '3' && reply[1] == 0; }

// The text, optionally followed by zero bytes; nothing else.
bool IsIdentification(const std::uint8_t* reply, int length, const std::string& identification) {
    const int textLength = static_cast<int>(identification.size());
    // The length test guards the comparison and also rejects a zero or negative receive result
    // when the text is not empty.
    if (length < textLength || std::memcmp(reply, identification.data(), identification.size()) != 0)
        return false;
    for (int i = textLength; i < length; ++i)
        if (reply[i] != 0)
            return false;
    return true;
}

// One command and its answer: silence gives kEt250NoReply, anything but the acknowledge gives
// kEt250BadReply. The argument travels as 16 bits, so it has to lie within 0 .. 65535.
int SendAcknowledged(UdpSocket& socket, std::uint8_t command, int argument) {
    const Et250Frame frame = MakeEt250Frame(command, static_cast<std::uint16_t>(argument));
    Et250Send(socket, frame.Bytes, 4);
    std::uint8_t reply[kEt250ReplyCapacity];
    const int length = Et250Receive(socket, reply);
    if (length <= 0)
        return kEt250NoReply;
    return IsAcknowledge(reply, length) ? kEt250Ok : kEt250BadReply;
}

// Closes the socket on the way out, so no failed step of Et250Open leaves it open.
int FailOpen(UdpSocket& socket, int code) {
    socket.Close();
    return code;
}

} // namespace

// Lays out the command, the argument with its high byte first, and the XOR of those three bytes.
// Command 0x01 with argument 900 (0x0384) gives 01 03 84 86; the XOR of all four bytes is then
// zero.
Et250Frame MakeEt250Frame(std::uint8_t command, std::uint16_t argument) {
    Et250Frame frame{};
    frame.Bytes[0] = command;
    frame.Bytes[1] = static_cast<std::uint8_t>(argument >> 8);
    frame.Bytes[2] = static_cast<std::uint8_t>(argument & 0xFF);
    frame.Bytes[3] = static_cast<std::uint8_t>(frame.Bytes[0] ^ frame.Bytes[1] ^ frame.Bytes[2]);
    return frame;
}

// Sets up the socket, then checks the device in two exchanges. Each setup step before the
// connection has its own code, which Et250OpenErrorText turns into a message. The socket stays
// open only when kEt250Ok is returned.
int Et250Open(UdpSocket& socket, const std::string& pcAddress, const std::string& deviceAddress, int port,
              const std::string& identification) {
    if (!socket.Create())
        return FailOpen(socket, kEt250NoSocket);
    if (!socket.SetReceiveTimeout(1000))
        return FailOpen(socket, kEt250NoReceiveTimeout);
    if (!socket.SetSendTimeout(1000))
        return FailOpen(socket, kEt250NoSendTimeout);
    if (!socket.SetNonBlocking())
        return FailOpen(socket, kEt250NoNonBlocking);
    if (!socket.Bind(pcAddress, port))
        return FailOpen(socket, kEt250BindFailed);
    // Only the configured device may answer; a device that cannot be addressed gives no reply.
    if (!socket.Connect(deviceAddress, port))
        return FailOpen(socket, kEt250NoReply);

    std::uint8_t reply[kEt250ReplyCapacity];
    Et250Send(socket, kEt250IdentificationRequest, sizeof kEt250IdentificationRequest);
    int length = Et250Receive(socket, reply);
    if (length <= 0)
        return FailOpen(socket, kEt250NoReply);
    if (!IsIdentification(reply, length, identification))
        return FailOpen(socket, kEt250BadReply);

    // The second answer is judged by its length alone; its content is not used.
    Et250Send(socket, kEt250InformationRequest, sizeof kEt250InformationRequest);
    length = Et250Receive(socket, reply);
    if (length != kEt250InformationLength)
        return FailOpen(socket, kEt250NoReply);
    return kEt250Ok;
}

int Et250Close(UdpSocket& socket) { return socket.Close() ? kEt250Ok : kEt250CloseFailed; }

// Draining first keeps a late reply to an earlier frame from being taken as the answer to this
// one. The send result is not reported; a frame that did not get out shows up as a missing reply.
void Et250Send(UdpSocket& socket, const std::uint8_t* bytes, int length) {
    socket.Drain();
    socket.Send(bytes, static_cast<std::size_t>(length));
}

void SetEt250ReplyWaitMs(int milliseconds) { replyWaitMs.store(milliseconds); }

int Et250ReplyWaitMs() { return replyWaitMs.load(); }

// The buffer must hold kEt250ReplyCapacity bytes. Clearing all of it lets the checks look beyond
// the received length without meeting bytes of an earlier reply.
int Et250Receive(UdpSocket& socket, std::uint8_t* reply) {
    std::memset(reply, 0, kEt250ReplyCapacity);
    return socket.Receive(reply, kEt250ReplyCapacity, Et250ReplyWaitMs());
}

int Et250RotatePositive(UdpSocket& socket, int tenths) {
    return SendAcknowledged(socket, kEt250RotatePositiveCode, tenths);
}

int Et250RotateNegative(UdpSocket& socket, int tenths) {
    return SendAcknowledged(socket, kEt250RotateNegativeCode, tenths);
}

int Et250SetZero(UdpSocket& socket) { return SendAcknowledged(socket, kEt250SetZeroCode, 0); }

// Asks for the state and position. Both outputs are written only after the length, state and range
// checks have passed, so on an error they keep their old values.
int Et250GetStatus(UdpSocket& socket, std::uint8_t* moving, std::int32_t* position) {
    const Et250Frame frame = MakeEt250Frame(kEt250StatusCode, 0);
    Et250Send(socket, frame.Bytes, 4);
    std::uint8_t reply[kEt250ReplyCapacity];
    if (Et250Receive(socket, reply) != kEt250StatusLength)
        return kEt250NoReply;
    const std::uint8_t state = reply[0];
    if (state != kEt250StateStopped && state != kEt250StateMotion)
        return kEt250BadReply;
    // The position arrives high byte first as a signed 32-bit number: FF FF FF 9C is -100.
    // Assembling it unsigned avoids shifting into the sign bit.
    const std::uint32_t raw = (std::uint32_t{reply[1]} << 24) | (std::uint32_t{reply[2]} << 16) |
                              (std::uint32_t{reply[3]} << 8) | std::uint32_t{reply[4]};
    // For a stopped device moving is set to 0 whatever byte 5 holds, which is what WaitForStop
    // tests for.
    const auto reported = static_cast<std::int32_t>(raw);
    if (reported < -kEt250PositionLimit || reported > kEt250PositionLimit)
        return kEt250BadReply;
    *position = reported;
    *moving = state == kEt250StateStopped ? 0 : reply[5];
    return kEt250Ok;
}

std::string Et250OpenErrorText(int code) {
    switch (code) {
    case 51: return "Error in the function wsastartup.";
    case kEt250NoSocket: return "Error in the creation of the socket.";
    case kEt250NoReceiveTimeout: return "Error in setting receive time-out of the socket.";
    case kEt250NoSendTimeout: return "Error in setting send time-out of the socket.";
    case kEt250NoNonBlocking: return "Error in the setting of the blocking or nonblocking mode on socket.";
    case kEt250BindFailed: return "Error in the binding a socket to a port.";
    case kEt250NoReply: return "Error in the length of the data received or error in content data.";
    case kEt250BadReply:
        return "Error in description of the device in relation to the description passed as parameter.";
    default: return "Unknown error in Turntable command execution.";
    }
}

// Several codes are shared with Et250OpenErrorText but are worded here for a move, so the two
// texts are not interchangeable.
std::string CEt250Link::StatusText(int code) {
    switch (code) {
    case kEt250Ok: return "Successful move command.";
    case kEt250OutOfRange: return "Bad argument or out of range";
    case kEt250NoReply: return "Error in communication network.";
    case kEt250BadReply: return "Error in bytes received.";
    case kEt250StillMoving: return "The turntable did not stop in time.";
    case kEt250CloseFailed: return "Error in the closure of socket.";
    case 83: return "Error in the command WSACleanup.";
    default: return "Unknown error in Turntable move execution.";
    }
}

// The pause is a replaceable function, so SetSleepFunction can swap the real waiting in Open and
// WaitForStop for something else.
CEt250Link::CEt250Link()
    : sleep_([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }) {}

CEt250Link::~CEt250Link() { Close(); }

void CEt250Link::SetSleepFunction(SleepFunction sleep) { sleep_ = std::move(sleep); }

// An open link is closed first and given 100 ms before the new attempt. open_ becomes true only on
// success, which matches Et250Open closing the socket on failure.
int CEt250Link::Open(const std::string& pcAddress, const std::string& deviceAddress, int port) {
    if (open_) {
        Close();
        sleep_(100);
    }
    const int code = Et250Open(socket_, pcAddress, deviceAddress, port, kEt250Identification);
    open_ = code == kEt250Ok;
    return code;
}

// Does nothing on a closed link, so an explicit Close followed by the destructor closes the socket
// once.
void CEt250Link::Close() {
    if (!open_)
        return;
    open_ = false;
    Et250Close(socket_);
}

int CEt250Link::WaitForStop(std::uint8_t* moving, std::int32_t* position) {
    int code = Et250GetStatus(socket_, moving, position);
    if (code != kEt250Ok || *moving == 0)
        return code;
    for (int k = 1; k <= 30; ++k) {
        sleep_(500 * k);
        code = Et250GetStatus(socket_, moving, position);
        if (code != kEt250Ok || *moving == 0)
            return code;
    }
    // Running out of polls also returns kEt250Ok, with *moving still nonzero; a caller has to test
    // *moving to tell this from a real stop.
    return kEt250Ok;
}

// The shared link is created at the first call, and its destructor closes it when the program
// ends.
CEt250Link& GetEt250Link() {
    static CEt250Link link;
    return link;
}
