/*
 * Keeps the server's half of one connection's packet coding in two of the client's own coders, one
 * for each direction. Each key method codes its message with the send coder as it stands, then
 * switches both coders. Outgoing packets are stamped and coded by Encode. Incoming bytes are
 * written at GetFreeTail, counted in by Commit and taken out by NextPacket, which checks their
 * serials against a position it keeps itself.
 */
#include "tools/devserver/ServerCoding.h"

#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"

ServerCoding::ServerCoding()
    : m_sendCoder(new CPacketBuffer), m_receiveCoder(new CPacketBuffer), m_receiveSerialIndex(0)
{
}

ServerCoding::~ServerCoding()
{
    delete m_sendCoder;
    delete m_receiveCoder;
}

void ServerCoding::Reset()
{
    for (CPacketBuffer* coder : { m_sendCoder, m_receiveCoder })
    {
        coder->SetMode(CPacketCoder::kModePlain);
        coder->SetSerialRow(-1);
        coder->Clear();
    }
    m_receiveSerialIndex = 0;
}

// Returns the key packet's coded bytes, or an empty vector when the coder does not take the
// packet. No serial or checksum is stamped here, unlike in Encode.
std::vector<uint8_t> ServerCoding::KeyMessage(CSendPacket* key)
{
    std::vector<uint8_t> bytes;
    m_sendCoder->Clear();
    if (m_sendCoder->AddPacket(key) == 1)
        bytes.assign(m_sendCoder->GetData(), m_sendCoder->GetData() + m_sendCoder->GetLength());
    m_sendCoder->Clear();
    return bytes;
}

std::vector<uint8_t> ServerCoding::KeyPlain()
{
    CSendPacket key(CPacketCoder::kModePlain);
    std::vector<uint8_t> bytes = KeyMessage(&key);
    m_sendCoder->SetMode(CPacketCoder::kModePlain);
    m_receiveCoder->SetMode(CPacketCoder::kModePlain);
    return bytes;
}

std::vector<uint8_t> ServerCoding::KeyXor(uint32_t clientSendKey, uint32_t clientReceiveKey, int32_t clientSendRow,
                                          int32_t clientReceiveRow)
{
    CSendPacket key(CPacketCoder::kModeXor);
    key.AddInt(int32_t(clientSendKey));
    key.AddInt(int32_t(clientReceiveKey));
    key.AddInt(clientSendRow);
    key.AddInt(clientReceiveRow);
    // This has to come before the coders change: the client still decodes with the old coding when
    // the message reaches it.
    std::vector<uint8_t> bytes = KeyMessage(&key);
    m_sendCoder->SetMode(CPacketCoder::kModeXor);
    // The pairs cross over: the client's receive key and row are what the server sends with, and
    // its send key and row are what the server reads with.
    m_sendCoder->SetXorKey(clientReceiveKey);
    m_sendCoder->SetSerialRow(clientReceiveRow);
    m_receiveCoder->SetMode(CPacketCoder::kModeXor);
    m_receiveCoder->SetXorKey(clientSendKey);
    m_receiveCoder->SetSerialRow(clientSendRow);
    // A new row is checked from its first column, so the position in the old row must not carry
    // over.
    m_receiveSerialIndex = 0;
    return bytes;
}

std::vector<uint8_t> ServerCoding::KeyBlowFish(const uint8_t clientSendKey[16], const uint8_t clientReceiveKey[16])
{
    CSendPacket key(CPacketCoder::kModeBlowFish);
    key.AddData(clientSendKey, 16);
    key.AddData(clientReceiveKey, 16);
    std::vector<uint8_t> bytes = KeyMessage(&key);
    m_sendCoder->SetMode(CPacketCoder::kModeBlowFish);
    m_sendCoder->SetKey(clientReceiveKey, 16);
    m_receiveCoder->SetMode(CPacketCoder::kModeBlowFish);
    m_receiveCoder->SetKey(clientSendKey, 16);
    return bytes;
}

bool ServerCoding::Encode(CSendPacket* packet, bool breakCheckSum, std::vector<uint8_t>* out)
{
    int16_t serial = packet->GetSerial();
    m_sendCoder->GetNextSerial(&serial);
    packet->SetSerial(serial);
    packet->SetCheckSum();
    // The damage has to follow SetCheckSum, which would otherwise overwrite it; XOR with a
    // non-zero value is sure to change the byte.
    if (breakCheckSum)
        packet->GetBuffer()[2] ^= 0x5A;
    m_sendCoder->Clear();
    const bool coded = m_sendCoder->AddPacket(packet) == 1;
    if (coded)
        out->insert(out->end(), m_sendCoder->GetData(), m_sendCoder->GetData() + m_sendCoder->GetLength());
    m_sendCoder->Clear();
    return coded;
}

uint8_t* ServerCoding::GetFreeTail()
{
    return m_receiveCoder->GetFreeTail();
}

int ServerCoding::GetFreeLength() const
{
    return m_receiveCoder->GetFreeLength();
}

bool ServerCoding::Commit(int count)
{
    return m_receiveCoder->Commit(count);
}

// A packet with a wrong checksum or serial still returns 1; the verdicts are left in the record
// for the caller to act on. On 0 or -1 the record is untouched.
int ServerCoding::NextPacket(ServerPacket* record)
{
    CReceivePacket packet;
    const int result = m_receiveCoder->GetPacket(&packet);
    if (result != 1)
        return result;
    record->command = packet.GetCommand();
    record->serial = packet.GetSerial();
    record->body.assign(packet.GetBuffer() + kPacketHeaderSize, packet.GetBuffer() + packet.GetPacketLength());
    record->checkSumOk = packet.CalcCheckSum() == packet.GetCheckSum();
    const int row = m_receiveCoder->GetSerialRow();
    // A negative row means serials are not in use, and the client's packets must then carry 0.
    if (row < 0)
    {
        record->serialOk = record->serial == 0;
        return 1;
    }
    record->serialOk = record->serial == PacketCodecTables::kSerialTable[row][m_receiveSerialIndex];
    // The position moves only on a match: after a wrong serial at column 5, column 5 is still the
    // one expected. Past the last column it wraps to 0.
    if (record->serialOk)
        m_receiveSerialIndex = (m_receiveSerialIndex + 1) % PacketCodecTables::kSerialColumnCount;
    return 1;
}
