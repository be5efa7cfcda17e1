#include "NetworkPools.h"

#include "CReceivePacket.h"
#include "CSendPacket.h"

namespace
{
constexpr int kInitialBlocks = 256;
}

// The UDP layer's CPing and CCommunicationInfo pools join here, made first and destroyed first.
void CreateNetworkPools()
{
    CSendPacket::CreatePool(kInitialBlocks);
    CReceivePacket::CreatePool(kInitialBlocks);
}

void DestroyNetworkPools()
{
    CReceivePacket::DestroyPool();
    CSendPacket::DestroyPool();
}
