#include "NetworkPools.h"

#include "CCommunicationInfo.h"
#include "CPing.h"
#include "CReceivePacket.h"
#include "CSendPacket.h"

namespace
{
constexpr int kInitialBlocks = 256;
}

// The UDP layer's record pools are made first and destroyed first.
void CreateNetworkPools()
{
    CPing::CreatePool(kInitialBlocks);
    CCommunicationInfo::CreatePool(kInitialBlocks);
    CSendPacket::CreatePool(kInitialBlocks);
    CReceivePacket::CreatePool(kInitialBlocks);
}

void DestroyNetworkPools()
{
    CPing::DestroyPool();
    CCommunicationInfo::DestroyPool();
    CReceivePacket::DestroyPool();
    CSendPacket::DestroyPool();
}
