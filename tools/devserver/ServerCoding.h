#pragma once

#include <cstdint>
#include <vector>

class CPacketBuffer;
class CSendPacket;

// A packet from the client, decoded with the server's half of the coding, with the server's
// verdict on its header.
struct ServerPacket
{
    int16_t command;
    int16_t serial;
    std::vector<uint8_t> body;
    bool checkSumOk;
    bool serialOk;
};

// The server's half of one TCP connection's coding, built from the client's own coder: the key
// messages that choose the coding, serials and checksums stamped on what it sends, and both
// checked on what the client sends. Key arguments are as the client sees them: "send" is
// client to server.
class ServerCoding
{
public:
    ServerCoding();
    ~ServerCoding();
    ServerCoding(const ServerCoding&) = delete;
    ServerCoding& operator=(const ServerCoding&) = delete;

    // Plain and without serials, as every connection starts; held bytes are dropped.
    void Reset();

    // The key message's bytes, coded in the coding in force; the new coding applies to what follows.
    std::vector<uint8_t> KeyPlain();
    std::vector<uint8_t> KeyXor(uint32_t clientSendKey, uint32_t clientReceiveKey, int32_t clientSendRow,
                                int32_t clientReceiveRow);
    std::vector<uint8_t> KeyBlowFish(const uint8_t clientSendKey[16], const uint8_t clientReceiveKey[16]);

    // Stamps serial and checksum (a wrong checksum when asked) and appends the coded packet to
    // out; false when it does not code.
    bool Encode(CSendPacket* packet, bool breakCheckSum, std::vector<uint8_t>* out);

    // Received bytes go straight behind the held ones, then are committed.
    uint8_t* GetFreeTail();
    int GetFreeLength() const;
    bool Commit(int count);
    // 1 one packet taken, 0 no whole packet held, -1 a broken stream (the held bytes are dropped).
    int NextPacket(ServerPacket* packet);

private:
    std::vector<uint8_t> KeyMessage(CSendPacket* key);

    CPacketBuffer* m_sendCoder;
    CPacketBuffer* m_receiveCoder;
    int m_receiveSerialIndex;
};
