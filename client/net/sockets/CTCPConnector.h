#pragma once

#include "client/net/packets/CPacketBuffer.h"
#include "client/net/sockets/CTCPSocket.h"

class CReceivePacket;
class CSendPacket;
class CTCPConnectorOwner;

// The client's connection to one server: connects, waits for the key message, pumps the socket
// from the frame without blocking, cuts the stream into checked packets for its owner, and sends.
class CTCPConnector : public CTCPSocket
{
public:
    static constexpr int kHostNameMax = 257;
    static constexpr DWORD kDefaultKeyWait = 3000;
    // Reads per pump, so a flooding server cannot hold the frame.
    static constexpr int kMaxReadsPerPump = 32;

    CTCPConnector();
    ~CTCPConnector() override;

    bool Initialize(CTCPConnectorOwner* owner, bool waitForKey);
    bool Connect(const char* hostName, uint16_t port, bool noDelay);
    bool ConnectW(const wchar_t* hostName, uint16_t port, bool noDelay);
    void Disconnect();

    void ReceivePacket();
    // True only when the packet was coded and, with flush, wholly handed to the socket.
    bool SendPacket(CSendPacket* packet, bool flush);

    // Applies a key message (-101, -102, -103) as the server sent it: true when it was taken.
    // A message of the wrong size or naming a serial row outside 0..7 is ignored.
    bool ApplyKeyMessage(CReceivePacket* packet);

    void SetCodeMode(int16_t mode);
    void SetKeyReceived() { m_keyReceived = true; }
    void SetSendXorKey(uint32_t key) { m_sendBuffer.SetXorKey(key); }
    void SetReceiveXorKey(uint32_t key) { m_receiveBuffer.SetXorKey(key); }
    bool SetSerialRows(int32_t sendRow, int32_t receiveRow);
    void SetSendBlowFishKey(uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3);
    void SetReceiveBlowFishKey(uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3);

    bool IsConnected() const { return m_connected; }
    bool IsKeyReceived() const { return m_keyReceived; }
    const char* GetHostName() const { return m_hostName; }
    uint16_t GetHostPort() const { return m_hostPort; }
    const CPacketBuffer& GetReceiveBuffer() const { return m_receiveBuffer; }
    const CPacketBuffer& GetSendBuffer() const { return m_sendBuffer; }
    void SetKeyWait(DWORD milliseconds) { m_keyWait = milliseconds; }

private:
    void ClearHost();
    void LoseConnection();
    void DeliverPackets(CReceivePacket* packet);
    void EmptyBuffer(CPacketBuffer* buffer);

    char m_hostName[kHostNameMax];
    uint16_t m_hostPort;
    bool m_connected;
    bool m_waitForKey;
    bool m_keyReceived;
    CPacketBuffer m_receiveBuffer;
    CPacketBuffer m_sendBuffer;
    CTCPConnectorOwner* m_owner;
    DWORD m_keyWait;
};
