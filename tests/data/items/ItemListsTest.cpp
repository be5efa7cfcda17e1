/*
 * Loads the sample tree and its changed copies through CreateItemLists and checks the result of
 * the whole run: success or failure, message boxes, trace text and table counts. Two recorders
 * stand around each load, one collecting the boxes and the other logging full-screen switches with
 * the box count at that moment, so their order can be checked. The tables are singletons that
 * outlive one load, so the tests that load in a loop call ClearItemLists before each pass. The box
 * recorder keeps growing through a test, so the fixture loop compares just the boxes its latest
 * load added.
 */
#include "client/data/items/ItemLists.h"

#include "client/config/ClientLinks.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemLotteryList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemToolsList.h"
#include "tests/data/items/ItemDataFixture.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

const wchar_t* const kItemListError = L"The item tables could not be loaded.\nPlease reinstall Korvel.";

// Keeps the text alone, so cases compare box bodies; the caption is checked once, in
// LeavesFullScreenBeforeTheStartUpError.
std::vector<std::wstring> BoxTexts(const MessageBoxRecorder& boxes)
{
    std::vector<std::wstring> texts;
    for (const MessageBoxRecorder::Box& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

// The engine's display switches, each with the number of boxes shown before it.
struct FullScreenLog
{
    // The action captures this, so the log must stay where it was built. It reads recorder at call
    // time, which lets SetUp fill that pointer in after construction.
    FullScreenLog()
    {
        ON_CALL(engine, SetFullScreen(testing::_))
            .WillByDefault(
                [this](bool fullScreen)
                {
                    calls.push_back(fullScreen ? 1 : 0);
                    // -1 marks a switch made while no recorder was set, which a real count of 0
                    // could not be told from otherwise.
                    boxesBefore.push_back(recorder != nullptr ? static_cast<int>(recorder->Boxes().size()) : -1);
                    return 0;
                });
    }

    // NiceMock keeps engine calls without an expectation from being reported as uninteresting.
    testing::NiceMock<MockKepEngine> engine;
    std::vector<int> calls;
    std::vector<int> boxesBefore;
    // Not owned; the box recorder must outlive this log.
    const MessageBoxRecorder* recorder = nullptr;
    // Declared last, so it is built after the engine whose address it takes and destroyed before
    // it.
    ScopedHandDown<IKepEngine, SetDisplayEngine> handed{ &engine };
};

}

class ItemListsTest : public ItemDataTest
{
protected:
    void SetUp() override
    {
        ItemDataTest::SetUp();
        // A switch during the base SetUp would be logged with -1, as the recorder is linked only
        // here.
        m_fullScreen.recorder = &m_boxes;
    }

    EngineMessageBoxRecorder m_boxes;
    // Declared after m_boxes and so destroyed first: its recorder pointer never outlives the
    // recorder.
    FullScreenLog m_fullScreen;
};

// One changed sample each: whether the tables load, the boxes shown (data reports first, then
// the start-up error for icons, meshes and costume parts), and the trace of a rule broken
// without a box.
TEST_F(ItemListsTest, LoadsOrFailsEachFixtureWithItsReport)
{
    struct Case
    {
        const char* fixture;
        bool loads;
        // The exact texts in the order shown; an empty list requires that no box appears.
        std::vector<std::wstring> boxes;
        // Matched as a substring, so a row may quote part of a message; nullptr skips the check.
        const char* trace;
    };
    // The use limits are broken by one step: 366 against 365, 1000 against 999, 1 against 0.
    // UnknownResist is the row with two boxes, because the parser's own report is followed by the
    // start-up error. Rows that load are as important as the others: they pin down which oddities
    // in the data are tolerated, such as missing statistics or a repeated index.
    const Case cases[] = {
        { "MaxUseTime366", false, {}, "MaxUse 366 is outside 1..365 for UseType \"Time\"" },
        { "MaxUseCount1000", false, {}, "MaxUse 1000 is outside 1..999 for UseType \"Count\"" },
        { "MaxUseNone1", false, {}, "MaxUse 1 is outside 0..0 for UseType \"N/A\"" },
        { "UnknownUseType", false, { L"ItemBase (6) : Error unknown UseType. \"Weekly\".\n" }, nullptr },
        { "LowerCaseUseType", true, {}, nullptr },
        { "NoNameEn", false, { L"ItemBase (4) : Failed to find attribute. \"Name_en\".\n" }, nullptr },
        { "UnregisteredIcon", false, {}, "Item_Tools.xml (6) : Item: Icon \"Icon_Etc_25\" is no image" },
        { "PetItemNotCount", false, {}, "Item_PetItem.xml (6) : Item: a pet item must have UseType \"Count\"" },
        { "CapStyle1", false, { kItemListError }, "Item_Parts.xml (5) : Item: Style 1 needs Part \"BODY\"" },
        { "BodyLegStyle0", false, { kItemListError }, "Leg 1 needs Part \"PANTS\" or Style 1" },
        { "SocksFoot1", false, { kItemListError }, "Foot 1 needs Part \"PANTS\"" },
        { "StatsOutOfOrder", false, { kItemListError }, "Item_Parts_EU.xml (7) : Item: Index 1202 where part 3" },
        { "MoreStats", false, { kItemListError }, "more statistics than the 17 parts" },
        { "UnknownResist", false, { L"ItemParts (10) : Error unknown Resist. \"HEAVY\".\n", kItemListError }, nullptr },
        { "FewerStats", true, {}, nullptr },
        { "TwoMeshes", true, {}, nullptr },
        { "DuplicateIndex", true, {}, nullptr },
        { "ChansPer23", true, {}, nullptr },
        { "RepeatedPrize", true, {}, nullptr },
        { "PrizeWithoutEffect", false, { L"ItemLottery (5) : Failed to find attribute. \"Effect\".\n" }, nullptr },
        { "MissingPrizeFile", false, {}, "its prize file Res/Script/Lottery/EU/EU_Lot_10.xml did not load" },
        { "MissingItemChar", false, {}, "Item_Char.xml: cannot be opened" },
        { "MissingIconList", false, { kItemListError }, "Info_Item_Icon.xml: cannot be opened" },
    };
    for (const Case& c : cases)
    {
        ClearItemLists();
        // Boxes from earlier rows stay in the recorder. When NoNameEn runs, the one from
        // UnknownUseType is already there, so the count is 1 and the erase below leaves just the
        // new box.
        size_t boxesBefore = m_boxes.Boxes().size();
        EXPECT_EQ(c.loads, LoadTree(c.fixture)) << c.fixture;
        std::vector<std::wstring> shown = BoxTexts(m_boxes);
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
        EXPECT_EQ(c.boxes, shown) << c.fixture;
        if (c.trace != nullptr)
        {
            EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), c.trace)) << c.fixture << ": " << KepGetTraceMsgA();
        }
    }
}

