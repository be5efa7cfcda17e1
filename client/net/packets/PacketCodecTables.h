#pragma once

#include <cstdint>

// The coder's fixed values. The servers (and our test server) use this very file, so the two
// ends of a connection always agree on them.
namespace PacketCodecTables
{
constexpr int kSerialRowCount = 8;
constexpr int kSerialColumnCount = 60;

// Checksum addends: the first when the header byte sum is even, the second when it is odd.
constexpr uint16_t kCheckSumEvenAddend = 0x5A17;
constexpr uint16_t kCheckSumOddAddend = 0x2C6B;

extern const int16_t kSerialTable[kSerialRowCount][kSerialColumnCount];

// The standard digits-of-pi tables, so the cipher can be checked against published vectors.
extern const uint32_t kBlowFishInitP[18];
extern const uint32_t kBlowFishInitS[4][256];

// Every byte of a player-to-player datagram is XORed with this byte; all players use the same.
constexpr uint8_t kUdpScrambleByte = 0x5C;

// System messages of the network layer: the server's key messages and the peers' control messages.
constexpr int16_t kSysKeyPlain = -101;
constexpr int16_t kSysKeyXor = -102;
constexpr int16_t kSysKeyBlowFish = -103;
constexpr int16_t kSysHello = -1001;
constexpr int16_t kSysHelloAnswer = -1002;
constexpr int16_t kSysHelloConfirm = -1003;
constexpr int16_t kSysPing = -1004;
constexpr int16_t kSysPingAnswer = -1005;
constexpr int16_t kSysResendRequest = -1006;
constexpr int16_t kSysAck = -1007;
constexpr int16_t kSysSendOrderReport = -1008;
}
