/*
 * Turns packets into wire bytes and back in one of three modes: plain copy, four-byte XOR or
 * Blowfish. EncryptPacket and DecryptPacket check their arguments, then branch on m_mode to the
 * method for that mode, which validates the sizes before it writes to the destination. Decoding
 * looks at the front of a stream, reads the body size from the header and returns 0 until the
 * whole packet is there. The serial row and index are separate state that coding does not touch.
 */
#include "client/net/packets/CPacketCoder.h"

#include "client/net/CLogManager.h"
#include "client/net/packets/CPacket.h"
#include "client/net/packets/PacketCodecTables.h"

#include <cstring>

namespace
{
int16_t ReadInt16(const uint8_t* bytes)
{
    // The sign is kept so that a negative size can be recognised: bytes FE FF read as -2.
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

void TraceCommand(const uint8_t* header, int bodySize)
{
    CLogManager::GetInstance()->WriteLog(L"Command:%d BodySize:%d\n", ReadInt16(header + 4), bodySize);
}
}

CPacketCoder::CPacketCoder() : m_mode(kModePlain), m_xorKey(), m_serialRow(-1), m_serialIndex(0)
{
}

bool CPacketCoder::SetMode(int16_t mode)
{
    if (mode != kModePlain && mode != kModeXor && mode != kModeBlowFish)
        return false;
    m_mode = mode;
    return true;
}

void CPacketCoder::SetXorKey(uint32_t key)
{
    // Key 0x04030201 is stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        m_xorKey[i] = uint8_t(key >> (8 * i));
}

bool CPacketCoder::SetSerialRow(int32_t row)
{
    // The sequence restarts at column 0 even when the row is refused or is the one already set.
    m_serialIndex = 0;
    if (row < -1 || row >= PacketCodecTables::kSerialRowCount)
    {
        m_serialRow = -1;
        return false;
    }
    m_serialRow = row;
    return true;
}

bool CPacketCoder::GetNextSerial(int16_t* serial)
{
    // Without a row the result is still true and *serial is left alone, so the caller must have
    // given it a value beforehand.
    if (m_serialRow < 0 || !serial)
        return true;
    *serial = PacketCodecTables::kSerialTable[m_serialRow][m_serialIndex];
    // Column 59 is followed by column 0.
    m_serialIndex = (m_serialIndex + 1) % PacketCodecTables::kSerialColumnCount;
    return true;
}

bool CPacketCoder::CheckSerial(int16_t serial)
{
    if (m_serialRow >= 0 && serial == PacketCodecTables::kSerialTable[m_serialRow][m_serialIndex])
        m_serialIndex = (m_serialIndex + 1) % PacketCodecTables::kSerialColumnCount;
    return true;
}

int CPacketCoder::GetCodedLength(int bodySize) const
{
    if (bodySize < 0 || bodySize > kPacketMaxBodySize)
        return -1;
    // Blowfish adds padding and one trailer byte: a body of 13 takes 8 + 16 + 1 = 25 bytes, and an
    // empty one takes 9.
    if (m_mode == kModeBlowFish)
        return kPacketHeaderSize + GetPaddedLength(bodySize) + 1;
    return kPacketHeaderSize + bodySize;
}

int CPacketCoder::EncryptPacket(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength)
{
    if (!destination || !codedLength || !source)
        return -2;
    switch (m_mode)
    {
    case kModePlain:
        return Encrypt(destination, codedLength, source, packetLength);
    case kModeXor:
        return EncryptXor(destination, codedLength, source, packetLength);
    case kModeBlowFish:
        return EncryptBlowFish(destination, codedLength, source, packetLength);
    default:
        return -10;
    }
}

int CPacketCoder::DecryptPacket(uint8_t* destination, int* consumed, const uint8_t* stream, int available)
{
    if (!destination || !consumed || !stream)
        return -1;
    // Every mode needs the whole header, since the size sits in its last two bytes.
    if (available < kPacketHeaderSize)
        return 0;
    switch (m_mode)
    {
    case kModePlain:
        return Decrypt(destination, consumed, stream, available);
    case kModeXor:
        return DecryptXor(destination, consumed, stream, available);
    case kModeBlowFish:
        return DecryptBlowFish(destination, consumed, stream, available);
    default:
        return -10;
    }
}

bool CPacketCoder::CheckSourceLength(const uint8_t* source, int packetLength, const wchar_t* failureTrace)
{
    // The body size must also be one a packet can have, or the copy would run past the area.
    const int bodySize = ReadInt16(source + 6);
    if (bodySize >= 0 && bodySize <= kPacketMaxBodySize && packetLength == bodySize + kPacketHeaderSize)
        return true;
    CLogManager::GetInstance()->WriteLog(failureTrace);
    TraceCommand(source, bodySize);
    return false;
}

bool CPacketCoder::CheckBodySize(int bodySize, int underflowCode, int overflowCode, const uint8_t* header)
{
    if (bodySize < 0)
    {
        CLogManager::GetInstance()->WriteLog(L"PacketCode (%d) : ERROR sBodySize underflow.\n", underflowCode);
        TraceCommand(header, bodySize);
        return false;
    }
    if (bodySize > kPacketMaxBodySize)
    {
        CLogManager::GetInstance()->WriteLog(L"PacketCode (%d) : ERROR sBodySize overflow.\n", overflowCode);
        TraceCommand(header, bodySize);
        return false;
    }
    return true;
}

int CPacketCoder::Encrypt(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength)
{
    if (!CheckSourceLength(source, packetLength, L"ERROR CPacketCoder::Encrypt Source Packet Not Match Body Size\n"))
        return -2;
    // memmove lets a packet be coded in place.
    memmove(destination, source, size_t(packetLength));
    *codedLength = packetLength;
    return 1;
}

int CPacketCoder::Decrypt(uint8_t* destination, int* consumed, const uint8_t* stream, int available)
{
    const int bodySize = ReadInt16(stream + 6);
    // The two numbers only label the trace lines; the result is -1 either way.
    if (!CheckBodySize(bodySize, 157, 165, stream))
        return -1;
    const int length = kPacketHeaderSize + bodySize;
    // Nothing has been written yet, so the caller can retry with the same bytes once more have
    // arrived.
    if (available < length)
        return 0;
    memcpy(destination, stream, size_t(length));
    *consumed = length;
    return 1;
}

int CPacketCoder::EncryptXor(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength)
{
    if (!CheckSourceLength(source, packetLength, L"ERROR CPacketCoder::Encrypt Source Packet Not Match Body Size\n"))
        return -2;
    // The key position restarts at each packet and the header is covered too, so byte 6 meets key
    // byte 2 and byte 7 meets key byte 3.
    for (int i = 0; i < packetLength; ++i)
        destination[i] = uint8_t(source[i] ^ m_xorKey[i % 4]);
    *codedLength = packetLength;
    return 1;
}

int CPacketCoder::DecryptXor(uint8_t* destination, int* consumed, const uint8_t* stream, int available)
{
    // Only the size is decoded at first, into a local, so the stream stays coded if the packet is
    // incomplete.
    const uint8_t sizeBytes[2] = { uint8_t(stream[6] ^ m_xorKey[2]), uint8_t(stream[7] ^ m_xorKey[3]) };
    const int bodySize = ReadInt16(sizeBytes);
    if (!CheckBodySize(bodySize, 207, 215, stream))
        return -1;
    const int length = kPacketHeaderSize + bodySize;
    if (available < length)
    {
        OutputDebugStringW(L"Need more download \n");
        return 0;
    }
    for (int i = 0; i < length; ++i)
        destination[i] = uint8_t(stream[i] ^ m_xorKey[i % 4]);
    *consumed = length;
    return 1;
}

int CPacketCoder::EncryptBlowFish(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength)
{
    if (!CheckSourceLength(source, packetLength,
                           L"ERROR CPacketCoder::EncryptBlowFish Source Packet Not Match Body Size\n"))
        return -2;
    const int bodySize = packetLength - kPacketHeaderSize;
    const int paddedSize = GetPaddedLength(bodySize);

    // The header block carries the padded size; the caller's header stays as it was.
    uint8_t header[kPacketHeaderSize];
    memcpy(header, source, sizeof header);
    // For a body of 13 the coded header says 16, which lets the receiver find the end of the
    // packet before it knows the padding.
    header[6] = uint8_t(paddedSize);
    header[7] = uint8_t(paddedSize >> 8);
    // The body is coded first: destination may be the source itself.
    if (EncryptBuffer(source + kPacketHeaderSize, destination + kPacketHeaderSize, bodySize) != paddedSize)
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR CPacketCoder::EncryptBlowFish packet Error 2\n");
        return -4;
    }
    if (EncryptBuffer(header, destination, kPacketHeaderSize) != kPacketHeaderSize)
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR CPacketCoder::EncryptBlowFish packet Error 1\n");
        return -3;
    }
    // The trailer hides the padding count behind byte 3 of the enciphered header, so it must be
    // written after the header. A body of 13 in 16 stores 3 ^ destination[3].
    destination[kPacketHeaderSize + paddedSize] = uint8_t((paddedSize - bodySize) ^ destination[3]);
    *codedLength = kPacketHeaderSize + paddedSize + 1;
    return 1;
}

