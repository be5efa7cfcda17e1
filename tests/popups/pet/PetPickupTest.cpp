/*
 * Drives the pet pick-up popup through notifications, commands and clicks and checks what it shows
 * and sends. A test that opens it calls GivePets first, because opening selects a pet, asks the
 * server for the list and puts the pet into the preview. The selection is a place in the pet list,
 * the cells show the part of that list starting at the first row, and the current pet is found by
 * its type. Requests are read from the bed's packets and waits, preview calls from the recording
 * source.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/pet/CGuiCtrlPetInfo.h"
#include "client/popups/pet/CGuiPopPetPickup.h"
#include "tests/popups/common/IconChecks.h"
#include "tests/popups/pet/PetFixture.h"

// The pet list and pick-up popup over the sample tables: selection, buttons, details, the
// minute's list request, the pick-up and rest requests and the match manager's preview.
namespace
{

class PetPickupTest : public PetTest
{
protected:
    // Builds a new popup on each call. It uses EXPECT and not ASSERT because gtest's ASSERT cannot
    // be used in a function that returns a value.
    CGuiPopPetPickup* Open()
    {
        CGuiPopPetPickup* popup = bed.Build<CGuiPopPetPickup>();
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_TRUE(bed.Open(popup));
        // Makes this popup the one that Find and Click work on, which matters where a test opens
        // several in turn.
        bed.SetTarget(popup);
        return popup;
    }
    CGuiCtrlStatBar* Bar(CGuiPopPetPickup* popup, int id)
    {
        // Null if the control is not a stat bar.
        return dynamic_cast<CGuiCtrlStatBar*>(popup->GetControl(id));
    }
    int PetMotion(CGuiPopPetPickup* popup) { return popup->GetCard()->GetView()->GetPetMotion(); }
    void Scroll(CGuiPopPetPickup* popup, int position)
    {
        KepGuiScrollBar* bar = popup->GetControl(CGuiPopPetPickup::IdScrollBar)->AsScrollBar();
        ASSERT_NE(nullptr, bar);
        bar->SetTrackPos(position, true, false);
        // The event is handed to the popup directly, so it takes up the new position without
        // waiting for a frame.
        popup->OnGuiEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, CGuiPopPetPickup::IdScrollBar, bar);
    }
};

TEST_F(PetPickupTest, SelectionAndButtonsFollowTheCurrentAndTheDeadPet)
{
    struct Case
    {
        const char* what;
        int currentType;
        int select;
        int selected;
        bool buttonsShown;
        bool pickupEnabled;
        bool restEnabled;
        int motion;
    };
    // A select of -1 keeps the pet chosen at opening: the current one, or the first if there is
    // none. Pick-up is enabled for a living pet that is not the current one, rest only for the
    // current one. A dead pet hides both buttons and plays motion 124.
    const Case cases[] = {
        { "no current pet: the first", -1, -1, 0, true, true, false, 0 },
        { "the current pet", 1, -1, 1, true, false, true, 0 },
        { "another than the current", 1, 0, 0, true, true, false, 0 },
        { "a dead pet", -1, 2, 2, false, false, false, 124 },
    };
    for (const Case& c : cases)
    {
        GivePets({ Living(0, L"Bolt"), Living(1, L"Mossy"), Dead(2, L"Pip") }, c.currentType);
        CGuiPopPetPickup* popup = Open();
        // Sends the cell's own notification, as if that cell had been chosen.
        if (c.select >= 0)
            popup->OnNotify(CGuiCtrlPetInfo::NotifySelect, popup->GetCell(c.select), 0);
        EXPECT_EQ(c.selected, popup->GetSelected()) << c.what;
        EXPECT_TRUE(popup->GetCell(c.selected)->IsChecked()) << c.what;
        EXPECT_EQ(c.buttonsShown, Shown(bed.Find("btPickup"))) << c.what;
        EXPECT_EQ(c.buttonsShown, Shown(bed.Find("btRest"))) << c.what;
        // Hidden buttons are not asked for their enabled state.
        if (c.buttonsShown)
        {
            EXPECT_EQ(c.pickupEnabled, bed.Find("btPickup")->GetEnabled()) << c.what;
            EXPECT_EQ(c.restEnabled, bed.Find("btRest")->GetEnabled()) << c.what;
        }
        EXPECT_EQ(c.motion, PetMotion(popup)) << c.what;
        // The pets are listed as types 0, 1 and 2, so here the cell number equals the type. A
        // current type of -1 matches no cell.
        for (int cell = 0; cell < 3; ++cell)
            EXPECT_EQ(c.currentType == cell, popup->GetCell(cell)->IsPickedUp()) << c.what << " " << cell;
        // Closes this popup before the next case hands out a new list and builds another.
        popup->OnCommand(CGuiPopPetPickup::IdClose);
    }
}

TEST_F(PetPickupTest, ADeadPetShowsADisabledPictureAndIsDeadAsItsTimeLeft)
{
    GivePets({ Living(0, L"Bolt"), Dead(2, L"Pip") });
    CGuiPopPetPickup* popup = Open();
    // The dead pet is second in the list, so it is cell 1 although its type is 2.
    popup->OnNotify(CGuiCtrlPetInfo::NotifySelect, popup->GetCell(1), 0);
    EXPECT_EQ(Text("GUI_TIME_LEFT") + L" : " + Text("GUI_PET_IS_DEAD"), TextOf(bed.Find("stTimeLeft")));
    EXPECT_EQ(0, Bar(popup, CGuiPopPetPickup::IdStatLife)->GetValue());

    KepGuiControl* livingPicture = popup->GetCell(0)->GetChild(CGuiCtrlPetInfo::IdItemImage);
    KepGuiControl* deadPicture = popup->GetCell(1)->GetChild(CGuiCtrlPetInfo::IdItemImage);
    EXPECT_TRUE(livingPicture->GetEnabled());
    EXPECT_FALSE(deadPicture->GetEnabled());
    EXPECT_TRUE(Shown(deadPicture)) << "shown, only disabled";
    // Type 0 uses Icon_Etc_13 and type 2 uses Icon_Etc_15, so the icon follows the type and not
    // the cell.
    EXPECT_TRUE(ShowsIcon(livingPicture, "Icon_Etc_13")) << "the record at type + 1";
    EXPECT_TRUE(ShowsIcon(deadPicture, "Icon_Etc_15"));
}

TEST_F(PetPickupTest, APetWithoutItsRecordShowsNoPicture)
{
    // Type 7 lies outside 0-4: there is no record at type + 1 to show.
    GivePets({ Living(0, L"Bolt"), Living(7, L"Odd") });
    CGuiPopPetPickup* popup = Open();
    EXPECT_TRUE(Shown(popup->GetCell(0)->GetChild(CGuiCtrlPetInfo::IdItemImage)));
    EXPECT_FALSE(Shown(popup->GetCell(1)->GetChild(CGuiCtrlPetInfo::IdItemImage)));
    EXPECT_TRUE(Shown(popup->GetCell(1))) << "the cell itself stays selectable";
    // -1 and 5 lie just outside the valid types 0 to 4, one at each end.
    EXPECT_EQ(nullptr, CGuiCtrlPetInfo::FindPetIcon(-1));
    EXPECT_EQ(nullptr, CGuiCtrlPetInfo::FindPetIcon(5));
}

TEST_F(PetPickupTest, SixPetsScrollWithTheMarksFollowing)
{
    // Types repeat, A and F are both type 0, but only E has the current type 4. It stands at place
    // 4, one past the last cell while the first row is 0.
    GivePets({ Living(0, L"A"), Living(1, L"B"), Living(2, L"C"), Living(3, L"D"), Living(4, L"E"), Living(0, L"F") },
             4);
    CGuiPopPetPickup* popup = Open();
    EXPECT_EQ(4, popup->GetSelected()) << "opened on the current pet";
    KepGuiScrollBar* bar = popup->GetControl(CGuiPopPetPickup::IdScrollBar)->AsScrollBar();
    EXPECT_EQ(0, bar->GetTrackStart());
    // The track runs from 0 to the number of pets, not to the last first row.
    EXPECT_EQ(6, bar->GetTrackEnd());
    struct Step
    {
        int position;
        int checkedCell;
        int markedCell;
        int shownCells;
    };
    // The cell is the pet's place minus the first row: 4 - 1 = 3, then 4 - 2 = 2. At row 0 it
    // would be cell 4, which does not exist, so no cell is checked or marked.
    const Step steps[] = { { 0, -1, -1, 4 }, { 1, 3, 3, 4 }, { 2, 2, 2, 4 } };
    for (const Step& step : steps)
    {
        Scroll(popup, step.position);
        EXPECT_EQ(step.position, popup->GetFirstRow());
        int shown = 0;
        for (int cell = 0; cell < CGuiPopPetPickup::CellCount; ++cell)
        {
            EXPECT_EQ(cell == step.checkedCell, popup->GetCell(cell)->IsChecked()) << step.position << " " << cell;
            EXPECT_EQ(cell == step.markedCell, popup->GetCell(cell)->IsPickedUp()) << step.position << " " << cell;
            shown += Shown(popup->GetCell(cell)) ? 1 : 0;
        }
        EXPECT_EQ(step.shownCells, shown) << step.position;
    }
    // With two rows scrolled off, the click must be counted from the first row, or D would be
    // chosen instead of F.
    popup->OnNotify(CGuiCtrlPetInfo::NotifySelect, popup->GetCell(3), 0);
    EXPECT_EQ(5, popup->GetSelected()) << "first row 2 + cell 3";
    EXPECT_EQ(L"Name : F", TextOf(bed.Find("stName")));
}

TEST_F(PetPickupTest, DetailsShowNameLevelRecordsGaugesAndDaysLeft)
{
    // Loaded before the popup opens, as the experience gauge takes its limits from this table; the
    // old table comes back at the end of the test.
    ScopedPetLevelTable levels;
    ASSERT_TRUE(levels.loaded);
    // Level 3 lies inside the table. The life of one and a half days tests the rounding, and the
    // 20 days become the gauge's maximum.
    SamplePet young = { 0, L"Bolt", 3, true, kDay + kDay / 2, 300, 20 };
    SamplePet old = { 1, L"Mossy", 50, true, kDay * 2, 99999, 40 };
    GivePets({ young, old });
    CGuiPopPetPickup* popup = Open();
    EXPECT_EQ(L"Name : Bolt", TextOf(bed.Find("stName")));
    EXPECT_EQ(L"Level : 3", TextOf(bed.Find("stLevel")));
    // The numbers are the list's counters 1 to 5 in the order GivePets sends them.
    EXPECT_EQ(L"Basic: 1 W 2 L", TextOf(bed.Find("stRecordBasic")));
    EXPECT_EQ(L"Battle: 3 W 4 L", TextOf(bed.Find("stRecordBattle")));
    EXPECT_EQ(L"Win streak: 5", TextOf(bed.Find("stStraightWin")));
    CGuiCtrlStatBar* life = Bar(popup, CGuiPopPetPickup::IdStatLife);
    EXPECT_EQ(1, life->GetValue()) << "a day and a half counts as one";
    EXPECT_EQ(20, life->GetMaximum());
    CGuiCtrlStatBar* exp = Bar(popup, CGuiPopPetPickup::IdStatExp);
    // The gauge spans the entry of the pet's own level and the next one, here 3 and 4.
    EXPECT_EQ(g_petLevelTable.GetExp(3), exp->GetMinimum());
    EXPECT_EQ(g_petLevelTable.GetExp(4), exp->GetMaximum());
    EXPECT_EQ(300, exp->GetValue());

    popup->OnNotify(CGuiCtrlPetInfo::NotifySelect, popup->GetCell(1), 0);
    // The table is loaded for 50 levels, so there is no entry 51 to end the gauge and it uses the
    // step before.
    EXPECT_EQ(g_petLevelTable.GetExp(49), exp->GetMinimum()) << "level 50 spans the entries of 49 and 50";
    EXPECT_EQ(g_petLevelTable.GetExp(50), exp->GetMaximum());
    // Guards against an empty gauge, which equal limits would give.
    EXPECT_LT(exp->GetMinimum(), exp->GetMaximum());
    EXPECT_EQ(2, life->GetValue());
}

TEST_F(PetPickupTest, DaysLeftRoundInSixtyFourBits)
{
    struct Case
    {
        uint64_t remaining;
        int days;
    };
    // Part days are dropped: one unit less than a day gives 0, and a day and a half gives 1. The
    // largest 64-bit value, divided by 864000000000, gives 21350398 and a remainder.
    const Case cases[] = {
        // The last would wrap if the remaining time were multiplied by 10 first.
        { 0, 0 }, { kDay - 1, 0 }, { kDay, 1 }, { kDay + kDay / 2, 1 }, { 30 * kDay, 30 }, { ~0ull, 21350398 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.days, CGuiPopPetPickup::DaysLeft(c.remaining)) << c.remaining;
}

TEST_F(PetPickupTest, ThePetListIsAskedAtOpeningAndEveryMinute)
{
    GivePets({ Living(0, L"Bolt") });
    Open();
    EXPECT_EQ(1u, PacketsOf(GameProtocol::kPetListRequest).size());
    EXPECT_TRUE(PacketsOf(GameProtocol::kPetListRequest)[0].body.empty());
    // 59 frames of 1000 ms stay just under the minute; the next two bring the total to 61 s and
    // must cause exactly one more request.
    bed.Frames(59, 1000.0f);
    EXPECT_EQ(1u, PacketsOf(GameProtocol::kPetListRequest).size()) << "59 s";
    bed.Frames(2, 1000.0f);
    EXPECT_EQ(2u, PacketsOf(GameProtocol::kPetListRequest).size()) << "61 s";
    // The repeated request runs in the background and must not put up a wait for its answer.
    EXPECT_TRUE(bed.Waits().empty());
}

TEST_F(PetPickupTest, PickupAndRestSendTheTypeOrMinusOneAndWait)
{
    struct Case
    {
        const char* button;
        int currentType;
        std::vector<uint8_t> body;
    };
    // The pet's type is sent as a 32-bit number, lowest byte first; -1, which means rest, is four
    // bytes of 0xFF. The pet is at place 0 but has type 3, so the body shows that the type is sent
    // and not the place.
    const Case cases[] = {
        { "btPickup", -1, Bytes({ 3, 0, 0, 0 }) },
        { "btRest", 3, Bytes({ 0xFF, 0xFF, 0xFF, 0xFF }) },
    };
    for (const Case& c : cases)
    {
        GivePets({ Living(3, L"Moru") }, c.currentType);
        CGuiPopPetPickup* popup = Open();
        const size_t before = bed.Packets().size();
        ASSERT_TRUE(bed.Click(c.button)) << c.button;
        // Exactly one packet goes out for each click.
        ASSERT_EQ(before + 1, bed.Packets().size()) << c.button;
        EXPECT_EQ(GameProtocol::kPetSelect, bed.Packets().back().command) << c.button;
        EXPECT_EQ(c.body, bed.Packets().back().body) << c.button;
        ASSERT_FALSE(bed.Waits().empty());
        EXPECT_EQ(GameProtocol::kPetSelectReply, bed.Waits().back().command);
        EXPECT_EQ(10000u, bed.Waits().back().timeout);
        // The wait runs out because the test provides no answer, and that brings up the message
        // box. It has to be closed before the next case.
        EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", LastBoxKey()) << "no reply queued";
        bed.CloseBox();
        popup->OnCommand(CGuiPopPetPickup::IdClose);
    }
}

TEST_F(PetPickupTest, ClearingTheSelectionShowsNoPetRatherThanOneBeforeTheFirst)
{
    GivePets({ Living(0, L"Bolt") });
    CGuiPopPetPickup* popup = Open();
    EXPECT_TRUE(Shown(bed.Find("stName")));
    // Any address will do as the sender; this one is none of the popup's cells.
    int token = 0;
    popup->OnNotify(CGuiPopPetPickup::NotifyClearSelection, &token, 0);
    EXPECT_EQ(-1, popup->GetSelected());
    EXPECT_FALSE(Shown(bed.Find("stName"))) << "details off";
    EXPECT_FALSE(Shown(bed.Find("btPickup")));
    EXPECT_FALSE(Shown(bed.Find("btRest")));
    for (int cell = 0; cell < CGuiPopPetPickup::CellCount; ++cell)
        EXPECT_FALSE(popup->GetCell(cell)->IsChecked()) << cell;
    const size_t before = bed.Packets().size();
    // The click reports success even on a hidden button, so the packet count is what shows that
    // nothing was sent.
    ASSERT_TRUE(bed.Click("btPickup"));
    EXPECT_EQ(before, bed.Packets().size()) << "a hidden button sends nothing";
}

TEST_F(PetPickupTest, ThePreviewTakesSlotTenAndCloseEmptiesIt)
{
    GivePets({ Living(0, L"Bolt"), Living(4, L"Pipin") });
    CGuiPopPetPickup* popup = Open();
    // The slot is emptied before it is filled, and the same pair comes with each new selection, so
    // slot 10 does not hold two pets.
    EXPECT_EQ((std::vector<std::string>{ "remove 10", "add 0 as 10" }), preview.calls);
    const CPetInfo& shown = popup->GetCard()->GetView()->GetPet();
    EXPECT_EQ(0, shown.m_type);
    EXPECT_EQ(10, shown.m_matchPosition) << "the card's pet block points at the preview slot";
    preview.calls.clear();
    popup->OnNotify(CGuiCtrlPetInfo::NotifySelect, popup->GetCell(1), 0);
    // The second cell holds type 4; the preview gets the pet itself, not the cell number.
    EXPECT_EQ((std::vector<std::string>{ "remove 10", "add 4 as 10" }), preview.calls);
    preview.calls.clear();
    ASSERT_TRUE(bed.Click("btClose"));
    EXPECT_FALSE(popup->IsOpen());
    // Closing only removes. A pet left in the slot would stay in the roster after the popup is
    // gone.
    EXPECT_EQ(std::vector<std::string>{ "remove 10" }, preview.calls);
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopPetPickup::NotifyClosed, nullptr, 0 } }), bed.Notifications());
}

TEST_F(PetPickupTest, ThePetCellSelectsOnAClickAndStaysSelected)
{
    GivePets({ Living(0, L"Bolt"), Living(1, L"Mossy") });
    CGuiPopPetPickup* popup = Open();
    // The cell names count from 0, so cPet01 is the second cell.
    ASSERT_TRUE(bed.Click("cPet01"));
    EXPECT_EQ(1, popup->GetSelected());
    EXPECT_TRUE(popup->GetCell(1)->IsChecked());
    // The second click must not switch the cell off as it would a check box; clearing the
    // selection is left to its own notification.
    ASSERT_TRUE(bed.Click("cPet01"));
    EXPECT_EQ(1, popup->GetSelected());
    EXPECT_TRUE(popup->GetCell(1)->IsChecked()) << "a click on the selected cell keeps it";
}

}
