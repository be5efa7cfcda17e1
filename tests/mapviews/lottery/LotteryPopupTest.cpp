/*
 * Drives the lottery popup through its sequence: a pull sends one packet, the NPC and the machine
 * play their motions, a ball comes out, and opening it shows the prizes. The server's reply
 * travels beside that animation, so the tests build bodies with Reply and deliver them at
 * different moments, whole or damaged. Motions end when a test calls EndNpcMotion, not by waiting.
 * The camera and the random seed are shared state and are reset in SetUp.
 */
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/mapviews/lottery/CGuiCtrlLotteryBox.h"
#include "client/mapviews/lottery/CGuiPopLottery.h"
#include "client/net/GameProtocol.h"
#include "tests/popups/common/IconChecks.h"
#include "tests/popups/pocket/PocketFixture.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/match/MatchEngine.h"

#include <cstdlib>
#include <functional>
#include <ostream>

// Lets EXPECT_EQ compare vectors of prizes. It stands outside the unnamed namespace because the
// comparison inside the library finds it through the namespace of LotteryPrize.
inline bool operator==(const LotteryPrize& a, const LotteryPrize& b)
{
    return a.m_uid == b.m_uid && a.m_gained == b.m_gained;
}

// GoogleTest finds this by name, so a failed comparison prints a prize as "300+2", not as raw
// bytes.
inline void PrintTo(const LotteryPrize& prize, std::ostream* out)
{
    *out << prize.m_uid << "+" << prize.m_gained;
}

// The lottery machine's popup over the popup test bed, its three models and effects made by a
// recording engine whose objects the test moves to the end of their motions.
namespace
{
const char* const kNpc = "Res/StageObj/Extra/Cube_Npc.dat";
const char* const kMachine = "Res/StageObj/Extra/Gacha.dat";
const char* const kOpenMachine = "Res/StageObj/Extra/Gacha_Open.dat";
const int kCoin = 200;

// One item record of the reply. The count is the total held after the pull, not the gain.
struct Record
{
    int uid;
    int category;
    int itemIndex;
    int count;
};

// Builds the reply body: result, colour, a short with the number of records, then the records. A
// non-zero result ends the body after its first byte, so colour and records passed with it are
// ignored.
std::vector<uint8_t> Reply(int result, int color, const std::vector<Record>& records)
{
    std::vector<uint8_t> body = { uint8_t(result) };
    if (result != 0)
        return body;
    body.push_back(uint8_t(color));
    PopupTestBed::AddShort(&body, int(records.size()));
    for (const Record& record : records)
    {
        PopupTestBed::AddInt(&body, record.uid);
        body.push_back(uint8_t(record.category));
        PopupTestBed::AddInt(&body, record.itemIndex);
        body.push_back(uint8_t(ItemUseCount));
        PopupTestBed::AddInt(&body, record.count);
        PopupTestBed::AddInt(&body, 0);
        PopupTestBed::AddInt(&body, 0);
    }
    return body;
}

// Two prizes: 2 more of a material held 3 times, and 4 of one not held.
const std::vector<Record> kTwoPrizes = { { 300, ItemCategoryMaterial, 9001, 5 },
                                         { 301, ItemCategoryMaterial, 9002, 4 } };

// Made before the bed and gone after it: the popups the bed keeps release their models into it.
struct LotteryEngine
{
    RecordingMatchEngine engine;
    RecordingClientSound sound;
};

// LotteryEngine is the first base, so it is constructed before the bed inside PocketTest and
// destroyed after it.
class LotteryPopupTest : protected LotteryEngine, public PocketTest
{
protected:
    // The camera is static and would carry over from an earlier popup; the fixed seed makes the
    // random capsule colours repeatable.
    void SetUp() override
    {
        PocketTest::SetUp();
        CGuiCtrlLotteryBox::ResetCamera();
        std::srand(5);
    }
    void TearDown() override
    {
        CGuiCtrlLotteryBox::ResetCamera();
        PocketTest::TearDown();
    }

