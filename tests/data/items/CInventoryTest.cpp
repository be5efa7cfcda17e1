#include "tests/data/items/InventoryFixture.h"

#include "client/data/items/CInventory.h"
#include "client/data/items/ILocalPlayerLook.h"
#include "client/data/items/Product.h"
#include "client/net/GameProtocol.h"

namespace
{
const uint8_t kParts = 1;
const uint8_t kSpecial = 2;
const uint8_t kCard = 4;
const uint8_t kPetChar = 6;
const uint8_t kMaterial = 8;
const uint8_t kHouse = 11;
const uint8_t kCount = 2;
const uint8_t kTime = 1;

// 1202 is a pair of shorts (slot group 3, lower); 9002 a plant (material kind 1).
const int32_t kShorts = 1202;
const int32_t kPlant = 9002;
const int32_t kCardIndex = 5001;
const int32_t kTimedSpecial = 3002;
const int32_t kCountSpecial = 3001;
}

TEST_F(InventoryTest, FilesPagesOfSixteenPerCategoryAndKind)
{
    struct Case
    {
        int cards;
        int pages;
    };
    for (const Case& c : { Case{ 17, 2 }, Case{ 16, 1 }, Case{ 0, 1 } })
    {
        std::vector<Owned> cards;
        for (int i = 0; i < c.cards; ++i)
            cards.push_back({ 100 + i, kCard, kCardIndex, kCount, 1, 0 });
        DeliverToInventory(ItemList(GameProtocol::kInventoryList, cards));
        EXPECT_EQ(c.pages, CInventory::GetInstance()->GetPageCount(kCard, 0)) << c.cards << " cards";
    }

    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kParts, kShorts, kTime, 1, 50 },
                                                                { 2, kMaterial, kPlant, kCount, 3, 0 },
                                                                { 3, kMaterial, kPlant, kCount, 4, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    std::vector<int32_t> page;
    EXPECT_EQ(1, inventory->GetPageCount(kParts, 3));
    EXPECT_EQ(std::vector<int32_t>{ 1 }, inventory->GetPageList(kParts, 3));
    EXPECT_EQ(2, inventory->CopyPage(&page, kMaterial, 1, 0, 16));
    EXPECT_EQ((std::vector<int32_t>{ 2, 3 }), page);
    EXPECT_EQ(0, inventory->CopyPage(&page, kMaterial, 1, 2, 16));
    EXPECT_TRUE(page.empty());
    EXPECT_TRUE(inventory->GetPageList(kMaterial, 99).empty());
    EXPECT_TRUE(inventory->GetPageList(kPetChar, 0).empty());
}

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

TEST_F(InventoryTest, RefusesAListWhoseRecordsRunPastTheBody)
{
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 4, kCard, kCardIndex, kCount, 1, 0 } }));
    CSendPacket full = ItemList(GameProtocol::kInventoryList,
                                { { 5, kCard, kCardIndex, kCount, 1, 0 }, { 6, kCard, kCardIndex, kCount, 1, 0 } });
    CInventory* inventory = CInventory::GetInstance();
    EXPECT_TRUE(inventory->HandlePacket(ReceivedCut(full, 2 + 22 + 21).get()));
    EXPECT_NE(nullptr, inventory->FindByUid(4));
    EXPECT_EQ(nullptr, inventory->FindByUid(5));

    EXPECT_FALSE(inventory->ReadItemList(ReceivedCut(full, 2 + 22 + 21).get(), nullptr, nullptr));
    EXPECT_EQ(1, inventory->GetItemCount());
}

TEST_F(InventoryTest, KeepsOneTimedEntryPerItemSortedByExpiry)
{
    CInventory* inventory = CInventory::GetInstance();
    inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 500, 0);
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 300, 0);
    inventory->AddOrUpdate(3, kSpecial, kTimedSpecial, kTime, 1, 100, 1);
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 900, 0);

    const std::vector<CInventory::TimedEntry>& timed = inventory->GetTimedItems();
    ASSERT_EQ(3u, timed.size());
    EXPECT_EQ(1, timed[0].m_uid);
    EXPECT_EQ(2, timed[1].m_uid);
    EXPECT_EQ(900u, timed[1].m_expiry);
    EXPECT_EQ(3, timed[2].m_uid);
    EXPECT_EQ(3, inventory->GetItemCount());
}

