/*
 * Runs one packet connection to a server over a TCP stream. Initialize sets the owner and makes
 * the socket, then Connect opens the connection and may wait for the key message. ReceivePacket
 * has to be called again and again: it moves bytes into the receive buffer, cuts whole packets
 * from it and hands them to the owner. SendPacket numbers a packet and passes it through the send
 * buffer, and ApplyKeyMessage switches the coding of both buffers. A lost connection is reported
 * to the owner from ReceivePacket, not from the send that met it.
 */
#include "client/net/sockets/CTCPConnector.h"

#include "client/net/CLogManager.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CTCPConnectorOwner.h"
#include "engine/include/KepText.h"

#include <cstring>
#include <initializer_list>

namespace
{
// Lays the words out lowest byte first whatever the machine's own order: 0x11223344 becomes 44 33
// 22 11.
void KeyBytes(uint8_t* bytes, uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3)
{
    const uint32_t words[4] = { key0, key1, key2, key3 };
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));
}
}

CTCPConnector::CTCPConnector()
    : m_hostPort(0), m_connected(false), m_waitForKey(false), m_keyReceived(true), m_owner(nullptr),
      m_keyWait(kDefaultKeyWait)
{
    m_hostName[0] = 0;
}

CTCPConnector::~CTCPConnector()
{
    // Disconnect rather than LoseConnection, so the owner is not called back during destruction.
    Disconnect();
}

void CTCPConnector::ClearHost()
{
    m_hostName[0] = 0;
    m_hostPort = 0;
}

void CTCPConnector::EmptyBuffer(CPacketBuffer* buffer)
{
    if (buffer->GetLength() > 0)
        buffer->Clear(buffer->GetLength());
}

bool CTCPConnector::Initialize(CTCPConnectorOwner* owner, bool waitForKey)
{
    m_connected = false;
    ClearHost();
    m_owner = owner;
    for (CPacketBuffer* buffer : { &m_receiveBuffer, &m_sendBuffer })
    {
        // Both directions start uncoded, whatever coding the last connection had agreed on.
        buffer->SetMode(CPacketCoder::kModePlain);
        // A new connection starts without the old one's serials.
        buffer->SetSerialRow(-1);
        buffer->Clear();
    }
    m_waitForKey = waitForKey;
    // When no key is awaited it counts as received, which lets Connect skip its wait and
    // SendPacket work at once.
    m_keyReceived = !waitForKey;
    return CSocketBase::Initialize(kTypeStream, IPPROTO_TCP, 0, 0);
}

bool CTCPConnector::Connect(const char* hostName, uint16_t port, bool noDelay)
{
    if (m_connected || !hostName)
        return false;
    // A failed connect has no key to wait for.
    if (!CTCPSocket::Connect(hostName, port))
        return false;
    KepCopyText(m_hostName, kHostNameMax, hostName);
    m_hostPort = port;
    m_connected = true;

    const ULONGLONG deadline = GetTickCount64() + m_keyWait;
    // Connect blocks here and pumps the socket itself, so the owner can be handed the key message
    // before Connect returns. The loop ends when the key is in, when the connection is lost or
    // after m_keyWait milliseconds.
    while (m_connected && !m_keyReceived && GetTickCount64() < deadline)
    {
        ReceivePacket();
        if (!m_keyReceived)
            Sleep(1);
    }
    CLogManager::GetInstance()->WriteLog(m_keyReceived ? L"Received KEY\n" : L"Not Received KEY\n");

    // The connection may have been lost during the wait, and then there is no socket to set the
    // option on. A failure to set it is only logged.
    if (m_connected && noDelay)
    {
        const BOOL on = TRUE;
        const bool set = setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                                    sizeof on) != SOCKET_ERROR;
        CLogManager::GetInstance()->WriteLog(set ? L"Set Socket option success. (TCP_NODELAY)\n"
                                                 : L"Set Socket option failed. (TCP_NODELAY)\n");
    }
    // A connection whose key never came still counts: its owner decides.
    return m_connected;
}