    // A negative count leaves the coin out of the inventory, while its uid still goes to the
    // popup. The coin is handed over before opening, and SetTarget makes Find and Click look in
    // this popup.
    CGuiPopLottery* OpenLottery(int coinCount)
    {
        if (coinCount >= 0)
            Own(kCoin, ItemCategoryLottery, 13001, ItemUseCount, coinCount);
        CGuiPopLottery* popup = bed.Build<CGuiPopLottery>();
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_NE(nullptr, popup->GetView());
        popup->SetLotteryInfo(kCoin);
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }

    // The NPC's current motion played to its end, and one frame.
    void EndNpcMotion()
    {
        // Position 1 is the end of a motion; the popup notices it in the next frame and moves on
        // to the following motion.
        engine.FindObject(kNpc)->animationPosition = 1.0f;
        bed.Frames(1, 16.0f);
    }

    bool Enabled(const char* button) { return bed.Find(button)->GetEnabled(); }
    bool Usable(const char* button) { return Shown(bed.Find(button)) && Enabled(button); }
};

TEST_F(LotteryPopupTest, CloseStaysDisabledFromThePullUntilTheBallIsOpened)
{
    CGuiPopLottery* popup = OpenLottery(7);
    EXPECT_EQ(L"007", TextOf(bed.Find("stCoinCount")));
    EXPECT_TRUE(ShowsIcon(bed.Find("stLotteryCoin"), "Icon_Etc_00"));
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool close;
        bool pull;
        bool open;
        int npcMotion;
    };
    // The rows run in order on one popup, each starting from the state the row before left. No
    // reply is delivered here, so the buttons follow the animation alone, and opening the ball
    // returns to idle even without a result.
    const Step steps[] = {
        { "idle", [] {}, true, true, false, CGuiPopLottery::MotionIdle },
        { "pulled", [&] { ASSERT_TRUE(bed.Click("btStickPull")); }, false, false, false,
          CGuiPopLottery::MotionTurning },
        { "machine opens", [&] { EndNpcMotion(); }, false, false, false, CGuiPopLottery::MotionOpening },
        { "ball out", [&] { EndNpcMotion(); }, false, false, true, CGuiPopLottery::MotionBallOut },
        { "ball opened", [&] { ASSERT_TRUE(bed.Click("btGachaOpen")); }, true, true, false,
          CGuiPopLottery::MotionIdle },
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(step.close, Enabled("btClose")) << step.what;
        EXPECT_EQ(step.pull, Usable("btStickPull")) << step.what;
        EXPECT_EQ(step.open, Usable("btGachaOpen")) << step.what;
        EXPECT_EQ(step.npcMotion, popup->GetNpc()->GetRequestedMotion()) << step.what;
    }
    EXPECT_EQ((std::vector<std::string>{ "326", "327", "328" }), sound.Entries());
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kLotteryPull, bed.Packets()[0].command);
    std::vector<uint8_t> coin;
    PopupTestBed::AddInt(&coin, kCoin);
    EXPECT_EQ(coin, bed.Packets()[0].body);
    EXPECT_TRUE(bed.Waits().empty());
}

TEST_F(LotteryPopupTest, TheReplyMayComeAtAnyPointOfTheAnimation)
{
    // Arrival 0 is right after the pull, 1 after the first motion and 2 once the ball is out.
    for (int arrival = 0; arrival < 3; ++arrival)
    {
        // The round before raised item 300 to 5 and added 301, which would turn the expected gains
        // into 0.
        CInventory::GetInstance()->ResetForTests();
        Own(300, ItemCategoryMaterial, 9001, ItemUseCount, 3);
        CGuiPopLottery* popup = OpenLottery(7);
        ASSERT_TRUE(bed.Click("btStickPull"));
        for (int step = 0; step < 3; ++step)
        {
            if (step == arrival)
            {
                ASSERT_TRUE(bed.Deliver(GameProtocol::kLotteryResult, Reply(0, 1, kTwoPrizes))) << arrival;
            }
            if (step < 2)
                EndNpcMotion();
        }
        ASSERT_TRUE(popup->HasResult()) << arrival;
        ASSERT_TRUE(bed.Click("btGachaOpen")) << arrival;
        CGuiPopTransMutationResult* result = popup->GetResultPopup();
        ASSERT_TRUE(result->IsOpen()) << arrival;
        // Each gain is the total sent minus the count held before: 5 - 3 = 2 for item 300, 4 - 0 =
        // 4 for item 301.
        EXPECT_EQ((std::vector<LotteryPrize>{ { 300, 2 }, { 301, 4 } }), result->GetResults())
            << "gains against held items";
        bed.SetTarget(result);
        EXPECT_EQ(L"2", TextOf(bed.Find("stItem00_Count"))) << arrival;
        EXPECT_EQ(L"4", TextOf(bed.Find("stItem01_Count"))) << arrival;
        EXPECT_EQ(5, CInventory::GetInstance()->FindByUid(300)->m_count);
        EXPECT_TRUE(popup->GetPrizes().empty()) << "the stored prizes go with the opened ball";
        bed.Owner().ClosePopup();
    }
}

