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
}
