/*
 * Feeds inventory, lottery, pet and parcel packets to the client's handlers and checks the state
 * they leave. The inventory and lottery readers work on the global account and inventory: they
 * load the sample tables once, reset both models, play a character list and a full item list, then
 * read the packet under test. Summarise turns the resulting state into text, and CheckInventory
 * tests that its counts and page lists agree. The pet and parcel readers take a single result from
 * the packet and need none of that set-up.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemLists.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/messenger/ParcelReplies.h"
#include "client/popups/pet/PetReplies.h"
#include "client/popups/pocket/LotteryReply.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <algorithm>
#include <cstring>
#include <memory>

// The inventory's packets, each read on an account with one current character and over the
// sample's parts, special items, cards and materials.
namespace
{
const int kEnglish = 3;

void CopySampleTable(const char* file)
{
    // The extension is swapped at the last dot, so Item_Cards.xml is written enciphered as
    // Item_Cards.set.
    const std::string relative = std::string("Res/Script/Item/") + file;
    const std::string plain = TempDirectory::ReadFile(std::string(KORVEL_SAMPLE_DATA) + "/" + relative);
    WriteInputFile(relative.substr(0, relative.rfind('.')) + ".set", EncryptSetFile(plain, kMutationDataKey));
}

bool LoadTables()
{
    // A filled card list stands for all the tables being loaded, so later reads skip the file
    // work.
    if (ItemCardList::GetInstance()->GetCount() > 0)
        return true;
    for (const char* file : { "Info_Item_Icon.xml", "Item_Parts.xml", "Item_Parts_EU.xml", "Item_Special.xml",
                              "Item_Cards.xml", "Item_Material.xml" })
        CopySampleTable(file);
    RecordingIconImages icons;
    // The icons load before the lists because item records name them. The chain stops at the first
    // failure, and the reader then reports a fault instead of reading the packet.
    return ItemCommon::GetInstance()->LoadIcons(&icons) && ItemPartsList::GetInstance()->Load() &&
           ItemSpecialList::GetInstance()->Load() && ItemCardList::GetInstance()->Load() &&
           ItemMaterialList::GetInstance()->Load();
}

// Writes one 22-byte record: uid 4, category 1, item index 4, use type 1, count 4 and expiry 8.
// CheckInventory divides by this same size, so the two must change together.
void AddItem(CSendPacket* packet, int32_t uid, uint8_t category, int32_t itemIndex, uint8_t useType, uint64_t expiry)
{
    packet->AddInt(uid);
    packet->AddByte(category);
    packet->AddInt(itemIndex);
    packet->AddByte(useType);
    // The count is fixed at 3, which is why untouched items show as "x3" in the expected
    // summaries.
    packet->AddInt(3);
    // The low half goes first: 0x01D900001234 is sent as 0x00001234 and then 0x01D9.
    packet->AddInt64(uint32_t(expiry), uint32_t(expiry >> 32));
}

void AddItems(CSendPacket* packet)
{
    // One item for each of four tables: parts 1101, special 3002, card 5001 and material 9002.
    // Uids 11 and 12 carry use type 1 and an expiry, and they make up the "timed 2" of the
    // expected summaries; 13 and 14 have no expiry.
    packet->AddShort(4);
    AddItem(packet, 11, 1, 1101, 1, 0x01D900001234ull);
    AddItem(packet, 12, 2, 3002, 1, 0x01D800005678ull);
    AddItem(packet, 13, 4, 5001, 2, 0);
    AddItem(packet, 14, 8, 9002, 2, 0);
}

CSendPacket CharacterList()
{
    CSendPacket list(4101);
    list.AddInt(11);
    list.AddInt(2500);
    list.AddByte(4);
    list.AddInt(7);
    list.AddByte(0);
    list.AddByte(1);
    list.AddInt(7);
    list.AddWString(L"Ace", 12);
    for (uint8_t value : { 14, 1, 0 })
        list.AddByte(value);
    list.AddInt(900);
    list.AddByte(0);
    // Part slot 0 holds item index 1101, which is the item of uid 11. That gives "parts 1101/0"
    // and the worn mark on "11x3e".
    for (int32_t slot = 0; slot < 12; ++slot)
        list.AddInt(slot == 0 ? 1101 : 0);
    return list;
}

CSendPacket FullList()
{
    CSendPacket list(4206);
    AddItems(&list);
    return list;
}

std::string Summarise()
{
    CInventory* inventory = CInventory::GetInstance();
    std::string summary = std::to_string(inventory->GetItemCount()) + " items, timed " +
                          std::to_string(inventory->GetTimedItems().size()) + ":";
    // Going through fixed uids keeps the text in the same order whatever order the inventory uses.
    // Uid 20 is the one that the lottery sample adds; an owned item with some other uid shows up
    // just in the total.
    for (int32_t uid : { 11, 12, 13, 14, 20 })
    {
        const COwnedItem* item = inventory->FindByUid(uid);
        if (item != nullptr)
            summary += " " + std::to_string(uid) + "x" + std::to_string(item->m_count) + (item->m_equipped ? "e" : "");
    }
    // Without a current character the summary ends after the items.
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    // The slots printed are those the samples write: part 0 from the character list, part 3 from
    // MakeWear, card 0 from MakeCards and special 1 from MakeSpecialSlots.
    if (character != nullptr)
        summary += " parts " + std::to_string(character->m_partItems[0]) + "/" +
                   std::to_string(character->m_partItems[3]) + " cards " + std::to_string(character->m_cardItems[0]) +
                   " special " + std::to_string(character->m_specialSlots[1]);
    return summary;
}

// Besides the packet's records, the four items the full list set up may be owned.
std::string CheckInventory(size_t readableSize)
{
    CInventory* inventory = CInventory::GetInstance();
    // 22 is the size of the record AddItem writes. A packet with 48 readable bytes may add 48 / 22
    // = 2 records, so up to 6 items may be owned.
    std::string fault = CheckAtMost("owned items", size_t(inventory->GetItemCount()), readableSize / 22 + 4);
    if (fault.empty() && inventory->GetTimedItems().size() > size_t(inventory->GetItemCount()))
        fault = "a timed entry without its item";
    // The loop stops at the first category with a fault, and is not entered when an earlier check
    // has found one.
    for (int category = 0; fault.empty() && category < 14; ++category)
    {
        for (int sub = 0; sub < 8; ++sub)
        {
            // Every uid on a page list must lead back to an owned item, so an item that is removed
            // has to leave its page list too.
            for (int32_t uid : inventory->GetPageList(category, sub))
            {
                if (inventory->FindByUid(uid) == nullptr)
                    fault = "a page list holds a uid that is not owned";
            }
        }
    }
    return fault;
}

void BeginInventory()
{
    g_clientContext.Reset();
    // The language is set after the context is reset and before the attribute names are
    // initialised, so that it is in force for them.
    g_clientContext.SetLanguage(kEnglish);
    ItemBase::InitLangAttributeNames();
    g_userInfo.ResetForTests();
    CInventory::GetInstance()->ResetForTests();
}

void EndInventory()
{
    // Takes the state down in reverse: the owned items and the account go before the item tables,
    // and the context goes last. The tables are cleared here although BeginInventory does not load
    // them; the first read does that through LoadTables.
    CInventory::GetInstance()->ResetForTests();
    g_userInfo.ResetForTests();
    ClearItemLists();
    g_clientContext.Reset();
}

// The account's and the inventory's handlers, as the command table routes their commands.
bool ReadIntoDataModels(CReceivePacket* packet)
{
    // The inventory sees the packet just when the account has not handled it. The result is true
    // if either of them took it.
    return g_userInfo.HandlePacket(packet) || CInventory::GetInstance()->HandlePacket(packet);
}

// One packet through the account's and the inventory's handlers, after the character list and
// the full item list (unless the packet is that list).
MutationOutcome ReadInventoryPacket(const std::string& input)
{
    MutationOutcome outcome;
    if (!LoadTables())
    {
        outcome.fault = "the sample tables did not load";
        return outcome;
    }
    // The models are global, so each read clears what the previous one left; otherwise a summary
    // would depend on the order of the inputs.
    g_userInfo.ResetForTests();
    CInventory::GetInstance()->ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    for (const CSendPacket& setUp : { CharacterList(), FullList() })
    {
        // The test goes by the command that was actually read, so an input altered to carry 4101
        // or 4206 also replaces that set-up packet.
        if (setUp.GetCommand() == packet->GetCommand())
            continue;
        std::unique_ptr<CReceivePacket> received = PacketOf(Bytes(setUp));
        ReadIntoDataModels(received.get());
    }
    // A handler may take a packet and still run short of data, so the packet counts as opened only
    // without a read error.
    outcome.opened = ReadIntoDataModels(packet.get()) && !packet->HasReadError();
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    outcome.summary = Summarise();
    // CheckInventory runs only if the cursor check found nothing, so it cannot overwrite that
    // fault.
    if (outcome.fault.empty())
        outcome.fault = CheckInventory(ReadableSize(input, *packet));
    return outcome;
}

// A lottery answer as the lottery popup reads it, after the same set-up: a refused or failed
// answer stores no prize and changes no item.
MutationOutcome ReadLotteryPacket(const std::string& input)
{
    MutationOutcome outcome;
    if (!LoadTables())
    {
        outcome.fault = "the sample tables did not load";
        return outcome;
    }
    g_userInfo.ResetForTests();
    CInventory::GetInstance()->ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Both set-up packets are played for every input here, whatever its command, since the gains
    // are measured against the items of the full list.
    for (const CSendPacket& setUp : { CharacterList(), FullList() })
    {
        std::unique_ptr<CReceivePacket> received = PacketOf(Bytes(setUp));
        ReadIntoDataModels(received.get());
    }
    // The state is kept as text, so an unwanted change is caught if it alters something that
    // Summarise prints.
    const std::string before = Summarise();
    // -1 marks a colour that the answer did not set.
    int color = -1;
    std::vector<LotteryPrize> prizes;
    const LotteryReplyOutcome read = ReadLotteryReply(packet.get(), &color, &prizes);
    outcome.opened = read == LotteryReplyWon;
    outcome.summary = "outcome " + std::to_string(int(read)) + " colour " + std::to_string(color) + " prizes";
    for (const LotteryPrize& prize : prizes)
        outcome.summary += " " + std::to_string(prize.m_uid) + "+" + std::to_string(prize.m_gained);
    outcome.summary += "; " + Summarise();
    if (read != LotteryReplyWon && (!prizes.empty() || Summarise() != before))
        outcome.fault = "an answer that was not a win changed the prizes or the inventory";
    else if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "a prize was read past the packet's body";
    else
        outcome.fault = CheckInventory(ReadableSize(input, *packet));
    // The number of prizes has a fixed limit of its own, apart from what the packet's size would
    // allow.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("prizes", prizes.size(), size_t(LotteryMaxPrizes));
    return outcome;
}

std::string MakeLottery()
{
    // The second byte is the colour, and the short is the number of records that follow. The
    // records have AddItem's layout but are written out because their counts differ from 3. A
    // count is the new total, not the gain: uid 14 goes from 3 to 5 and is reported as "14+2",
    // while uid 20 is new and is reported as "20+4".
    CSendPacket lottery(8071);
    lottery.AddByte(0);
    lottery.AddByte(2);
    lottery.AddShort(2);
    lottery.AddInt(14);
    lottery.AddByte(8);
    lottery.AddInt(9002);
    lottery.AddByte(2);
    lottery.AddInt(5);
    lottery.AddInt64(0, 0);
    lottery.AddInt(20);
    lottery.AddByte(8);
    lottery.AddInt(9001);
    lottery.AddByte(2);
    lottery.AddInt(4);
    lottery.AddInt64(0, 0);
    return Bytes(lottery);
}

// A rename or revival answer as the pet popups read it: a result, or nothing for a short body.
MutationOutcome ReadPetReplyPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // 12345 is a marker that shows whether a refused answer wrote to the result. The summary says
    // "refused" in that case and leaves the number out.
    int16_t result = 12345;
    outcome.opened = ReadPetReplyResult(packet.get(), &result);
    outcome.summary = outcome.opened ? "result " + std::to_string(result) : "refused";
    if (!outcome.opened && result != 12345)
        outcome.fault = "a refused answer gave a result";
    else if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the result was read past the packet's body";
    return outcome;
}

// The pet and parcel samples share this body of one signed 16-bit result; they differ in command
// and value.
std::string MakeResultReply(int16_t command, int16_t result)
{
    CSendPacket reply(command);
    reply.AddShort(result);
    return Bytes(reply);
}

// A parcel answer as the messenger window reads it: a result, or nothing for a short body.
MutationOutcome ReadParcelReplyPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // The same marker check as for the pet answers, applied to the parcel function.
    int16_t result = 12345;
    outcome.opened = ReadParcelReplyResult(packet.get(), &result);
    outcome.summary = outcome.opened ? "result " + std::to_string(result) : "refused";
    if (!outcome.opened && result != 12345)
        outcome.fault = "a refused answer gave a result";
    else if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the result was read past the packet's body";
    return outcome;
}

std::string MakeParcelCancelReply()
{
    return MakeResultReply(8607, 0);
}
std::string MakeParcelReturnReply()
{
    // The expected "result -2" also shows that the sign survives; read as unsigned, the value
    // would be 65534.
    return MakeResultReply(8609, -2);
}
std::string MakeParcelAcceptReply()
{
    return MakeResultReply(8611, 1);
}

std::string MakeRenameReply()
{
    return MakeResultReply(5413, 0);
}
std::string MakeReviveReply()
{
    return MakeResultReply(5415, -1);
}

std::string MakeFullList()
{
    // The packet has the command of the second set-up list, so ReadInventoryPacket skips that list
    // and these four items arrive in an empty inventory.
    return Bytes(FullList());
}

std::string MakeReceived()
{
    CSendPacket received(8064);
    received.AddShort(0);
    received.AddShort(1);
    // Uid 11 is already owned from the full list and comes again with a later expiry. The
    // inventory must still hold four items with "11x3e": no fifth item, no count of 6, and the
    // worn mark kept.
    AddItem(&received, 11, 1, 1101, 1, 0x01DA00000000ull);
    return Bytes(received);
}

// Removes uids 12 and 14 after a leading count of 2. Uid 12 was timed, so the expected summary
// falls to 2 items and to "timed 1".
std::string MakeRemoved()
{
    CSendPacket removed(4207);
    removed.AddShort(2);
    removed.AddInt(12);
    removed.AddInt(14);
    return Bytes(removed);
}

std::string MakeWear()
{
    CSendPacket wear(7012);
    wear.AddShort(0);
    // Moves item index 1101 from slot 0 to slot 3. The parts become "0/1101", and uid 11 stays
    // worn.
    for (int32_t slot = 0; slot < 12; ++slot)
        wear.AddInt(slot == 3 ? 1101 : 0);
    return Bytes(wear);
}

std::string MakeCards()
{
    CSendPacket cards(7202);
    // Cards are named by item index, not by uid: 5001 in slot 0 marks uid 13 as equipped.
    cards.AddInt(5001);
    cards.AddInt(0);
    return Bytes(cards);
}

std::string MakeSpecialSlots()
{
    CSendPacket slots(7025);
    slots.AddInt(0);
    // Special slots hold uids, unlike the card and part slots: 12 in slot 1 marks the item of uid
    // 12 as equipped.
    slots.AddInt(12);
    return Bytes(slots);
}

std::string MakeCount()
{
    CSendPacket count(7027);
    count.AddInt(13);
    // The count replaces the old one, so uid 13 goes from 3 to 8 and not to 11.
    count.AddInt(8);
    return Bytes(count);
}
}

const std::vector<MutationReader>& InventoryMutationReaders()
{
    // The inventory and lottery entries need the Begin and End functions because their readers use
    // the global models. The pet and parcel entries leave them out.
    static const std::vector<MutationReader> readers = {
        { "inventory_full_list", 950, MakeFullList, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3 13x3 14x3 parts 1101/0 cards 0 special 0", BeginInventory, EndInventory },
        { "inventory_received", 951, MakeReceived, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3 13x3 14x3 parts 1101/0 cards 0 special 0", BeginInventory, EndInventory },
        { "inventory_removed", 952, MakeRemoved, ReadInventoryPacket,
          "2 items, timed 1: 11x3e 13x3 parts 1101/0 cards 0 special 0", BeginInventory, EndInventory },
        { "inventory_wear", 953, MakeWear, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3 13x3 14x3 parts 0/1101 cards 0 special 0", BeginInventory, EndInventory },
        { "inventory_cards", 954, MakeCards, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3 13x3e 14x3 parts 1101/0 cards 5001 special 0", BeginInventory, EndInventory },
        { "inventory_special_slots", 955, MakeSpecialSlots, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3e 13x3 14x3 parts 1101/0 cards 0 special 12", BeginInventory, EndInventory },
        { "inventory_count", 956, MakeCount, ReadInventoryPacket,
          "4 items, timed 2: 11x3e 12x3 13x8 14x3 parts 1101/0 cards 0 special 0", BeginInventory, EndInventory },
        { "lottery_result", 957, MakeLottery, ReadLotteryPacket,
          "outcome 0 colour 2 prizes 14+2 20+4; 5 items, timed 2: 11x3e 12x3 13x3 14x5 20x4 parts 1101/0 cards 0 "
          "special 0",
          BeginInventory, EndInventory },
        { "pet_rename_reply", 958, MakeRenameReply, ReadPetReplyPacket, "result 0" },
        { "pet_revive_reply", 959, MakeReviveReply, ReadPetReplyPacket, "result -1" },
        { "parcel_cancel_reply", 960, MakeParcelCancelReply, ReadParcelReplyPacket, "result 0" },
        { "parcel_return_reply", 961, MakeParcelReturnReply, ReadParcelReplyPacket, "result -2" },
        { "parcel_accept_reply", 962, MakeParcelAcceptReply, ReadParcelReplyPacket, "result 1" },
    };
    return readers;
}
