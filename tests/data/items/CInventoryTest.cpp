/*
 * Drives the inventory singleton with packets and direct calls, then checks what it stores, marks
 * as worn, sends to the server and reports to the stage host. Item lists travel as packets into
 * HandlePacket, which fills the pages and the timed list; slot answers and removals also change
 * the current character. Part and card slots hold item indices, while pet-item, special, quick and
 * tool slots hold uids. A character's slots have to be set before a list arrives if that list is
 * to mark them. The singleton is shared by all cases of a loop, so several loops reset it before
 * each case.
 */
#include "tests/data/items/InventoryFixture.h"

#include "client/data/items/CInventory.h"
#include "client/data/items/ILocalPlayerLook.h"
#include "client/data/items/Product.h"
#include "client/net/GameProtocol.h"

namespace
{
// Category bytes as they stand in an item record. They choose the page group an item is filed
// under and, for pets and houses, whether it is filed here at all.
const uint8_t kParts = 1;
const uint8_t kSpecial = 2;
const uint8_t kCard = 4;
const uint8_t kPetChar = 6;
const uint8_t kMaterial = 8;
const uint8_t kHouse = 11;
const uint8_t kQuick = 3;
const uint8_t kTool = 5;
const uint8_t kPetItem = 10;
// Use types, not categories. Both kinds are uint8_t and their values overlap (kCount equals
// kSpecial, kTime equals kParts), so the compiler does not notice when the two are swapped in a
// record or a call.
const uint8_t kCount = 2;
const uint8_t kTime = 1;

// 1202 is a pair of shorts (slot group 3, lower); 9002 a plant (material kind 1).
const int32_t kShorts = 1202;
const int32_t kPlant = 9002;
const int32_t kCardIndex = 5001;
const int32_t kTimedSpecial = 3002;
const int32_t kCountSpecial = 3001;

// A box as the stage host records it; a text the table lacks shows empty.
std::wstring Box(int mode, const char* key)
{
    // Appending a null wide string is undefined, hence the replacement by an empty one. Mode 1
    // with a key the table lacks gives "1:".
    const wchar_t* text = g_clientContext.GetText(key);
    return std::to_wstring(mode) + L":" + (text != nullptr ? text : L"");
}
}

TEST_F(InventoryTest, FilesPagesOfSixteenPerCategoryAndKind)
{
    struct Case
    {
        int cards;
        int pages;
    };
    // The counts fall from case to case without a reset, which works because a full list replaces
    // the earlier one: were the 16 cards merged into the 17, the second case would still give two
    // pages. An empty category still counts as one page.
    for (const Case& c : { Case{ 17, 2 }, Case{ 16, 1 }, Case{ 0, 1 } })
    {
        std::vector<Owned> cards;
        for (int i = 0; i < c.cards; ++i)
            cards.push_back({ 100 + i, kCard, kCardIndex, kCount, 1, 0 });
        DeliverToInventory(ItemList(GameProtocol::kInventoryList, cards));
        EXPECT_EQ(c.pages, CInventory::GetInstance()->GetPageCount(kCard, 0)) << c.cards << " cards";
    }

    // The two plants share an item index but have their own uids, so they stay separate entries.
    // Pages list uids, not item indices.
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kParts, kShorts, kTime, 1, 50 },
                                                                { 2, kMaterial, kPlant, kCount, 3, 0 },
                                                                { 3, kMaterial, kPlant, kCount, 4, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    std::vector<int32_t> page;
    EXPECT_EQ(1, inventory->GetPageCount(kParts, 3));
    EXPECT_EQ(std::vector<int32_t>{ 1 }, inventory->GetPageList(kParts, 3));
    EXPECT_EQ(2, inventory->CopyPage(&page, kMaterial, 1, 0, 16));
    EXPECT_EQ((std::vector<int32_t>{ 2, 3 }), page);
    // The vector still holds 2 and 3 from the call before; a request past the end has to empty it
    // as well as return 0.
    EXPECT_EQ(0, inventory->CopyPage(&page, kMaterial, 1, 2, 16));
    EXPECT_TRUE(page.empty());
    EXPECT_TRUE(inventory->GetPageList(kMaterial, 99).empty());
    EXPECT_TRUE(inventory->GetPageList(kPetChar, 0).empty());
}