TEST_F(ItemListsTest, LeavesFullScreenBeforeTheStartUpError)
{
    EXPECT_FALSE(LoadTree("MissingIconList"));
    ASSERT_EQ(1u, m_boxes.Boxes().size());
    EXPECT_EQ(L"Error", m_boxes.Boxes()[0].caption);
    // Exactly one switch, to windowed mode, and the log below puts it at a time when 0 boxes had
    // been shown. A box opened before the switch would give 1 there.
    EXPECT_EQ((std::vector<int>{ 0 }), m_fullScreen.calls);
    EXPECT_EQ((std::vector<int>{ 0 }), m_fullScreen.boxesBefore);
}

TEST_F(ItemListsTest, StopsAtAMissingCharacterTableWithoutABox)
{
    EXPECT_FALSE(LoadTree("MissingItemChar"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(m_fullScreen.calls.empty());
    // The tables after it were never read.
    EXPECT_EQ(0, ItemPartsList::GetInstance()->GetCount());
    // The icon names are already registered when the character table fails, so the icon list is
    // read before it.
    EXPECT_TRUE(ItemCommon::GetInstance()->HasIcon("Icon_Char_00"));
}

// Every language the client can end up with: the default and the five the options accept.
TEST_F(ItemListsTest, LoadsTheWholeSampleTreeInEveryLanguage)
{
    struct Language
    {
        int index;
        const wchar_t* hairName;
    };
    // Index 4 expects the same hair name as English; the other rows differ, which shows that the
    // language set really reaches the item names.
    const Language languages[] = {
        { 3, L"Spiky Hair" },    { 2, L"Stachelfrisur" },     { 4, L"Spiky Hair" },
        { 5, L"Pelo de punta" }, { 6, L"Cheveux en pointe" }, { 7, L"Capelli a punta" },
    };
    for (const Language& language : languages)
    {
        ClearItemLists();
        // Texts come before the tree: item names are stored in the tables at load time, so a
        // language change needs a new load to show.
        ASSERT_TRUE(LoadTexts(language.index));
        const char* suffix = g_clientContext.GetLanguageSuffix(true);
        ASSERT_TRUE(LoadTree()) << suffix;
        EXPECT_TRUE(m_boxes.Boxes().empty()) << suffix;
        EXPECT_EQ(language.hairName, ItemPartsList::GetInstance()->FindItem(1101)->m_name) << suffix;
        const int counts[] = {
            ItemCharList::GetInstance()->GetCount(),     ItemPartsList::GetInstance()->GetCount(),
            ItemSpecialList::GetInstance()->GetCount(),  ItemToolsList::GetInstance()->GetCount(),
            ItemCardList::GetInstance()->GetCount(),     ItemHouseDecoList::GetInstance()->GetCount(),
            ItemMaterialList::GetInstance()->GetCount(), ItemRecipeInfoList::GetInstance()->GetCount(),
            ItemQuickList::GetInstance()->GetCount(),    ItemPetCharList::GetInstance()->GetCount(),
            ItemPetItemList::GetInstance()->GetCount(),  ItemHouseList::GetInstance()->GetCount(),
            ItemLotteryList::GetInstance()->GetCount(),
        };
        // In the order of counts above: 5 characters, 17 parts, and so on to 2 lottery boxes.
        EXPECT_EQ((std::vector<int>{ 5, 17, 4, 3, 3, 9, 4, 3, 3, 8, 3, 3, 2 }),
                  std::vector<int>(std::begin(counts), std::end(counts)))
            << suffix;
        // -1 is what a part keeps when no statistics reach it, so this proves that all the parts
        // were matched with theirs.
        for (int i = 0; i < ItemPartsList::GetInstance()->GetCount(); ++i)
            EXPECT_NE(-1, ItemPartsList::GetInstance()->GetAt(i)->m_useType) << suffix << " part " << i;
    }
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Item_Lottery.xml: 2 records")) << KepGetTraceMsgA();
}

TEST_F(ItemListsTest, ClearsEveryTableAndTheMeshes)
{
    ASSERT_TRUE(LoadTree());
    ClearItemLists();
    EXPECT_EQ(0, ItemCharList::GetInstance()->GetCount());
    EXPECT_EQ(0, ItemLotteryList::GetInstance()->GetCount());
    // The mesh paths live in ItemCommon, outside the lists, and must be dropped with them.
    EXPECT_EQ(nullptr, ItemCommon::GetInstance()->FindMeshPath(0, 0));
}