int CPacketCoder::DecryptBlowFish(uint8_t* destination, int* consumed, const uint8_t* stream, int available)
{
    // The header goes to a local, leaving both stream and destination unchanged while more bytes
    // are awaited.
    uint8_t header[kPacketHeaderSize];
    DecryptBuffer(stream, header, kPacketHeaderSize);
    // Read as unsigned, a negative size such as -8 becomes 65528, so the single upper limit below
    // catches it as well.
    const int paddedSize = uint16_t(header[6] | header[7] << 8);
    if (paddedSize > kPacketMaxBodySize || paddedSize % 8 != 0)
    {
        CLogManager::GetInstance()->WriteLog(L"PacketCode (%d) : ERROR DecryptBlowFish underflow or overflow.\n", 314);
        TraceCommand(header, paddedSize);
        return -1;
    }
    const int length = kPacketHeaderSize + paddedSize + 1;
    if (available < length)
        return 0;
    // The mask is the still enciphered stream[3], the same byte the sender used. With a padded
    // size of 16 the trailer is at offset 24.
    const int padding = stream[kPacketHeaderSize + paddedSize] ^ stream[3];
    // The second test matters for an empty body, where any padding would make the size negative.
    if (padding > 7 || padding > paddedSize)
    {
        CLogManager::GetInstance()->WriteLog(L"PacketCode : ERROR DecryptBlowFish padding %d of %d.\n", padding,
                                             paddedSize);
        return -1;
    }
    memcpy(destination, header, sizeof header);
    DecryptBuffer(stream + kPacketHeaderSize, destination + kPacketHeaderSize, paddedSize);
    // The true size replaces the padded one in the decoded header: 16 - 3 = 13. The padding bytes
    // stay in the area beyond the body.
    const int bodySize = paddedSize - padding;
    destination[6] = uint8_t(bodySize);
    destination[7] = uint8_t(bodySize >> 8);
    *consumed = length;
    return 1;
}
