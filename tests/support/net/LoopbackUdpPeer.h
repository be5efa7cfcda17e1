/*
 * Binds a UDP socket to a system-chosen loopback port and exchanges raw datagrams with other
 * loopback ports. A test gives Port to the code it runs, sends with SendTo and polls TryReceive;
 * the socket and the Winsock session last as long as the object.
 */
#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>

// A bare UDP socket on 127.0.0.1 standing for a match player's port: sends to a loopback port and
// takes what arrived without waiting (header only).
class LoopbackUdpPeer
{
public:
    LoopbackUdpPeer()
    {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local = Address(0);
        int length = sizeof local;
        // Port 0 asks the system for a free port; getsockname reads back the one given.
        bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~LoopbackUdpPeer()
    {
        closesocket(m_socket);
        if (m_started)
            WSACleanup();
    }
    // A copy would close the same socket a second time.
    LoopbackUdpPeer(const LoopbackUdpPeer&) = delete;
    LoopbackUdpPeer& operator=(const LoopbackUdpPeer&) = delete;

    static sockaddr_in Address(uint16_t port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    uint16_t Port() const { return m_port; }
    void SendTo(uint16_t port, const std::string& bytes)
    {
        const sockaddr_in to = Address(port);
        sendto(m_socket, bytes.data(), int(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // One datagram that has arrived, or empty when none has.
    std::string TryReceive()
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval none = { 0, 0 };
        // The zero timeout makes select a mere poll, so recv is reached only when something is
        // waiting. A datagram of no bytes is consumed and looks the same as none.
        if (select(0, &readable, nullptr, nullptr, &none) <= 0)
            return std::string();
        char buffer[2048];
        const int length = recv(m_socket, buffer, sizeof buffer, 0);
        return length > 0 ? std::string(buffer, size_t(length)) : std::string();
    }

private:
    bool m_started;
    SOCKET m_socket;
    uint16_t m_port;
};