// A refusal shows its message box but does not break off the animation. The ball can still be
// opened, no result popup follows, and the machine is ready for another pull.
TEST_F(LotteryPopupTest, AFailedPullStillRunsToTheBallAndShowsNoPrizes)
{
    CGuiPopLottery* popup = OpenLottery(7);
    ASSERT_TRUE(bed.Click("btStickPull"));
    ASSERT_TRUE(bed.Deliver(GameProtocol::kLotteryResult, Reply(3, 0, {})));
    EXPECT_EQ("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", LastBoxKey());
    bed.CloseBox();
    EndNpcMotion();
    EndNpcMotion();
    EXPECT_TRUE(Usable("btGachaOpen"));
    ASSERT_TRUE(bed.Click("btGachaOpen"));
    EXPECT_FALSE(popup->GetResultPopup()->IsOpen());
    EXPECT_TRUE(Usable("btStickPull"));
}

TEST_F(LotteryPopupTest, NoCoinOrAUsedUpCoinShowsZerosAndRefusesThePull)
{
    struct Case
    {
        const char* what;
        int count; // -1: not owned
    };
    // A missing coin and a coin with count 0 behave alike: the button takes the click, but the
    // pull is refused on the client and no packet goes out.
    const Case cases[] = { { "no coin", -1 }, { "a used-up coin", 0 } };
    for (const Case& c : cases)
    {
        CInventory::GetInstance()->ResetForTests();
        CGuiPopLottery* popup = OpenLottery(c.count);
        EXPECT_EQ(L"000", TextOf(bed.Find("stCoinCount"))) << c.what;
        ASSERT_TRUE(bed.Click("btStickPull")) << c.what;
        EXPECT_EQ("MSG_LOTTERY_YOU_NOT_HAVE_COIN", LastBoxKey()) << c.what;
        EXPECT_FALSE(popup->IsPulling()) << c.what;
        EXPECT_TRUE(Enabled("btClose")) << c.what;
        bed.CloseBox();
        bed.Owner().ClosePopup();
    }
    EXPECT_TRUE(bed.Packets().empty());
}

TEST_F(LotteryPopupTest, TheBallShowsItsColourAndColoursAboveFourShowTheFirst)
{
    // Colours 0 to 4 exist, so 4 is the last one kept and 5 already falls back to 0. The reply
    // sets the colour at once, here without a pull.
    const struct
    {
        int sent;
        int shown;
    } cases[] = { { 3, 3 }, { 4, 4 }, { 5, 0 }, { 255, 0 } };
    CGuiPopLottery* popup = OpenLottery(7);
    for (const auto& c : cases)
    {
        engine.log.clear();
        ASSERT_TRUE(bed.Deliver(GameProtocol::kLotteryResult, Reply(0, c.sent, {})));
        EXPECT_TRUE(popup->HasResult());
        EXPECT_EQ(
            (std::vector<std::string>{ std::string(kOpenMachine) + ".SetPartVariant 2 0 " + std::to_string(c.shown) }),
            engine.Calls(std::string(kOpenMachine) + ".SetPartVariant"))
            << "colour " << c.sent;
    }
}