// Only uid 4 is kept. Uids 1 and 2 fall out by category, uid 3 because the item tables have no
// index 99999; one skipped record does not stop the reading of those after it.
TEST_F(InventoryTest, IgnoresPetsHousesAndUnknownItems)
{
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kPetChar, 7001, kCount, 1, 0 },
                                                                { 2, kHouse, 12001, 0, 1, 0 },
                                                                { 3, kCard, 99999, kCount, 1, 0 },
                                                                { 4, kCard, kCardIndex, kCount, 1, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    EXPECT_EQ(nullptr, inventory->FindByUid(1));
    EXPECT_EQ(nullptr, inventory->FindByUid(2));
    EXPECT_EQ(nullptr, inventory->FindByUid(3));
    ASSERT_NE(nullptr, inventory->FindByUid(4));
    EXPECT_EQ(1, inventory->GetItemCount());
}

// A list is taken whole or not at all: when the last record is incomplete, the complete ones
// before it are not stored and the earlier inventory stays.
TEST_F(InventoryTest, RefusesAListWhoseRecordsRunPastTheBody)
{
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 4, kCard, kCardIndex, kCount, 1, 0 } }));
    CSendPacket full = ItemList(GameProtocol::kInventoryList,
                                { { 5, kCard, kCardIndex, kCount, 1, 0 }, { 6, kCard, kCardIndex, kCount, 1, 0 } });
    CInventory* inventory = CInventory::GetInstance();
    // The count takes 2 bytes and a record 22, so two records need 46. The cut leaves 45, one byte
    // too few for uid 6. HandlePacket still answers true, so its result does not tell whether the
    // list was taken.
    EXPECT_TRUE(inventory->HandlePacket(ReceivedCut(full, 2 + 22 + 21).get()));
    EXPECT_NE(nullptr, inventory->FindByUid(4));
    EXPECT_EQ(nullptr, inventory->FindByUid(5));

    // Called directly, the reader does report the short body by returning false, and the stored
    // item count does not move.
    EXPECT_FALSE(inventory->ReadItemList(ReceivedCut(full, 2 + 22 + 21).get(), nullptr, nullptr));
    EXPECT_EQ(1, inventory->GetItemCount());
}

TEST_F(InventoryTest, KeepsOneTimedEntryPerItemSortedByExpiry)
{
    CInventory* inventory = CInventory::GetInstance();
    inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 500, 0);
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 300, 0);
    // The last two arguments order like the low and high halves of one 64-bit expiry: uid 3 has
    // the smallest low value, 100, but its high value is 1, so it sorts behind 500 and 900.
    inventory->AddOrUpdate(3, kSpecial, kTimedSpecial, kTime, 1, 100, 1);
    // A known uid is updated, not added again. Its timed entry has to move as well: at 300 uid 2
    // stood before uid 1 (500), at 900 it stands after it.
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 900, 0);

    const std::vector<CInventory::TimedEntry>& timed = inventory->GetTimedItems();
    ASSERT_EQ(3u, timed.size());
    EXPECT_EQ(1, timed[0].m_uid);
    EXPECT_EQ(2, timed[1].m_uid);
    EXPECT_EQ(900u, timed[1].m_expiry);
    EXPECT_EQ(3, timed[2].m_uid);
    EXPECT_EQ(3, inventory->GetItemCount());
}

// Update adds up frame times and looks at the timed list only once the sum is above 10 seconds. It
// then takes 10 off and keeps the rest, so small overruns are not lost. Each step handles a single
// entry, the one that expires first.
TEST_F(InventoryTest, ReportsOneExpiredItemPerTenSecondStep)
{
    s_sessionMode = 0;
    CInventory* inventory = CInventory::GetInstance();
    inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 200, 0);
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 100, 0);
    // The clock is past both expiries, so only the one-per-step rule holds the second report back.
    s_serverClock = 1000;

    // 4 + 6 gives exactly 10, which is not above the limit. Another 0.02 makes 10.02: one report
    // goes out and 0.02 remains. Adding 9.99 makes 10.01, which brings the second report and
    // leaves 0.01.
    inventory->Update(4.0f);
    inventory->Update(6.0f);
    EXPECT_TRUE(s_sent.empty()) << "exactly 10 s does not run the test";
    inventory->Update(0.02f);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_NEAR(0.02f, inventory->GetFrameTime(), 1e-4f);

    inventory->Update(9.99f);
    ASSERT_EQ(2u, s_sent.size());
    EXPECT_NEAR(0.01f, inventory->GetFrameTime(), 1e-3f);
    EXPECT_EQ((std::vector<int16_t>{ GameProtocol::kItemExpired, GameProtocol::kItemExpired }), SentCommands());
    // The body is the uid as four bytes, lowest first. Uid 2 goes first because it expires at 100,
    // before uid 1 at 200, although it was added later.
    EXPECT_EQ((std::vector<uint8_t>{ 2, 0, 0, 0 }), s_sent[0].body);
    EXPECT_EQ((std::vector<uint8_t>{ 1, 0, 0, 0 }), s_sent[1].body);
    EXPECT_TRUE(inventory->GetTimedItems().empty());
    EXPECT_EQ(2, inventory->GetItemCount()) << "the server removes expired items";
}