bool CTCPConnector::ConnectW(const wchar_t* hostName, uint16_t port, bool noDelay)
{
    if (!hostName)
        return false;
    char narrowName[129];
    // The length includes the terminator, so names of up to 127 bytes fit. A longer one makes the
    // conversion return 0 and is refused instead of being cut.
    const int length = WideCharToMultiByte(CP_ACP, 0, hostName, -1, narrowName, 128, nullptr, nullptr);
    if (length <= 0)
        return false;
    narrowName[128] = 0;
    return Connect(narrowName, port, noDelay);
}

void CTCPConnector::Disconnect()
{
    // This path does not call the owner; only LoseConnection does. Packets still buffered in
    // either direction are dropped.
    Close();
    ClearHost();
    m_connected = false;
    m_keyReceived = false;
    EmptyBuffer(&m_receiveBuffer);
    EmptyBuffer(&m_sendBuffer);
}

void CTCPConnector::LoseConnection()
{
    // The connector is reset before the owner hears of it, so the owner may reconnect at once.
    Disconnect();
    if (m_owner)
        m_owner->OnDisconnect();
}

void CTCPConnector::ReceivePacket()
{
    CReceivePacket packet;
    // The limit keeps a busy peer from holding the caller here; what is left waits in the socket
    // for the next call. m_connected is looked at again because the owner may disconnect while it
    // handles a packet.
    for (int read = 0; read < kMaxReadsPerPump && m_connected; ++read)
    {
        // A failed send closed the socket; its loss is reported here, once.
        if (m_socket == INVALID_SOCKET)
        {
            // After this call the owner may already have opened a new connection, so the function
            // returns without touching anything more.
            LoseConnection();
            return;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval noWait = { 0, 0 };
        const int ready = select(0, &readable, nullptr, nullptr, &noWait);
        if (ready == SOCKET_ERROR)
        {
            LoseConnection();
            return;
        }
        // Receive is called only when select reports something, so the pump does not wait for
        // data.
        if (ready == 0)
            return;
        // The buffer always has room: what stays in it is less than one whole packet.
        const int received = Receive(m_receiveBuffer.GetFreeTail(), m_receiveBuffer.GetFreeLength());
        if (received == kNothingWaiting)
            return;
        if (received <= 0)
        {
            LoseConnection();
            return;
        }
        m_receiveBuffer.Commit(received);
        DeliverPackets(&packet);
    }
}

void CTCPConnector::DeliverPackets(CReceivePacket* packet)
{
    // One read can bring several packets or only part of one. Whole ones are delivered in turn,
    // and the loop stops if the owner disconnects in between.
    while (m_connected && m_receiveBuffer.GetPacket(packet) == 1)
    {
        // Negative commands are system messages; they go to the owner without the serial and
        // checksum steps below.
        if (packet->GetCommand() < 0)
        {
            if (m_owner)
                m_owner->ProcessSystemPacket(packet, nullptr);
        }
        else
        {
            m_receiveBuffer.CheckSerial(packet->GetSerial());
            // A packet with a wrong checksum is logged and dropped, and the connection goes on
            // with the next.
            if (packet->CalcCheckSum() != packet->GetCheckSum())
                CLogManager::GetInstance()->WriteLog(L"CheckSum Error\n");
            else if (m_owner)
                m_owner->OnReceivePacket(packet);
        }
        // The same object takes the next packet, so it is cleared whichever way this one went.
        packet->Reset();
    }
}

bool CTCPConnector::SendPacket(CSendPacket* packet, bool flush)
{
    if (!packet || !m_connected)
        return false;
    if (!m_keyReceived)
    {
        // Requests before the key are dropped, not queued.
        EmptyBuffer(&m_sendBuffer);
        return false;
    }
    int16_t serial = packet->GetSerial();
    // The caller's packet is changed: it gets its serial, then its checksum, and only then enters
    // the buffer, so what is buffered carries both.
    m_sendBuffer.GetNextSerial(&serial);
    packet->SetSerial(serial);
    packet->SetCheckSum();
    if (m_sendBuffer.AddPacket(packet) < 0)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CTCPConnector::SendPacket Invalid Packet\n");
        return false;
    }
    // True here means only buffered. The packet leaves together with the next one that is sent
    // with flush.
    if (!flush)
        return true;
    const bool sent = Send(m_sendBuffer.GetData(), m_sendBuffer.GetLength());
    // Emptied after a failed send too, so nothing is sent a second time.
    EmptyBuffer(&m_sendBuffer);
    return sent;
}