TEST_F(LotteryPopupTest, BothMachinesShowTheSameSeededCapsuleColours)
{
    CGuiPopLottery* popup = OpenLottery(7);
    engine.FindObject(kMachine)->partCount = 5;
    std::srand(11);
    std::vector<int> colors;
    for (int part = 2; part < 5; ++part)
        colors.push_back(std::rand() % 5);
    engine.log.clear();
    // The same seed replays the sequence recorded in colors. Both machines must get that one set
    // for parts 2 to 4; drawing new numbers for the second machine would give it the later ones.
    std::srand(11);
    popup->ResetModels();
    for (const char* machine : { kMachine, kOpenMachine })
    {
        std::vector<std::string> expected;
        for (int part = 2; part < 5; ++part)
            expected.push_back(std::string(machine) + ".SetPartVariant " + std::to_string(part) + " 0 " +
                               std::to_string(colors[size_t(part - 2)]));
        EXPECT_EQ(expected, engine.Calls(std::string(machine) + ".SetPartVariant")) << machine;
    }
}

TEST_F(LotteryPopupTest, ACutOrMiscountedReplyStoresNoPrizeAndChangesNoItem)
{
    CGuiPopLottery* popup = OpenLottery(7);
    Own(300, ItemCategoryMaterial, 9001, ItemUseCount, 3);
    const std::vector<uint8_t> whole = Reply(0, 2, kTwoPrizes);
    std::vector<std::vector<uint8_t>> bodies;
    // Takes each shorter prefix, from the empty body to one byte less than whole. Their result
    // byte, where present, is 0, so none reads as a refusal.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        bodies.emplace_back(whole.begin(), whole.begin() + long(cut));
    // The count is stored low byte first at offset 2. With 3, both real records read well and the
    // third runs out, so nothing may be applied before the whole body has been checked.
    for (int count : { -1, 3, 101, 32767 })
    {
        std::vector<uint8_t> miscounted = whole;
        miscounted[2] = uint8_t(count & 0xFF);
        miscounted[3] = uint8_t((count >> 8) & 0xFF);
        bodies.push_back(miscounted);
    }
    for (const std::vector<uint8_t>& body : bodies)
    {
        ASSERT_TRUE(bed.Deliver(GameProtocol::kLotteryResult, body)) << body.size() << " bytes";
        EXPECT_FALSE(popup->HasResult()) << body.size() << " bytes";
        EXPECT_TRUE(popup->GetPrizes().empty()) << body.size() << " bytes";
        EXPECT_EQ(3, CInventory::GetInstance()->FindByUid(300)->m_count) << body.size() << " bytes";
        EXPECT_EQ(nullptr, CInventory::GetInstance()->FindByUid(301)) << body.size() << " bytes";
    }
    EXPECT_TRUE(bed.Boxes().empty()) << "a cut answer is no refusal by the server";
    // The intact reply is still accepted after the damaged ones, with gains reckoned from the
    // unchanged 3.
    ASSERT_TRUE(bed.Deliver(GameProtocol::kLotteryResult, whole));
    EXPECT_TRUE(popup->HasResult());
    EXPECT_EQ((std::vector<LotteryPrize>{ { 300, 2 }, { 301, 4 } }), popup->GetPrizes());
}

TEST_F(LotteryPopupTest, MissingModelsDrawNothingAndReopeningResetsTheSequence)
{
    // Set before the popup is built, since its models load then. One missing model is enough to
    // stop the whole view: the machine is not drawn either.
    engine.failingFiles = { kNpc };
    CGuiPopLottery* popup = OpenLottery(7);
    engine.log.clear();
    bed.Frames(2, 16.0f);
    EXPECT_TRUE(engine.Calls("BeginCustomState").empty());
    EXPECT_TRUE(engine.Calls(std::string(kMachine) + ".Render").empty());
    ASSERT_TRUE(bed.Click("btStickPull"));
    EXPECT_TRUE(popup->IsPulling());
    // Closes in the middle of a pull, past the disabled button, to show that opening the same
    // popup again starts from idle.
    bed.Owner().ClosePopup();
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_FALSE(popup->IsPulling());
    EXPECT_TRUE(Enabled("btClose"));
}
}
