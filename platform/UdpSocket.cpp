// platform/UdpSocket.cpp — the POSIX socket calls behind UdpSocket.
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Keeps one IPv4 datagram descriptor, with -1 for none, and turns address texts into socket
// addresses for it. Create comes first: the options, Bind and Connect pass the descriptor on
// untested and fail on -1 through the system call, while sending, receiving, draining and
// LocalPort test it themselves. Only dotted addresses parse, so a host name fails before the
// socket is touched.
bool MakeAddress(const std::string& text, int port, sockaddr_in* address) {
    // Tested before the cast to 16 bits, which would turn 65537 into port 1.
    if (port < 0 || port > 65535)
        return false;
    *address = {};
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<std::uint16_t>(port));
    return inet_pton(AF_INET, text.c_str(), &address->sin_addr) == 1;
}

bool SetTimeout(int handle, int option, int milliseconds) {
    // Splits into seconds and microseconds: 1500 ms becomes 1 s and 500000 us. Zero means no
    // time-out to the system, so a call may then wait without limit.
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

} // namespace

bool IsDottedIpv4Address(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Create() {
    // A second Create would otherwise leak the old descriptor. Options, binding and peer go with
    // it and have to be set again.
    Close();
    handle_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return handle_ >= 0;
}

bool UdpSocket::SetReceiveTimeout(int milliseconds) { return SetTimeout(handle_, SO_RCVTIMEO, milliseconds); }

bool UdpSocket::SetSendTimeout(int milliseconds) { return SetTimeout(handle_, SO_SNDTIMEO, milliseconds); }

bool UdpSocket::SetNonBlocking() {
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    const int flags = fcntl(handle_, F_GETFL, 0);
    return flags >= 0 && fcntl(handle_, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool UdpSocket::Bind(const std::string& address, int port) {
    sockaddr_in local{};
    if (!MakeAddress(address, port, &local))
        return false;
    return bind(handle_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::Connect(const std::string& address, int port) {
    sockaddr_in peer{};
    if (!MakeAddress(address, port, &peer))
        return false;
    return connect(handle_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
}

int UdpSocket::LocalPort() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (handle_ < 0 || getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return -1;
    return ntohs(local.sin_port);
}

bool UdpSocket::Close() {
    if (handle_ < 0)
        return true;
    const int closed = close(handle_);
    // Cleared also when close fails: the number may already belong to another file, and a second
    // close would hit that one.
    handle_ = -1;
    return closed == 0;
}

bool UdpSocket::Send(const std::uint8_t* bytes, std::size_t length) {
    return handle_ >= 0 && send(handle_, bytes, length, 0) == static_cast<ssize_t>(length);
}

bool UdpSocket::SendTo(const std::string& address, int port, const std::uint8_t* bytes, std::size_t length) {
    sockaddr_in peer{};
    if (handle_ < 0 || !MakeAddress(address, port, &peer))
        return false;
    return sendto(handle_, bytes, length, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer) ==
           static_cast<ssize_t>(length);
}

int UdpSocket::Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMilliseconds, std::string* fromAddress,
                       int* fromPort) {
    if (handle_ < 0)
        return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle_, &readable);
    timeval wait{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int ready = 0;
    // Linux writes the time left back into `wait`, so a retry after a signal goes on with the
    // remainder instead of starting the wait again.
    do
        ready = select(handle_ + 1, &readable, nullptr, nullptr, &wait);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return -1;
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // The system may drop a datagram after select reported it, for a bad checksum for instance;
    // MSG_DONTWAIT keeps that from blocking past the time-out. An empty datagram gives 0, which is
    // not an error.
    const ssize_t received =
        recvfrom(handle_, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0)
        return -1;
    if (fromAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
        *fromAddress = text;
    }
    if (fromPort)
        *fromPort = ntohs(sender.sin_port);
    return static_cast<int>(received);
}

void UdpSocket::Drain() {
    std::uint8_t discard[1500];
    // Zero is an empty datagram and does not end the loop. The buffer need not hold a whole
    // datagram, as the system discards what does not fit.
    while (handle_ >= 0 && recv(handle_, discard, sizeof discard, MSG_DONTWAIT) >= 0) {
    }
}