void CTCPConnector::SetCodeMode(int16_t mode)
{
    m_receiveBuffer.SetMode(mode);
    m_sendBuffer.SetMode(mode);
}

bool CTCPConnector::SetSerialRows(int32_t sendRow, int32_t receiveRow)
{
    // Both rows are set before the results are joined, so a refused send row does not skip the
    // receive row.
    const bool sendTaken = m_sendBuffer.SetSerialRow(sendRow);
    const bool receiveTaken = m_receiveBuffer.SetSerialRow(receiveRow);
    return sendTaken && receiveTaken;
}

void CTCPConnector::SetSendBlowFishKey(uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3)
{
    uint8_t bytes[16];
    KeyBytes(bytes, key0, key1, key2, key3);
    m_sendBuffer.SetKey(bytes, sizeof bytes);
}

void CTCPConnector::SetReceiveBlowFishKey(uint32_t key0, uint32_t key1, uint32_t key2, uint32_t key3)
{
    uint8_t bytes[16];
    KeyBytes(bytes, key0, key1, key2, key3);
    m_receiveBuffer.SetKey(bytes, sizeof bytes);
}

bool CTCPConnector::ApplyKeyMessage(CReceivePacket* packet)
{
    if (!packet)
        return false;
    // The command number of a key message is itself the coding mode to switch to.
    switch (packet->GetCommand())
    {
    case CPacketCoder::kModePlain:
        SetCodeMode(CPacketCoder::kModePlain);
        SetKeyReceived();
        return true;
    case CPacketCoder::kModeXor:
    {
        // Four values of four bytes each, read in the order they were sent: send key, receive key,
        // send row, receive row.
        if (packet->GetBodySize() != 16)
            return false;
        const uint32_t sendKey = uint32_t(packet->GetInt());
        const uint32_t receiveKey = uint32_t(packet->GetInt());
        const int32_t sendRow = packet->GetInt();
        const int32_t receiveRow = packet->GetInt();
        // Tested before anything is changed, so a refused message leaves the mode, the keys and
        // the awaited key as they were.
        if (sendRow < 0 || sendRow > 7 || receiveRow < 0 || receiveRow > 7)
        {
            CLogManager::GetInstance()->WriteLog(L"Error CTCPConnector key message serial rows %d, %d\n", sendRow,
                                                 receiveRow);
            return false;
        }
        SetCodeMode(CPacketCoder::kModeXor);
        SetKeyReceived();
        SetSendXorKey(sendKey);
        SetReceiveXorKey(receiveKey);
        SetSerialRows(sendRow, receiveRow);
        return true;
    }
    case CPacketCoder::kModeBlowFish:
    {
        // Eight words of four bytes: the first four make the 16-byte send key, the last four the
        // receive key.
        if (packet->GetBodySize() != 32)
            return false;
        uint32_t keys[8];
        for (uint32_t& key : keys)
            key = uint32_t(packet->GetInt());
        SetCodeMode(CPacketCoder::kModeBlowFish);
        SetKeyReceived();
        SetSendBlowFishKey(keys[0], keys[1], keys[2], keys[3]);
        SetReceiveBlowFishKey(keys[4], keys[5], keys[6], keys[7]);
        return true;
    }
    default:
        // Other commands change nothing, and the false tells the caller that this was no key
        // message.
        return false;
    }
}