// The timed entry goes at the step that finds it expired, even if no report could be sent.
// Otherwise an unsendable report would stay at the front and hold up every later one. The item
// itself stays in the inventory in all cases.
TEST_F(InventoryTest, DropsAnExpiredItemsEntryWhetherOrNotItsReportWentOut)
{
    struct Case
    {
        const char* why;
        int32_t sessionMode;
        bool sendWorks;
        size_t sent;
    };
    // Session modes 0 and 2 have a TCP side and send the report; mode 1 has none, so nothing goes
    // out even though sending would work.
    const Case cases[] = {
        { "sent over TCP", 0, true, 1 },
        { "sent over both", 2, true, 1 },
        { "the connector refused it", 2, false, 0 },
        { "a UDP-only session sends nothing", 1, true, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        CInventory* inventory = CInventory::GetInstance();
        inventory->ResetForTests();
        s_sent.clear();
        s_sessionMode = c.sessionMode;
        s_sendWorks = c.sendWorks;
        inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 100, 0);
        inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 200, 0);
        s_serverClock = 1000;
        // 10.5 seconds is enough for one step only, so uid 1 is handled and uid 2 has to be left,
        // though it has expired too.
        inventory->Update(10.5f);
        EXPECT_EQ(c.sent, s_sent.size());
        ASSERT_EQ(1u, inventory->GetTimedItems().size());
        EXPECT_EQ(2, inventory->GetTimedItems()[0].m_uid) << "the next step reports the next item";
        EXPECT_EQ(2, inventory->GetItemCount()) << "the server removes expired items";
    }
}

// Removing an item by uid also has to empty the slot that names it, or the character would go on
// wearing something no longer owned.
TEST_F(InventoryTest, RemovingAnEquippedSpecialItemClearsItsSlotAndNotifies)
{
    CCharInfo* character = LogInCharacter();
    ASSERT_NE(nullptr, character);
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 40, kSpecial, kCountSpecial, kCount, 1, 0 } }));
    CSendPacket slots(GameProtocol::kSpecialSlots);
    // The body is one uid per special slot, in slot order: 0 leaves slot 0 empty and 40 goes into
    // slot 1. Taking the answer also marks the item as equipped.
    slots.AddInt(0);
    slots.AddInt(40);
    DeliverToInventory(slots);
    EXPECT_EQ(40, character->m_specialSlots[1]);
    EXPECT_TRUE(CInventory::GetInstance()->FindByUid(40)->m_equipped);
    // The list and the slot answer may have left notices of their own; clearing them makes the two
    // counted below those of the removal.
    stageHost.notices.clear();

    CSendPacket removed(GameProtocol::kItemRemoved);
    removed.AddInt(40);
    EXPECT_TRUE(CInventory::GetInstance()->HandlePacket(Received(removed).get()));

    EXPECT_EQ(0, character->m_specialSlots[1]);
    EXPECT_EQ(nullptr, CInventory::GetInstance()->FindByUid(40));
    ASSERT_EQ(2u, stageHost.notices.size());
    // The order matters: code 49 comes first and carries the category of the removed item, then
    // code 37 follows.
    EXPECT_EQ(49, stageHost.notices[0].code);
    EXPECT_EQ(kSpecial, stageHost.notices[0].value);
    EXPECT_EQ(37, stageHost.notices[1].code);
    EXPECT_TRUE(CInventory::GetInstance()->GetPageList(kSpecial, 0).empty());
}