TEST_F(InventoryTest, ReportsOneExpiredItemPerTenSecondStep)
{
    s_sessionMode = 0;
    CInventory* inventory = CInventory::GetInstance();
    inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 200, 0);
    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 100, 0);
    s_serverClock = 1000;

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
    EXPECT_EQ((std::vector<uint8_t>{ 2, 0, 0, 0 }), s_sent[0].body);
    EXPECT_EQ((std::vector<uint8_t>{ 1, 0, 0, 0 }), s_sent[1].body);
    EXPECT_TRUE(inventory->GetTimedItems().empty());
    EXPECT_EQ(2, inventory->GetItemCount()) << "the server removes expired items";
}

TEST_F(InventoryTest, KeepsAnExpiredItemWhoseReportCouldNotGoOut)
{
    s_sessionMode = 2;
    CInventory* inventory = CInventory::GetInstance();
    inventory->AddOrUpdate(1, kSpecial, kTimedSpecial, kTime, 1, 100, 0);
    s_serverClock = 1000;
    s_sendWorks = false;
    inventory->Update(10.5f);
    EXPECT_EQ(1u, inventory->GetTimedItems().size());

    s_sendWorks = true;
    inventory->Update(10.0f);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_TRUE(inventory->GetTimedItems().empty());

    inventory->AddOrUpdate(2, kSpecial, kTimedSpecial, kTime, 1, 100, 0);
    s_sessionMode = 1;
    inventory->Update(10.5f);
    EXPECT_EQ(1u, s_sent.size()) << "a UDP-only session sends nothing";
}

TEST_F(InventoryTest, RemovingAnEquippedSpecialItemClearsItsSlotAndNotifies)
{
    CCharInfo* character = LogInCharacter();
    ASSERT_NE(nullptr, character);
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 40, kSpecial, kCountSpecial, kCount, 1, 0 } }));
    CSendPacket slots(GameProtocol::kSpecialSlots);
    slots.AddInt(0);
    slots.AddInt(40);
    DeliverToInventory(slots);
    EXPECT_EQ(40, character->m_specialSlots[1]);
    EXPECT_TRUE(CInventory::GetInstance()->FindByUid(40)->m_equipped);
    stageHost.notices.clear();

    CSendPacket removed(GameProtocol::kItemRemoved);
    removed.AddInt(40);
    EXPECT_TRUE(CInventory::GetInstance()->HandlePacket(Received(removed).get()));

    EXPECT_EQ(0, character->m_specialSlots[1]);
    EXPECT_EQ(nullptr, CInventory::GetInstance()->FindByUid(40));
    ASSERT_EQ(2u, stageHost.notices.size());
    EXPECT_EQ(49, stageHost.notices[0].code);
    EXPECT_EQ(kSpecial, stageHost.notices[0].value);
    EXPECT_EQ(37, stageHost.notices[1].code);
    EXPECT_TRUE(CInventory::GetInstance()->GetPageList(kSpecial, 0).empty());
}

TEST_F(InventoryTest, WearAnswerAppliesEveryConfirmedSlotAndMarksTheOwnedParts)
{
    CCharInfo* character = LogInCharacter();
    ASSERT_NE(nullptr, character);
    DeliverToInventory(ItemList(GameProtocol::kInventoryList, { { 1, kParts, 1101, kTime, 1, 0 },
                                                                { 2, kParts, kShorts, kTime, 1, 0 },
                                                                { 3, kCard, kCardIndex, kCount, 1, 0 } }));
    character->m_cardItems[0] = kCardIndex;
    stageHost.notices.clear();

    CSendPacket wear(GameProtocol::kWearReply);
    wear.AddShort(0);
    const int32_t parts[12] = { 1101, 1999, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int32_t part : parts)
        wear.AddInt(part);
    DeliverToInventory(wear);

    EXPECT_EQ(kShorts, character->m_partItems[3]) << "a slot after the unowned part is applied";
    CInventory* inventory = CInventory::GetInstance();
    EXPECT_TRUE(inventory->FindByUid(1)->m_equipped);
    EXPECT_TRUE(inventory->FindByUid(2)->m_equipped) << "an unowned part does not stop the marks after it";
    EXPECT_TRUE(inventory->FindByUid(3)->m_equipped);
    EXPECT_FALSE(inventory->MarkEquipped(character));
    EXPECT_EQ(std::vector<int>{ 37 }, NoticeCodes());

    CSendPacket refused(GameProtocol::kWearReply);
    refused.AddShort(3);
    DeliverToInventory(refused);
    ASSERT_EQ(1u, stageHost.boxes.size());
    EXPECT_EQ(L'1', stageHost.boxes[0][0]);
}

