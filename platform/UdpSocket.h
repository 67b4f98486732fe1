// platform/UdpSocket.h — one IPv4 datagram socket: bind, fix the peer, send, wait for a reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Each step is its own call so that a caller can tell which one failed. The socket closes
// itself when destroyed.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Create();
    bool IsOpen() const { return handle_ >= 0; }
    bool SetReceiveTimeout(int milliseconds);
    bool SetSendTimeout(int milliseconds);
    bool SetNonBlocking();
    // `address` is a dotted IPv4 text; "0.0.0.0" binds every interface.
    bool Bind(const std::string& address, int port);
    // Fixes the peer: sends go to it and the system drops datagrams from anyone else.
    bool Connect(const std::string& address, int port);
    // The port the socket is bound to (after Bind, also for port 0), or -1.
    int LocalPort() const;
    bool Close();

    // To the connected peer.
    bool Send(const std::uint8_t* bytes, std::size_t length);
    bool SendTo(const std::string& address, int port, const std::uint8_t* bytes, std::size_t length);
    // Waits at most `timeoutMilliseconds` for one datagram and reads at most `capacity`
    // bytes of it. Returns its length, or -1 on time-out or error. `fromAddress` and
    // `fromPort`, when given, receive the sender.
    int Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMilliseconds,
                std::string* fromAddress = nullptr, int* fromPort = nullptr);
    // Throws away every datagram that is already waiting, so that a late reply to an
    // earlier request is not taken for the reply to the next one.
    void Drain();

private:
    int handle_ = -1;
};

bool IsDottedIpv4Address(const std::string& text);
