/*
 * Creates and destroys the four network record pools together, each with the same starting block
 * count.
 */
#include "client/net/NetworkPools.h"

#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "client/net/sockets/CPing.h"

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
    // This call does nothing once the pool exists, so a packet allocated earlier would already
    // have fixed its count.
    CReceivePacket::CreatePool(kInitialBlocks);
}

void DestroyNetworkPools()
{
    CPing::DestroyPool();
    CCommunicationInfo::DestroyPool();
    CReceivePacket::DestroyPool();
    CSendPacket::DestroyPool();
}