// The match's local player as the inventory tells it: the part items of each look given.
class RecordingLocalLook : public ILocalPlayerLook
{
public:
    void ApplyLook(const CCharInfo& character) override
    {
        looks.push_back(std::vector<int32_t>(character.m_partItems, character.m_partItems + 12));
    }

    std::vector<std::vector<int32_t>> looks;
};

struct ScopedLocalLook
{
    explicit ScopedLocalLook(ILocalPlayerLook* look) : previous(CInventory::GetInstance()->SetLocalPlayerLook(look)) {}
    ~ScopedLocalLook() { CInventory::GetInstance()->SetLocalPlayerLook(previous); }
    ILocalPlayerLook* previous;
};

// A confirmed wear gives the local player the new look; a refused or cut-short one gives none.
TEST_F(InventoryTest, WearAnswerGivesTheMatchsLocalPlayerItsNewLook)
{
    RecordingLocalLook look;
    ScopedLocalLook handed(&look);
    ASSERT_NE(nullptr, LogInCharacter());
    CSendPacket wear(GameProtocol::kWearReply);
    wear.AddShort(0);
    for (int32_t part : { 1101, 0, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 })
        wear.AddInt(part);
    DeliverToInventory(wear);
    ASSERT_EQ(1u, look.looks.size());
    EXPECT_EQ((std::vector<int32_t>{ 1101, 0, 0, kShorts, 0, 0, 0, 0, 0, 0, 0, 0 }), look.looks[0]);

    CSendPacket refused(GameProtocol::kWearReply);
    refused.AddShort(3);
    DeliverToInventory(refused);
    CSendPacket cut(GameProtocol::kWearReply);
    cut.AddShort(0);
    cut.AddInt(1101);
    DeliverToInventory(cut);
    EXPECT_EQ(1u, look.looks.size());
}

TEST_F(InventoryTest, WearAnswerTakesOffAPartAfterAnUnownedOne)
{
    RecordingLocalLook look;
    ScopedLocalLook handed(&look);
    CCharInfo* character = LogInCharacter();
    ASSERT_NE(nullptr, character);
    character->m_partItems[3] = kShorts;
    DeliverToInventory(ItemList(GameProtocol::kInventoryList,
                                { { 1, kParts, 1101, kTime, 1, 0 }, { 2, kParts, kShorts, kTime, 1, 0 } }));
    CInventory* inventory = CInventory::GetInstance();
    ASSERT_TRUE(inventory->FindByUid(2)->m_equipped);

    CSendPacket wear(GameProtocol::kWearReply);
    wear.AddShort(0);
    for (int32_t part : { 1101, 1999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })
        wear.AddInt(part);
    DeliverToInventory(wear);

    EXPECT_EQ(0, character->m_partItems[3]) << "the shorts the server took off";
    EXPECT_FALSE(inventory->FindByUid(2)->m_equipped) << "no longer shown as worn";
    EXPECT_TRUE(inventory->FindByUid(1)->m_equipped);
    ASSERT_EQ(1u, look.looks.size());
    EXPECT_EQ((std::vector<int32_t>{ 1101, 1999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), look.looks[0]);
}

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
    count.AddInt(2);
    count.AddInt(9);
    DeliverToInventory(count);
    EXPECT_EQ(9, inventory->FindByUid(2)->m_count);

    CSendPacket removeList(GameProtocol::kItemsRemoved);
    removeList.AddShort(1);
    removeList.AddInt(1);
    DeliverToInventory(removeList);
    EXPECT_EQ(0, character->m_partItems[0]) << "the worn part's slot is emptied";
    EXPECT_EQ(nullptr, inventory->FindByUid(1));
}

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
        product.m_items = { 1502, c.itemIndex };
        EXPECT_EQ(c.canBuy, CInventory::GetInstance()->CanBuyProduct(&product)) << c.itemIndex;
        EXPECT_EQ(c.itemIndex != 1102, CInventory::GetInstance()->OwnsProductItem(&product)) << c.itemIndex;
    }
}