// The match's local player as the inventory tells it: the part items of each look given.
class RecordingLocalLook : public ILocalPlayerLook
{
public:
    void ApplyLook(const CCharInfo& character) override
    {
        // The twelve part slots are copied at the moment of the call, because the character behind
        // the reference can change afterwards. One entry per call also shows how often a look was
        // handed over.
        looks.push_back(std::vector<int32_t>(character.m_partItems, character.m_partItems + 12));
    }

    std::vector<std::vector<int32_t>> looks;
};

// Installs a look receiver for one scope. SetLocalPlayerLook returns the receiver it replaces, and
// the destructor puts that one back, so the singleton is not left with a pointer to a dead local.
struct ScopedLocalLook
{
    explicit ScopedLocalLook(ILocalPlayerLook* look) : previous(CInventory::GetInstance()->SetLocalPlayerLook(look)) {}
    ~ScopedLocalLook() { CInventory::GetInstance()->SetLocalPlayerLook(previous); }
    ILocalPlayerLook* previous;
};

// Owned: parts 1101 (uid 1) and the shorts (uid 2, worn in slot 3 when the list came), cards 5001
// (uid 3) and 5002 (uid 4, worn in card slot 1 when the list came). The wear and card answers
// each leave one slot that only MarkEquipped would mark: whether it is marked tells whether it ran.
class EquipmentAnswerTest : public InventoryTest
{
protected:
    // Logs in the character and gives it the four items, which leaves uids 2 and 4 marked. The
    // slots are filled before the list is delivered because the list does the marking from them.
    // Notices are cleared last, so a test sees only those of its own answer. Returns null when the
    // login gave no character.
    CCharInfo* WearOwnedItems()
    {
        CCharInfo* character = LogInCharacter();
        if (character == nullptr)
            return nullptr;
        character->m_partItems[3] = kShorts;
        character->m_cardItems[1] = 5002;
        DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kParts, 1101, kTime, 1, 0 },
                                                                    { 2, kParts, kShorts, kTime, 1, 0 },
                                                                    { 3, kCard, kCardIndex, kCount, 1, 0 },
                                                                    { 4, kCard, 5002, kCount, 1, 0 } }));
        stageHost.notices.clear();
        return character;
    }

    // Gathers the marked uids in ascending order, so the result compares directly with the
    // expected lists. An item that is not owned counts as unmarked.
    static std::vector<int32_t> MarkedUids()
    {
        std::vector<int32_t> marked;
        for (int32_t uid : { 1, 2, 3, 4 })
        {
            const COwnedItem* item = CInventory::GetInstance()->FindByUid(uid);
            if (item != nullptr && item->m_equipped)
                marked.push_back(uid);
        }
        return marked;
    }
};

