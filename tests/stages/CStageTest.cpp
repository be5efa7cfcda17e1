#include "CStage.h"
#include "StageFixture.h"
#include "UserInfo.h"

namespace
{

// A shared popup that counts how often its window is made, destroyed and freed.
class CountingPopup : public CGuiDialogWindow
{
public:
    CountingPopup() { ++s_made; }
    ~CountingPopup() override { ++s_freed; }
    void CreateInParent(CGuiWindow* parent) override
    {
        ++s_windows;
        CGuiDialogWindow::CreateInParent(parent);
    }
    void Destroy() override
    {
        ++s_destroyed;
        CGuiDialogWindow::Destroy();
    }

    inline static int s_made = 0;
    inline static int s_windows = 0;
    inline static int s_destroyed = 0;
    inline static int s_freed = 0;
};

CGuiDialogWindow* MakeCountingPopup()
{
    return new CountingPopup();
}

class RefreshCountingStage : public CStage
{
public:
    void Refresh() override { ++m_refreshes; }
    int m_refreshes = 0;
};

class StageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetStageSeams();
        CountingPopup::s_made = CountingPopup::s_windows = CountingPopup::s_destroyed = CountingPopup::s_freed = 0;
    }
    void TearDown() override { ResetStageSeams(); }

    static void MakeAllPopupsCounting()
    {
        SharedPopupSeam::CreateOptionPopup = MakeCountingPopup;
        SharedPopupSeam::CreateMessengerPopup = MakeCountingPopup;
        SharedPopupSeam::CreateMyInfoPopup = MakeCountingPopup;
        SharedPopupSeam::CreateGuildSystemPopup = MakeCountingPopup;
    }
};

TEST_F(StageTest, UnknownPopupTypesGiveNullAndMakeNothing)
{
    MakeAllPopupsCounting();
    CStage stage;
    EXPECT_EQ(nullptr, stage.GetSharedPopup(4));
    EXPECT_EQ(nullptr, stage.GetSharedPopup(-1));
    EXPECT_FALSE(stage.OpenSharedPopup(4));
    EXPECT_EQ(0, CountingPopup::s_made);
}

TEST_F(StageTest, PopupsNotBuiltYetAreNullAndNeverOpen)
{
    CStage stage;
    for (int type = 0; type < CStage::SharedPopupCount; ++type)
    {
        EXPECT_EQ(nullptr, stage.GetSharedPopup(type));
        EXPECT_FALSE(stage.OpenSharedPopup(type));
    }
}

TEST_F(StageTest, OpeningAPopupBeforeItWasMadeFails)
{
    MakeAllPopupsCounting();
    CStage stage;
    EXPECT_FALSE(stage.OpenSharedPopup(CStage::PopupMessenger));
    EXPECT_EQ(0, CountingPopup::s_made);
    ASSERT_NE(nullptr, stage.GetSharedPopup(CStage::PopupMessenger));
    EXPECT_TRUE(stage.OpenSharedPopup(CStage::PopupMessenger));
    EXPECT_EQ(stage.GetSharedPopup(CStage::PopupMessenger), stage.GetActivePopup());
}

TEST_F(StageTest, APopupAndItsWindowAreMadeOnceAndAnOpenPopupStaysOpen)
{
    MakeAllPopupsCounting();
    CStage stage;
    CGuiDialogWindow* first = stage.GetSharedPopup(CStage::PopupOption);
    ASSERT_TRUE(stage.OpenSharedPopup(CStage::PopupOption));
    CGuiDialogWindow* again = stage.GetSharedPopup(CStage::PopupOption);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, CountingPopup::s_made);
    EXPECT_EQ(1, CountingPopup::s_windows);
    EXPECT_TRUE(first->IsOpen());
    EXPECT_EQ(1u, stage.GetChildren().size());
}

TEST_F(StageTest, EachStageHasItsOwnPopups)
{
    MakeAllPopupsCounting();
    CStage lobby;
    CStage room;
    EXPECT_NE(lobby.GetSharedPopup(CStage::PopupOption), room.GetSharedPopup(CStage::PopupOption));
}

TEST_F(StageTest, DestroyingAStageDestroysAndFreesAllFourPopups)
{
    MakeAllPopupsCounting();
    {
        CStage stage;
        for (int type = 0; type < CStage::SharedPopupCount; ++type)
            ASSERT_NE(nullptr, stage.GetSharedPopup(type));
    }
    EXPECT_EQ(4, CountingPopup::s_made);
    EXPECT_GE(CountingPopup::s_destroyed, 4);
    EXPECT_EQ(4, CountingPopup::s_freed);
}

TEST_F(StageTest, MessengerNotificationRefreshesOnlyStagesWithAMessengerPopup)
{
    MakeAllPopupsCounting();
    RefreshCountingStage without;
    RefreshCountingStage with;
    with.GetSharedPopup(CStage::PopupMessenger);
    without.OnNotify(CStage::NotifyMessengerChanged, nullptr, 0);
    with.OnNotify(CStage::NotifyMessengerChanged, nullptr, 0);
    EXPECT_EQ(0, without.m_refreshes);
    EXPECT_EQ(1, with.m_refreshes);
    with.OnNotify(CGuiDialogWindow::NotifyRefresh, nullptr, 0);
    EXPECT_EQ(2, with.m_refreshes);
}

TEST_F(StageTest, PlayerNotificationUpdatesTheOwnInformationPopupWhenThereIsACharacter)
{
    static int updates = 0;
    updates = 0;
    MakeAllPopupsCounting();
    SharedPopupSeam::SetMyInfoChar = [](CGuiDialogWindow*, CCharInfo*) { ++updates; };
    g_userInfo.ResetForTests();
    CStage stage;
    stage.OnNotify(CStage::NotifyPlayerChanged, nullptr, 0);
    stage.GetSharedPopup(CStage::PopupMyInfo);
    stage.OnNotify(CStage::NotifyPlayerChanged, nullptr, 0);
    EXPECT_EQ(0, updates);
    g_userInfo.AddChar(1, 77, false);
    ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    stage.OnNotify(CStage::NotifyPlayerChanged, nullptr, 0);
    EXPECT_EQ(1, updates);
    g_userInfo.ResetForTests();
}

}
