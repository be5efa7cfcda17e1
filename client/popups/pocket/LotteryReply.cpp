/*
 * Turns a lottery answer into prizes and inventory changes in two passes: it parses the records
 * into a temporary list, then applies them. The result byte comes first, and any value but 0 ends
 * the reading before the colour and the records.
 */
#include "client/popups/pocket/LotteryReply.h"

#include "client/data/items/CInventory.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/popups/common/PopupChecks.h"
#include "engine/include/KepExports.h"

LotteryReplyOutcome ReadLotteryReply(CReceivePacket* packet, int* ballColor, std::vector<LotteryPrize>* prizes)
{
    prizes->clear();
    *ballColor = 0;
    const uint8_t result = packet->GetByte();
    if (packet->HasReadError())
    {
        KepTraceA("Lottery answer without its result byte; nothing changed.\n");
        return LotteryReplyRefused;
    }
    if (result != 0)
        return LotteryReplyFailed;
    const uint8_t color = packet->GetByte();
    int count = 0;
    if (packet->HasReadError() || !ReadRecordCount(packet, GameProtocol::kOwnedItemWireSize, LotteryMaxPrizes, &count))
    {
        KepTraceA("Lottery answer cut short; no prize stored.\n");
        return LotteryReplyRefused;
    }
    // Kept apart from the inventory, so a record that fails to read midway leaves both it and the
    // prizes untouched.
    std::vector<CInventory::WireItem> records(static_cast<size_t>(count));
    for (CInventory::WireItem& record : records)
    {
        if (!CInventory::ReadWireItem(packet, &record))
            return LotteryReplyRefused;
    }
    CInventory* inventory = CInventory::GetInstance();
    for (const CInventory::WireItem& record : records)
    {
        const COwnedItem* held = inventory->FindByUid(record.uid);
        // Worked out before AddOrUpdate changes the held count: 5 held and 8 sent gives 3.
        const int32_t gained = held != nullptr ? record.count - held->m_count : record.count;
        prizes->push_back(LotteryPrize{ static_cast<uint32_t>(record.uid), gained });
        inventory->AddOrUpdate(record.uid, record.category, record.itemIndex, record.useType, record.count,
                               record.expiryLow, record.expiryHigh);
    }
    *ballColor = color;
    return LotteryReplyWon;
}
