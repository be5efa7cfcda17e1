/*
 * Tests one row of the room list, from the choice of its pictures to the click on its join button.
 * LookOf is checked alone as a plain function of kind, mode and size. The other tests load the
 * row's layout under the bed's owner first, give it a room and read the child controls, or the
 * notifications the owner received.
 */
#include "client/popups/room/CGuiCtrlRoomInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{

using Row = CGuiCtrlRoomInfo;

// The field names differ from the parameters: m_mode takes the kind, while the mode and the
// largest number of users go into m_settings at 0 and 2. The present number of users is in
// m_further[0].
CRoomInfo Room(int number, const wchar_t* name, int kind, int mode, int maxUsers, int users, int court, bool isPrivate)
{
    CRoomInfo room;
    room.m_roomNumber = int16_t(number);
    std::wcsncpy(room.m_name, name, CRoomInfo::NameUnits);
    room.m_mode = uint8_t(kind);
    room.m_settings[0] = uint8_t(mode);
    room.m_settings[2] = uint8_t(maxUsers);
    room.m_flag = isPrivate ? 1 : 0;
    room.m_court = uint8_t(court);
    room.m_further[0] = uint8_t(users);
    return room;
}

class RoomInfoRowTest : public PopupsTest
{
protected:
    std::wstring Text(int id) const { return row.GetChildStatic(id)->GetText(); }
    bool Active(int id) const { return row.GetChild(id)->IsActive(); }

    LoadedControl<Row> row;
};

}

TEST(RoomInfoRow, PicksBackgroundAndModeMarkByKindModeAndSize)
{
    struct Case
    {
        int kind, mode, maxUsers;
        int back, gameMode;
        bool courtName;
    };
    // In kind 0 the size picks between two neighbouring marks: mode 1 gives 3 for two users and 4
    // for four. Mode 2 shares those marks but has background 6 instead of 4. Combinations without
    // a look of their own, such as kind 3 or kind 0 with mode 3, fall back to 0 for both and still
    // show the court name.
    const Case cases[] = {
        { 0, 0, 2, 3, 1, true }, { 0, 0, 4, 3, 2, true }, { 0, 1, 2, 4, 3, true },   { 0, 1, 4, 4, 4, true },
        { 0, 2, 2, 6, 3, true }, { 0, 2, 4, 6, 4, true }, { 0, 3, 2, 0, 0, true },   { 1, 1, 16, 2, 7, false },
        { 1, 0, 8, 1, 0, true }, { 1, 5, 8, 1, 0, true }, { 2, 0, 2, 5, 5, true },   { 2, 1, 2, 5, 6, true },
        { 2, 2, 2, 0, 0, true }, { 3, 0, 2, 0, 0, true }, { 255, 1, 4, 0, 0, true },
    };
    for (const Case& c : cases)
    {
        const Row::Look look = Row::LookOf(c.kind, c.mode, c.maxUsers);
        EXPECT_EQ(c.back, look.m_back) << c.kind << "/" << c.mode << "/" << c.maxUsers;
        EXPECT_EQ(c.gameMode, look.m_gameMode) << c.kind << "/" << c.mode << "/" << c.maxUsers;
        EXPECT_EQ(c.courtName, look.m_courtNameShown) << c.kind << "/" << c.mode;
    }
}

TEST_F(RoomInfoRowTest, AnEmptyRowShowsOnlyItsBackground)
{
    ASSERT_TRUE(row.Load(&bed.Owner()));
    // Room number -1 marks a row without a room; 0 is a valid room.
    EXPECT_EQ(-1, row.GetRoomInfo().m_roomNumber);
    EXPECT_TRUE(Active(Row::IdBack));
    EXPECT_EQ(0, row.GetChild(Row::IdBack)->GetStage());
    for (int id : { Row::IdNumber, Row::IdName, Row::IdUsers, Row::IdJoin, Row::IdLock })
        EXPECT_FALSE(Active(id)) << id;
}

TEST_F(RoomInfoRowTest, ShowsTheRoomNumberedFromOneWithUsersCourtAndLock)
{
    ASSERT_TRUE(row.Load(&bed.Owner()));
    row.SetRoomInfo(Room(0, L"Sunday tennis", 0, 1, 4, 3, 2, true));
    // Room numbers count from zero inside and from one on screen, so room 0 reads "1".
    EXPECT_EQ(L"1", Text(Row::IdNumber));
    EXPECT_EQ(L"Sunday tennis", Text(Row::IdName));
    EXPECT_EQ(L"3/4", Text(Row::IdUsers));
    const std::wstring courtName = std::wstring(g_clientContext.GetText("GUI_STAGE")) + L" : " + GetStageName(2);
    EXPECT_EQ(courtName, Text(Row::IdCourtName));
    EXPECT_EQ(2, row.GetChild(Row::IdCourt)->GetStage());
    // Kind 0, mode 1 and four users give 4 for both background and mark, as in the LookOf table.
    EXPECT_EQ(4, row.GetChild(Row::IdBack)->GetStage());
    EXPECT_EQ(4, row.GetChild(Row::IdGameMode)->GetStage());
    EXPECT_TRUE(Active(Row::IdLock));
    EXPECT_TRUE(Active(Row::IdJoin));

    // A house chat room: its court picture comes after the game courts', without a court name.
    row.SetRoomInfo(Room(41, L"At home", 1, 1, 16, 5, 1, false));
    EXPECT_EQ(L"42", Text(Row::IdNumber));
    EXPECT_EQ(L"", Text(Row::IdCourtName));
    EXPECT_EQ(1 + Row::HouseCourtOffset, row.GetChild(Row::IdCourt)->GetStage());
    EXPECT_FALSE(Active(Row::IdLock));

    // Running the initialisation again must empty a row that already shows a room.
    row.OnInit();
    EXPECT_FALSE(Active(Row::IdNumber));
    EXPECT_EQ(0, row.GetChild(Row::IdBack)->GetStage());
}

TEST_F(RoomInfoRowTest, JoinTellsTheOwnerWhichRowWasClicked)
{
    ASSERT_TRUE(row.Load(&bed.Owner()));
    row.SetRoomInfo(Room(7, L"Open court", 0, 0, 2, 1, 0, false));
    row.OnCommand(Row::IdJoin);
    // A command from any other child, here the name, must not reach the owner, so one notification
    // is expected for two commands.
    row.OnCommand(Row::IdName);
    ASSERT_EQ(1u, bed.Notifications().size());
    EXPECT_EQ((PopupNotification{ Row::NotifyJoin, &row, 0 }), bed.Notifications()[0]);
}