// Parts are written to the character and marked one by one as they are read. In the second case
// 1101 is stored and uid 1 marked, then 1999 is stored but not owned, so reading ends: slot 3
// keeps the shorts, and neither MarkEquipped nor the look handover follows. A refusal or a body
// with too few parts changes no slot and no mark.
TEST_F(EquipmentAnswerTest, WearAnswerTakesTheNewLookAndRedoesTheMarksOnlyWhenEveryPartIsOwned)
{
    struct Case
    {
        const char* why;
        int16_t result;
        std::vector<int32_t> parts; // as sent; fewer than 12 cuts the body short
        std::vector<int32_t> partsAfter;
        std::vector<int32_t> marked;
        bool lookGiven;
        bool failedBox;
    };
    const Case cases[] = {
        { "every part owned",
          0,
          { 1101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          { 1101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          { 1, 3, 4 },
          true,
          false },
        { "an unowned part ends the reading: the later slots and the old marks stay",
          0,
          { 1101, 1999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          { 1101, 1999, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 },
          { 1, 2, 4 },
          false,
          false },
        { "refused", 3, {}, { 0, 0, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 }, { 2, 4 }, false, true },
        { "cut short", 0, { 1101 }, { 0, 0, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 }, { 2, 4 }, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        RecordingLocalLook look;
        // Declared after the recorder, so it is destroyed first and the inventory lets go of the
        // pointer while the recorder still exists.
        ScopedLocalLook handed(&look);
        stageHost.boxes.clear();
        CInventory::GetInstance()->ResetForTests();
        CCharInfo* character = WearOwnedItems();
        ASSERT_NE(nullptr, character);
        // Set after the list was delivered, so uid 3 is owned and worn but not yet marked. It
        // appears among the marks only if the answer runs MarkEquipped, as in the first case: 1,
        // 3, 4.
        character->m_cardItems[0] = kCardIndex;

        CSendPacket wear(GameProtocol::kWearReply);
        // The result code comes first; 0 means accepted, and the refused case sends the code 3
        // with no parts behind it.
        wear.AddShort(c.result);
        for (int32_t part : c.parts)
            wear.AddInt(part);
        DeliverToInventory(wear);

        EXPECT_EQ(c.partsAfter, std::vector<int32_t>(character->m_partItems, character->m_partItems + 12));
        EXPECT_EQ(c.marked, MarkedUids());
        EXPECT_EQ(c.lookGiven ? std::vector<std::vector<int32_t>>{ c.partsAfter } : std::vector<std::vector<int32_t>>{},
                  look.looks);
        EXPECT_EQ(c.failedBox ? std::vector<std::wstring>{ Box(1, "MSG_FAILED_WEAR_CLOTH") }
                              : std::vector<std::wstring>{},
                  stageHost.boxes);
        // Notice 37 goes out exactly once whatever became of the answer, including the refused and
        // the short one.
        EXPECT_EQ(std::vector<int>{ 37 }, NoticeCodes());
    }
}

// The card answer follows the same rules as the wear answer but has no result code: its body is
// just the two cards. Here 5999 is written to slot 0 before it turns out not to be owned, so slot
// 1 keeps 5002 and the marks stay at 2 and 4.
TEST_F(EquipmentAnswerTest, CardAnswerRedoesTheMarksOnlyWhenEveryCardIsOwned)
{
    struct Case
    {
        const char* why;
        std::vector<int32_t> cards; // as sent; fewer than 2 cuts the body short
        std::vector<int32_t> cardsAfter;
        std::vector<int32_t> marked;
    };
    const Case cases[] = {
        { "every card owned", { kCardIndex, 0 }, { kCardIndex, 0 }, { 1, 2, 3 } },
        { "an unowned card ends the reading: the later slot and the old marks stay",
          { 5999, kCardIndex },
          { 5999, 5002 },
          { 2, 4 } },
        { "cut short", { kCardIndex }, { 0, 5002 }, { 2, 4 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        CInventory::GetInstance()->ResetForTests();
        CCharInfo* character = WearOwnedItems();
        ASSERT_NE(nullptr, character);
        // The tell-tale for this answer: part 1101 is put on after the list, so uid 1 gets its
        // mark only if MarkEquipped runs.
        character->m_partItems[0] = 1101;

        CSendPacket cards(GameProtocol::kCardSlots);
        for (int32_t card : c.cards)
            cards.AddInt(card);
        DeliverToInventory(cards);

        EXPECT_EQ(c.cardsAfter, std::vector<int32_t>(character->m_cardItems, character->m_cardItems + 2));
        EXPECT_EQ(c.marked, MarkedUids());
        EXPECT_EQ(std::vector<int>{ 37 }, NoticeCodes());
    }
}

// The order is parts, cards, pet items, special, quick, tools. A slot with 0 is empty and skipped;
// the first filled slot whose item is not owned ends the run with false, and marks made up to then
// stay.
TEST_F(InventoryTest, MarkEquippedClearsEveryMarkThenMarksInOrderUntilTheFirstUnownedSlot)
{
    // Owned: part 1101 (uid 1), the shorts (2), card 5001 (3), a pet item (4), a special item
    // (5), a quick item (6) and a tool (7); 99 and the item indices 1999 and 5999 are not owned.
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kParts, 1101, kCount, 1, 0 },
                                                                { 2, kParts, kShorts, kCount, 1, 0 },
                                                                { 3, kCard, kCardIndex, kCount, 1, 0 },
                                                                { 4, kPetItem, 10001, kCount, 1, 0 },
                                                                { 5, kSpecial, kCountSpecial, kCount, 1, 0 },
                                                                { 6, kQuick, 4001, kCount, 1, 0 },
                                                                { 7, kTool, 6001, kCount, 1, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    ASSERT_EQ(7, inventory->GetItemCount());
    struct Slots
    {
        // The digit in each name is the index in that slot array. Parts and cards take item
        // indices, the rest take uids.
        int32_t part0, part3, card0, petItem0, petItem1, special1, quick2, tool0, tool4;
    };
    struct Case
    {
        const char* why;
        bool character;
        Slots slots;
        bool result;
        std::vector<int32_t> marked;
    };
    // Pet item 0 and tool 0 are empty here, which shows that an empty slot does not stop the run:
    // uids 4 and 7 behind them are still marked.
    const Slots all = { 1101, kShorts, kCardIndex, 0, 4, 5, 6, 0, 7 };
    const Case cases[] = {
        { "no character: only cleared", false, all, true, {} },
        { "every slot owned", true, all, true, { 1, 2, 3, 4, 5, 6, 7 } },
        { "an unowned part stops before the later part",
          true,
          { 1999, kShorts, kCardIndex, 0, 4, 5, 6, 0, 7 },
          false,
          {} },
        { "an unowned card stops before the uid slots",
          true,
          { 1101, kShorts, 5999, 0, 4, 5, 6, 0, 7 },
          false,
          { 1, 2 } },
        { "an unowned pet item stops before the later pet item",
          true,
          { 1101, kShorts, kCardIndex, 99, 4, 5, 6, 0, 7 },
          false,
          { 1, 2, 3 } },
        { "an unowned special item stops before the quick and tool slots",
          true,
          { 1101, kShorts, kCardIndex, 0, 4, 99, 6, 0, 7 },
          false,
          { 1, 2, 3, 4 } },
        { "an unowned quick item stops before the tools",
          true,
          { 1101, kShorts, kCardIndex, 0, 4, 5, 99, 0, 7 },
          false,
          { 1, 2, 3, 4, 5 } },
        { "an unowned tool stops before the later tool",
          true,
          { 1101, kShorts, kCardIndex, 0, 4, 5, 6, 99, 7 },
          false,
          { 1, 2, 3, 4, 5, 6 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // All seven start out marked, so a mark missing afterwards proves that the call cleared
        // it. This also makes the cases independent of each other.
        for (int32_t uid = 1; uid <= 7; ++uid)
            inventory->SetEquipped(uid, true);
        CCharInfo character;
        character.m_partItems[0] = c.slots.part0;
        character.m_partItems[3] = c.slots.part3;
        character.m_cardItems[0] = c.slots.card0;
        character.m_petItemSlots[0] = c.slots.petItem0;
        character.m_petItemSlots[1] = c.slots.petItem1;
        character.m_specialSlots[1] = c.slots.special1;
        character.m_quickSlots[2] = c.slots.quick2;
        character.m_toolSlots[0] = c.slots.tool0;
        character.m_toolSlots[4] = c.slots.tool4;
        // Without a character the marks are still cleared, and the result is true because no
        // unowned slot was met.
        EXPECT_EQ(c.result, inventory->MarkEquipped(c.character ? &character : nullptr));
        std::vector<int32_t> marked;
        for (int32_t uid = 1; uid <= 7; ++uid)
        {
            if (inventory->FindByUid(uid)->m_equipped)
                marked.push_back(uid);
        }
        EXPECT_EQ(c.marked, marked);
    }
}

// A full list marks what the current character wears as part of its delivery; no separate call is
// needed. Later count and removal packets then work on single uids.
TEST_F(InventoryTest, FullListMarksTheCurrentCharactersEquipment)
{
    CCharInfo* character = LogInCharacter();
    ASSERT_NE(nullptr, character);
    character->m_partItems[0] = 1101;
    character->m_quickSlots[0] = 0;
    DeliverToInventory(ItemList(GameProtocol::kInventoryList,
                                { { 1, kParts, 1101, kTime, 1, 0 }, { 2, kParts, kShorts, kTime, 1, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    EXPECT_TRUE(inventory->FindByUid(1)->m_equipped);
    EXPECT_FALSE(inventory->FindByUid(2)->m_equipped);
    EXPECT_TRUE(inventory->OwnsEquippedPart(character));

    CSendPacket count(GameProtocol::kItemCount);
    // The body is the uid, then the new count. The count replaces the old one: 1 becomes 9, not
    // 10.
    count.AddInt(2);
    count.AddInt(9);
    DeliverToInventory(count);
    EXPECT_EQ(9, inventory->FindByUid(2)->m_count);

    CSendPacket removeList(GameProtocol::kItemsRemoved);
    // The body is a 16-bit number of uids, then the uids. Part slots hold item indices, so
    // emptying the slot means going from uid 1 to its index 1101.
    removeList.AddShort(1);
    removeList.AddInt(1);
    DeliverToInventory(removeList);
    EXPECT_EQ(0, character->m_partItems[0]) << "the worn part's slot is emptied";
    EXPECT_EQ(nullptr, inventory->FindByUid(1));
}

// An item with use type 0 blocks buying once it is owned, while an owned timed item may be bought
// again. Owning and being able to buy are separate answers: for 1101 both are true.
TEST_F(InventoryTest, CanBuyAgainOnlyWhatIsUsedUp)
{
    DeliverToInventory(
        ItemList(GameProtocol::kInventoryList, { { 1, kParts, 1103, 0, 1, 0 }, { 2, kParts, 1101, kTime, 1, 0 } }));
    struct Case
    {
        int32_t itemIndex;
        bool canBuy;
    };
    // 1103 is "N/A", 1101 "Time", 1102 not owned.
    for (const Case& c : { Case{ 1103, false }, Case{ 1101, true }, Case{ 1102, true } })
    {
        Product product;
        product.m_category = kParts;
        // 1502 is not owned, so the answers depend on the second item; a check that looked only at
        // the first would give the same result in all three cases.
        product.m_items = { 1502, c.itemIndex };
        EXPECT_EQ(c.canBuy, CInventory::GetInstance()->CanBuyProduct(&product)) << c.itemIndex;
        EXPECT_EQ(c.itemIndex != 1102, CInventory::GetInstance()->OwnsProductItem(&product)) << c.itemIndex;
    }
}

// The pet is checked before the slot: both cases without a pet have 40 in the slot and still get
// the pet message. No item list is delivered, so a nonzero uid in the slot is enough for the
// question. The question box has mode 2 and carries code 52 with the slot's uid; plain messages
// have mode 1 and zeros.
TEST_F(InventoryTest, AskFeedPetAsksOnlyWhenThePetsSlotHoldsAnItem)
{
    struct Case
    {
        const char* why;
        bool character;
        bool accountPets;
        bool petTaken;
        int32_t slotUid; // put in the asked kind's pet-item slot
        int kind;
        const char* text; // null: no box
        int mode;
        int notifyCode;
        int32_t notifyValue;
    };
    const Case cases[] = {
        { "no current character", false, true, true, 40, 0, nullptr, 0, 0, 0 },
        { "energy item in its slot", true, true, true, 40, 0, "MSG_ASK_FEED_PET_ENERGY_ITEM", 2, 52, 40 },
        { "food item in its slot", true, true, true, 41, 1, "MSG_ASK_FEED_PET_STOMACH_ITEM", 2, 52, 41 },
        { "empty energy slot", true, true, true, 0, 0, "MSG_NOT_EQUIP_PET_ENERGY_ITEM", 1, 0, 0 },
        { "empty food slot", true, true, true, 0, 1, "MSG_NOT_EQUIP_PET_STOMACH_ITEM", 1, 0, 0 },
        { "no pet taken along, the account has pets", true, true, false, 40, 0, "MSG_NO_PET_PICKUP", 1, 0, 0 },
        { "no pet at all", true, false, false, 40, 1, "MSG_NO_PET", 1, 0, 0 },
        { "another kind", true, true, true, 40, 2, nullptr, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Forgets the character and pets of the case before, which would otherwise still be there
        // for the cases that expect none.
        g_userInfo.ResetForTests();
        stageHost.boxes.clear();
        stageHost.boxCodes.clear();
        stageHost.boxValues.clear();
        if (c.character)
        {
            CCharInfo* character = LogInCharacter();
            ASSERT_NE(nullptr, character);
            if (c.accountPets)
                Deliver(PetList({ Pet(3) }));
            // Key 3 names the pet delivered above; 255 stands for no pet taken along.
            character->m_petKey = c.petTaken ? 3 : 255;
            // Kinds outside the slot array must not be written; the call below still gets them.
            if (c.kind >= 0 && c.kind < CCharInfo::PetItemSlotCount)
                character->m_petItemSlots[c.kind] = c.slotUid;
        }
        CInventory::GetInstance()->AskFeedPet(c.kind);
        if (c.text == nullptr)
        {
            EXPECT_TRUE(stageHost.boxes.empty());
            continue;
        }
        EXPECT_EQ(std::vector<std::wstring>{ Box(c.mode, c.text) }, stageHost.boxes);
        EXPECT_EQ(std::vector<int>{ c.notifyCode }, stageHost.boxCodes);
        EXPECT_EQ(std::vector<int>{ c.notifyValue }, stageHost.boxValues);
    }
}
