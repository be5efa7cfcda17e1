/*
 * Drives the two pet popups through a test bed that records sent packets, message boxes, waits and
 * notifications. A test fills the user's pets, builds a popup, gives it the item id before opening
 * it, clicks its controls by name and then checks what was recorded. Server answers arrive in two
 * ways: queued before the click, so that the wait inside the click finds them, or delivered
 * afterwards as late answers. Expected packet bodies are built by hand here, so a change in the
 * popups' byte layout shows up as a mismatch.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/pet/CGuiCtrlPetInfo.h"
#include "client/popups/pet/CGuiPopPetRebirth.h"
#include "client/popups/pet/CGuiPopPetRename.h"
#include "tests/popups/pet/PetFixture.h"

#include <cwchar>

// The pocket's pet rebirth and rename popups: what opens them, the requests' bytes, the name
// checks and what their answers change.
namespace
{

// Builds the expected rename request: the item id, one byte for the pet type, then the name as
// 16-bit units, low byte first, closed by a 16-bit zero. There is no length field, so the zero
// marks the end. The name "Ab" becomes 41 00 62 00 00 00 in hex.
std::vector<uint8_t> RenameBody(uint32_t item, int type, const std::wstring& name)
{
    std::vector<uint8_t> body;
    PopupTestBed::AddInt(&body, int(item));
    body.push_back(uint8_t(type));
    for (wchar_t unit : name)
    {
        body.push_back(uint8_t(unit & 0xFF));
        body.push_back(uint8_t(unit >> 8));
    }
    body.push_back(0);
    body.push_back(0);
    return body;
}

// An answer holding nothing but its 16-bit result. 0 means success in both popups' tests and the
// negative values are refusals; the cut answers further down are shorter than this on purpose.
std::vector<uint8_t> Result(int result)
{
    std::vector<uint8_t> body;
    PopupTestBed::AddShort(&body, result);
    return body;
}

class PetRebirthTest : public PetTest
{
};

TEST_F(PetRebirthTest, DoesNotOpenWithoutDeadPets)
{
    CGuiPopPetRebirth* popup = bed.Build<CGuiPopPetRebirth>();
    ASSERT_NE(nullptr, popup->GetLayout());
    GivePets({ Living(0, L"Bolt") });
    EXPECT_FALSE(bed.Open(popup));
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(nullptr, bed.Owner().GetActivePopup());
}

// The list holds the dead pets only, so Mossy and Moru make two and the living Bolt between them
// is left out. The last byte of the request is Mossy's own number 1, not her place 0 in the list,
// and the item id 0x01020304 goes out low byte first as 4, 3, 2, 1.
TEST_F(PetRebirthTest, OkSendsTheItemAndTheChosenDeadPetAndWaits)
{
    GivePets({ Dead(1, L"Mossy"), Living(0, L"Bolt"), Dead(3, L"Moru") });
    CGuiPopPetRebirth* popup = bed.Build<CGuiPopPetRebirth>();
    popup->SetUseItemId(0x01020304);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(2, popup->GetDeadPetCount());
    EXPECT_EQ(L"Name : Mossy", TextOf(bed.Find("stName")));
    EXPECT_FALSE(popup->GetCell()->IsPickedUp());

    // The event is raised without moving the bar, so the selection has to stay on the first dead
    // pet.
    popup->OnGuiEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, CGuiPopPetRebirth::IdScrollBar,
                      popup->GetControl(CGuiPopPetRebirth::IdScrollBar));
    EXPECT_EQ(0, popup->GetSelected());
    ASSERT_TRUE(bed.Click("btOK"));
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kPetRevive).size());
    EXPECT_EQ(Bytes({ 4, 3, 2, 1, 1 }), PacketsOf(GameProtocol::kPetRevive)[0].body);
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_EQ(GameProtocol::kPetReviveReply, bed.Waits()[0].command);
    EXPECT_EQ(10000u, bed.Waits()[0].timeout);
}

// The answers are delivered without pressing OK first, so the popup handles them whenever it is
// open. A single zero byte is half a result and must not pass for the success value 0.
TEST_F(PetRebirthTest, SuccessClosesFailureStaysAndAShortAnswerChangesNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> body;
        // The key of the box the answer brings up, or empty when no new box may appear.
        const char* box;
        bool open;
    };
    const Case cases[] = {
        { "success", Result(0), "MSG_PET_REBORN", false },
        { "failure", Result(-1), "MSG_FAILED_TO_REVIVE_PET", true },
        { "one byte", Bytes({ 0 }), "", true },
        { "empty", {}, "", true },
    };
    for (const Case& c : cases)
    {
        GivePets({ Dead(2, L"Pip") });
        CGuiPopPetRebirth* popup = bed.Build<CGuiPopPetRebirth>();
        ASSERT_TRUE(bed.Open(popup)) << c.what;
        // Boxes pile up over the cases, so the count before the answer tells a new box from the
        // one an earlier case left last in the list.
        const size_t boxes = bed.Boxes().size();
        ASSERT_TRUE(bed.Deliver(GameProtocol::kPetReviveReply, c.body)) << c.what;
        EXPECT_EQ(c.box, bed.Boxes().size() > boxes ? bed.Boxes().back().key : std::string()) << c.what;
        EXPECT_EQ(c.open, popup->IsOpen()) << c.what;
        bed.CloseBox();
        // Only success closes the popup by itself; after the other cases it is cancelled here, so
        // the next case does not start with the old one still open.
        if (popup->IsOpen())
            popup->OnCommand(CGuiPopPetRebirth::IdCancel);
    }
}

class PetRenameTest : public PetTest
{
protected:
    // Builds and opens the popup with its item id set beforehand. The checks are EXPECT and not
    // ASSERT because GoogleTest's fatal checks work only in functions returning void.
    CGuiPopPetRename* Open(uint32_t item = 77)
    {
        CGuiPopPetRename* popup = bed.Build<CGuiPopPetRename>();
        EXPECT_NE(nullptr, popup->GetLayout());
        popup->SetUseItemId(item);
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }
    // Empties the field before typing, so text left by an earlier refused name cannot mix with the
    // new one. A failed ASSERT here leaves only this helper; the calling test runs on.
    void TypeName(const wchar_t* name)
    {
        bed.Find("imeNewName")->AsEditBox()->SetText(L"", false);
        ASSERT_TRUE(bed.Type("imeNewName", name));
    }
    std::wstring Field() { return bed.Find("imeNewName")->AsEditBox()->GetText(); }
};

TEST_F(PetRenameTest, DoesNotOpenWithoutPetsAndOpensOnTheCurrentOne)
{
    CGuiPopPetRename* popup = bed.Build<CGuiPopPetRename>();
    EXPECT_FALSE(bed.Open(popup));
    // The last argument makes the pet at index 1 the current one, and the popup that refused to
    // open before now starts on Mossy instead of the first pet.
    GivePets({ Living(0, L"Bolt"), Living(1, L"Mossy") }, 1);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(1, popup->GetSelected());
    EXPECT_TRUE(popup->GetCell()->IsPickedUp());
    EXPECT_EQ(Text("GUIPOP_PET_RENAME_CUR_NAME") + L" : Mossy", TextOf(bed.Find("stName")));
}

// Walks the name rules at their borders: empty, one letter, two, twelve and thirteen, then a space
// and a letter outside plain ASCII. No answer is queued, so each accepted name ends in the
// no-response box, which here proves that the request went out.
TEST_F(PetRenameTest, NamesAreCheckedBeforeTheyAreSent)
{
    struct Case
    {
        const wchar_t* typed;
        const char* box;
        // The name expected in the packet, or null when the name must be refused without sending
        // anything.
        const wchar_t* sent;
    };
    const Case cases[] = {
        { L"", "MSG_ENTER_PET_NAME", nullptr },
        { L"A", "MSG_PET_NAME_LENGTH_LIMIT", nullptr },
        { L"Ab", "MSG_NO_RESPONSE_FROM_SERVER", L"Ab" },
        { L"Abcdefghijkl", "MSG_NO_RESPONSE_FROM_SERVER", L"Abcdefghijkl" },
        // The field takes no more than twelve.
        { L"Abcdefghijklm", "MSG_NO_RESPONSE_FROM_SERVER", L"Abcdefghijkl" },
        { L"Ab cd", "MSG_INVAILD_PET_NAME", nullptr },
        { L"Zo\u00EB", "MSG_INVAILD_PET_NAME", nullptr },
    };
    GivePets({ Living(2, L"Pip") });
    Open(0x0A0B0C0D);
    for (const Case& c : cases)
    {
        // Packets add up over the whole loop, so each case compares with the count from just
        // before its own click.
        const size_t before = bed.Packets().size();
        TypeName(c.typed);
        ASSERT_TRUE(bed.Click("btOK"));
        EXPECT_EQ(c.box, LastBoxKey()) << "typed " << testing::PrintToString(std::wstring(c.typed));
        bed.CloseBox();
        if (c.sent == nullptr)
        {
            EXPECT_EQ(before, bed.Packets().size())
                << "no traffic for " << testing::PrintToString(std::wstring(c.typed));
            continue;
        }
        ASSERT_EQ(before + 1, bed.Packets().size());
        EXPECT_EQ(GameProtocol::kPetRename, bed.Packets().back().command);
        EXPECT_EQ(RenameBody(0x0A0B0C0D, 2, c.sent), bed.Packets().back().body);
        EXPECT_EQ(GameProtocol::kPetRenameReply, bed.Waits().back().command);
        EXPECT_EQ(L"", Field()) << "emptied after the wait";
    }
}

// The reply is queued before the click because OK waits for it inside the click: the box is
// already there when the click returns. A refusal of -3 shows the same text as the popup's own
// name check, empties the field and keeps the popup open for another try.
TEST_F(PetRenameTest, ARefusalKeepsTheOldNameAndTheSuccessRenamesAndCloses)
{
    GivePets({ Living(2, L"Pip") });
    CGuiPopPetRename* popup = Open();
    TypeName(L"Sprout");
    bed.QueueReply(GameProtocol::kPetRenameReply, Result(-3));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("MSG_INVAILD_PET_NAME", LastBoxKey());
    EXPECT_STREQ(L"Pip", g_userInfo.GetPet(0)->m_name);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(L"", Field());
    bed.CloseBox();

    TypeName(L"Sprout");
    bed.QueueReply(GameProtocol::kPetRenameReply, Result(0));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("MSG_PET_NAME_CHANGED", LastBoxKey());
    EXPECT_STREQ(L"Sprout", g_userInfo.GetPet(0)->m_name);
    EXPECT_FALSE(popup->IsOpen());
    // One notification after two tries: the refused one told the owner nothing.
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopPetRename::NotifyDataChanged, nullptr, 0 } }),
              bed.Notifications());
    EXPECT_EQ(std::vector<std::string>{ "remove 10" }, preview.calls) << "closing empties the preview slot";
}

// The popup has to remember the pet and the name of the request it sent. If it read the selection
// and the field when the answer came, the second pet would be renamed to "Other"; instead the
// first becomes "Comet" and "Pipin" stays.
TEST_F(PetRenameTest, ALateAnswerRenamesThePetThatWasAskedForWithTheNameThatWasSent)
{
    GivePets({ Living(0, L"Bolt"), Living(4, L"Pipin") });
    CGuiPopPetRename* popup = Open();
    TypeName(L"Comet");
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", LastBoxKey()) << "the wait gave up";
    bed.CloseBox();
    // The user moves on to the other pet and starts another name before the answer comes.
    KepGuiScrollBar* bar = popup->GetControl(CGuiPopPetRename::IdScrollBar)->AsScrollBar();
    ASSERT_NE(nullptr, bar);
    // Moving the bar and raising its event are two separate steps here, and the popup changes its
    // selection on the event.
    bar->SetTrackPos(1, true, false);
    popup->OnGuiEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, CGuiPopPetRename::IdScrollBar, bar);
    EXPECT_EQ(1, popup->GetSelected());
    TypeName(L"Other");
    ASSERT_TRUE(bed.Deliver(GameProtocol::kPetRenameReply, Result(0)));
    EXPECT_STREQ(L"Comet", g_userInfo.GetPet(0)->m_name);
    EXPECT_STREQ(L"Pipin", g_userInfo.GetPet(1)->m_name);
}

// The wait has given up but the request for "Comet" is still remembered, so a full success answer
// would rename Bolt, as the late answer above does. Neither an empty body nor a lone zero byte may
// do so, show a box or close the popup.
TEST_F(PetRenameTest, AnAnswerShorterThanItsResultChangesNothing)
{
    GivePets({ Living(0, L"Bolt") });
    CGuiPopPetRename* popup = Open();
    TypeName(L"Comet");
    ASSERT_TRUE(bed.Click("btOK"));
    bed.CloseBox();
    for (const std::vector<uint8_t>& cut : { std::vector<uint8_t>{}, Bytes({ 0 }) })
    {
        const size_t boxes = bed.Boxes().size();
        ASSERT_TRUE(bed.Deliver(GameProtocol::kPetRenameReply, cut));
        EXPECT_EQ(boxes, bed.Boxes().size());
        EXPECT_STREQ(L"Bolt", g_userInfo.GetPet(0)->m_name);
        EXPECT_TRUE(popup->IsOpen());
    }
}

}
