#pragma once

#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tools/devserver/DevServer.h"

#include <cstdint>
#include <vector>

// How long a read waits for an answer that must come.
const DWORD kWait = 5000;

// A bare loopback client of an in-process development server, for what the client's sessions
// never send or a test sends by hand: plain packets both ways (header only; link the server's
// core).
class RawClient
{
public:
    RawClient() : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) { m_coder.SetMode(CPacketCoder::kModePlain); }
    ~RawClient() { Close(); }

    bool Connect(uint16_t port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    void Write(const std::vector<uint8_t>& bytes)
    {
        send(m_socket, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0);
    }
    void Close()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    // Serves the server until this client has read count plain packets (or the time is up).
    std::vector<CReceivePacket> Read(DevServer* server, size_t count, DWORD wait = kWait)
    {
        std::vector<CReceivePacket> packets;
        const DWORD start = GetTickCount();
        while (packets.size() < count && GetTickCount() - start < wait)
        {
            server->Step(5);
            u_long available = 0;
            ioctlsocket(m_socket, FIONREAD, &available);
            if (available == 0)
                continue;
            const int received =
                recv(m_socket, reinterpret_cast<char*>(m_coder.GetFreeTail()), m_coder.GetFreeLength(), 0);
            if (received <= 0)
                break;
            m_coder.Commit(received);
            CReceivePacket packet;
            while (m_coder.GetPacket(&packet) == 1)
                packets.push_back(packet);
        }
        return packets;
    }

private:
    SOCKET m_socket;
    CPacketBuffer m_coder;
};

// The body of a received packet.
inline std::vector<uint8_t> Body(const CReceivePacket& packet)
{
    return std::vector<uint8_t>(packet.GetBuffer() + kPacketHeaderSize, packet.GetBuffer() + packet.GetPacketLength());
}

// A packet as the plain coding sends it, its checksum broken when asked.
inline std::vector<uint8_t> PlainPacket(int16_t command, bool breakCheckSum,
                                        const std::vector<uint8_t>& body = { 1, 0 })
{
    CSendPacket packet(command);
    packet.AddData(body.data(), int16_t(body.size()));
    packet.SetCheckSum();
    if (breakCheckSum)
        packet.GetBuffer()[2] ^= 0x5A;
    CPacketBuffer coder;
    coder.SetMode(CPacketCoder::kModePlain);
    coder.AddPacket(&packet);
    return std::vector<uint8_t>(coder.GetData(), coder.GetData() + coder.GetLength());
}
