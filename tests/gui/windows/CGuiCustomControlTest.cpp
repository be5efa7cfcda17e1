/*
 * Tests custom controls: how a type id or a registered name becomes an object, how its inner
 * layout is loaded, placed and bound, and how events travel out of it. Most tests load a host
 * window whose layout creates its custom controls through a factory that counts what it makes. A
 * click then runs from the host through the custom control into its inner layout, and comes back
 * as OnCommand and a note to the owner window. The last tests drive a model view through drags,
 * focus changes and drawing. The counters, the factory, its table and the focus are shared between
 * tests, so SetUp sets the first three anew.
 */
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/windows/CGuiCtrlFrame.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/CGuiModelViewControl.h"
#include "engine/include/KepExports.h"
#include "tests/gui/widgets/GuiDialogFixture.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

// The position is the type id less FirstTypeId, so the order is part of what is tested: Custom at
// 0 is type 12, CharCard at 7 is 19, and GuardianGameItem at 46 is 58.
const char* const kRegistryNames[CGuiCustomControl::TypeCount] = { "Custom",
                                                                   "MainAd",
                                                                   "MoxiraBox",
                                                                   "LotteryBox",
                                                                   "Furniture",
                                                                   "OutDoorHouse",
                                                                   "Character",
                                                                   "CharCard",
                                                                   "RoomCharCard",
                                                                   "Spectator",
                                                                   "StatBar",
                                                                   "StatBar_B",
                                                                   "CharStats",
                                                                   "CharStats_B",
                                                                   "CharStats_C",
                                                                   "ShopItem",
                                                                   "ProductDetail",
                                                                   "PocketDetail",
                                                                   "CartItem",
                                                                   "ItemInfo",
                                                                   "PetInfo",
                                                                   "PocketItem",
                                                                   "ChatBox",
                                                                   "ChatListBox",
                                                                   "ChatUser",
                                                                   "RoomInfo",
                                                                   "CharSlot",
                                                                   "CharInfoPreview",
                                                                   "MemoInfo",
                                                                   "Parcel_Info",
                                                                   "ObtionItem",
                                                                   "QuestInfo",
                                                                   "SkillButton",
                                                                   "SkillTree",
                                                                   "GuildUser",
                                                                   "GuildAppUser",
                                                                   "GuildGoldUse",
                                                                   "GuildVoteInfo",
                                                                   "QVGuildInfo",
                                                                   "GameRecord",
                                                                   "QVGuildWarInfo",
                                                                   "QVRankingInfo",
                                                                   "QVGuildRankingInfo",
                                                                   "GameResultRank",
                                                                   "GameResultDetail",
                                                                   "UserRankResult",
                                                                   "GuardianGameItem" };

// Must agree with the type of ctCard in kHostTable, because CreateCounted picks the card by this
// value.
const int kCharCardType = 19;
const int kNotifyClicked = 99;

// A row holds the id a child is looked up by, its name in the layout and its expected control
// type. Lookups such as GetChildButton(1) go by the id, here btOk.
const GuiControlBinding kCardTable[] = { { 0, "stName", 0 }, { 1, "btOk", 1 } };
const GuiControlBinding kHostTable[] = {
    { 0, "btHost", 1 }, { 1, "ctTest", 12 }, { 2, "ctCard", 19 }, { 3, "ctOuter", 12 }
};

// Every custom control a test's factory made and every one destroyed, to see each freed once.
struct ControlCounts
{
    int made = 0;
    int destroyed = 0;
};
// Global because the factory is a plain function pointer and has no object to keep the counts in.
// A test that compares counts must start from zero.
ControlCounts g_counts;

class CountedCustomControl : public CGuiCustomControl
{
public:
    CountedCustomControl(KepGuiDialog* owningLayout, int typeId) : CGuiCustomControl(owningLayout, typeId)
    {
        ++g_counts.made;
    }
    ~CountedCustomControl() override { ++g_counts.destroyed; }
};

// A card over GuiCtrl_Test.xml that tells its owner of every click; a second OnInit changes nothing.
class TestCard : public CGuiCtrlFrame
{
public:
    // The type is fixed to the card's own, while the table comes from outside so that a test can
    // hand in a row that cannot be bound.
    TestCard(KepGuiDialog* owningLayout, const GuiControlBinding* table, int count)
        : CGuiCtrlFrame(owningLayout, kCharCardType, "GuiCtrl_Test.xml", table, count)
    {
        ++g_counts.made;
    }
    ~TestCard() override { ++g_counts.destroyed; }

    // Like several game controls, the card runs OnInit from its own load too.
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override
    {
        // OnInit runs only after the base load succeeded, since it depends on the button bound
        // there. A false from either one fails the whole load.
        return CGuiCtrlFrame::LoadFromXml(name, parser, controlTemplate) && OnInit();
    }
    bool OnInit() override
    {
        // Counting the runs shows that the class and the loader both call this. It must stay
        // repeatable, so it only checks the button and builds nothing.
        ++m_inits;
        return m_button != nullptr;
    }
    // The clicked child's id travels as the value, so a click on btOk reaches the owner as code
    // 99, a null object and 1.
    void OnCommand(int childId) override { NotifyOwner(kNotifyClicked, nullptr, childId); }

    KepGuiButton* m_button = nullptr;
    int m_inits = 0;

protected:
    // Keeps the bound button for OnInit. Without row 1 it answers false, which stands for a card
    // that cannot work.
    bool CacheChildren() override
    {
        m_button = GetChildButton(1);
        return m_button != nullptr;
    }
};

// The factory's signature has no room for a binding table, so a test swaps it here before loading.
// The row count must always fit the table.
const GuiControlBinding* g_cardTable = kCardTable;
int g_cardRows = 2;

KepGuiControl* CreateCounted(KepGuiDialog* owningLayout, int typeId)
{
    // The card must be asked for first: 19 also lies between FirstTypeId and LastTypeId, and the
    // range check below would make it a plain counted control.
    if (typeId == kCharCardType)
        return new TestCard(owningLayout, g_cardTable, g_cardRows);
    if (typeId >= CGuiCustomControl::FirstTypeId && typeId <= CGuiCustomControl::LastTypeId)
        return new CountedCustomControl(owningLayout, typeId);
    return nullptr;
}

class HostWindow : public CGuiDialogWindow
{
public:
    // The note is kept before the base class handles it, so the record does not depend on what the
    // base does with the code.
    void OnNotify(int code, void* object, int value) override
    {
        notes.push_back({ code, object, value });
        CGuiDialogWindow::OnNotify(code, object, value);
    }

    struct Note
    {
        int code;
        void* object;
        int value;
        // Lets a test compare the whole list of notes at once, which also catches a note too many
        // or in the wrong order.
        bool operator==(const Note& other) const
        {
            return code == other.code && object == other.object && value == other.value;
        }
    };
    std::vector<Note> notes;
};

// The scripted GUI with the registry installed and the test's counting factory in its place,
// sounds recorded.
class GuiCustomControl : public GuiDialogTest
{
protected:
    void SetUp() override
    {
        GuiDialogTest::SetUp();
        // The globals are put back for each test, because an earlier one may have left its counts
        // or its own table behind.
        g_counts = ControlCounts();
        g_cardTable = kCardTable;
        g_cardRows = 2;
        CGuiCustomControl::RegisterTypes();
        // Set after RegisterTypes so that the counting factory is the one in force when a layout
        // is loaded.
        KepGuiDialog::SetCustomControlFactory(&CreateCounted);
        system.engine = &engine.engine;
    }

    void TearDown() override
    {
        // The host lets go of its layout before the base fixture takes down what that layout was
        // loaded with.
        host.Destroy();
        GuiDialogTest::TearDown();
    }

    // The 4 is the row count of kHostTable and has to change with it.
    bool LoadHost() { return host.LoadLayout("Gui_CustomHost.xml", kHostTable, 4, nullptr, false); }

    // The cast is unchecked, so only ids 1 to 3 may be passed; id 0 is the host's ordinary button.
    CGuiCustomControl* HostControl(int id) { return static_cast<CGuiCustomControl*>(host.GetControl(id)); }

    // The position goes into one LPARAM, x in the low word and y in the high word, as in real
    // mouse messages. It is counted from the client area, not from the host's corner.
    bool HostMouse(UINT message, int x, int y) { return host.MsgProc(message, 0, MAKELPARAM(x, y)); }

    // A button reports its click only when press and release both land on it, so the two messages
    // share one point.
    void Click(int x, int y)
    {
        HostMouse(WM_LBUTTONDOWN, x, y);
        HostMouse(WM_LBUTTONUP, x, y);
    }

    ScopedCustomControlTypes customTypes;
    // Must stand before the guard that takes its address: the guard is then destroyed first and
    // never points at a system that is gone.
    ScriptedGuiSystem system;
    ScopedGuiSystem handed{ &system };
    HostWindow host;
};

}

TEST_F(GuiCustomControl, TypesComeFromTheHandedTableAndOnlyThePlainOneWithoutIt)
{
    // The third row has a valid creator but an id beyond LastTypeId, which is 58. It must be
    // refused for its id alone.
    const CGuiCustomControl::TypeRow rows[] = { { 12, "Custom", &CGuiCustomControl::CreatePlain },
                                                { 30, "Thirty", &CGuiCustomControl::CreatePlain },
                                                { 70, "OutOfRange", &CGuiCustomControl::CreatePlain } };
    const CGuiCustomControl::TypeTable small = { rows, 3 };
    const struct
    {
        const char* what;
        const CGuiCustomControl::TypeTable* table;
        int typeId;
        const char* name;
    } cases[] = {
        { "none handed: the plain control", nullptr, 12, "Custom" },
        { "none handed: a game type", nullptr, 19, nullptr },
        { "a table's own row", &small, 30, "Thirty" },
        { "a row the table lacks", &small, 19, nullptr },
        { "a row past the ids", &small, 70, nullptr },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Lives for one pass of the loop, so each case starts from the table that was there before
        // and no case sees the table of another.
        ScopedHandDown<const CGuiCustomControl::TypeTable, &CGuiCustomControl::SetTypes> types(test.table);
        EXPECT_STREQ(test.name, CGuiCustomControl::GetTypeName(test.typeId));
        KepGuiControl* control = CGuiCustomControl::CreateByType(dialog, test.typeId);
        // Name and creation must agree: a type without a name makes no control, and one with a
        // name makes one of exactly that type.
        EXPECT_EQ(test.name != nullptr, control != nullptr);
        if (control != nullptr)
        {
            EXPECT_EQ(test.typeId, control->GetType());
            // The creator hands over a reference, and no layout takes this control, so the test
            // has to give it up.
            control->Release();
        }
    }
    // Each guard gave the game's table back.
    EXPECT_STREQ("CharCard", CGuiCustomControl::GetTypeName(19));
}

TEST_F(GuiCustomControl, RegistryHoldsTheFortySevenNamesWithIdsTwelveToFiftyEight)
{
    for (int index = 0; index < CGuiCustomControl::TypeCount; ++index)
    {
        const int typeId = CGuiCustomControl::FirstTypeId + index;
        SCOPED_TRACE(kRegistryNames[index]);
        EXPECT_STREQ(kRegistryNames[index], CGuiCustomControl::GetTypeName(typeId));
        // Both directions are checked, id to name and name to id, because layouts look types up by
        // name while the factory works with ids.
        EXPECT_EQ(typeId, KepGuiDialog::GetRegisteredControlType(kRegistryNames[index]));
        KepGuiControl* control = CGuiCustomControl::CreateByType(dialog, typeId);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(typeId, control->GetType());
        // Compares dynamic types, so it holds for index 0 alone; a game type that fell back to the
        // plain class would fail here.
        EXPECT_EQ(dialog, control->GetDialog());
        // Every type but the plain one has its own class.
        EXPECT_EQ(index == 0, typeid(*control) == typeid(CGuiCustomControl));
        control->Release();
    }
    // Registered names are matched with their case, and an unknown name answers -1 rather than a
    // usable id.
    EXPECT_EQ(-1, KepGuiDialog::GetRegisteredControlType("custom"));
    // 11 and 59 lie right outside the range of 12 to 58 and catch a bound that is off by one.
    for (int typeId : { -1, 0, 11, 59, 200 })
    {
        EXPECT_EQ(nullptr, CGuiCustomControl::CreateByType(dialog, typeId)) << typeId;
        EXPECT_EQ(nullptr, CGuiCustomControl::GetTypeName(typeId)) << typeId;
    }
}

TEST_F(GuiCustomControl, SharedTypesMakeTheClassOfTheirFirstName)
{
    // By the name table these are StatBar_B with StatBar, and CharStats_B and CharStats_C with
    // CharStats.
    const struct
    {
        int typeId;
        int sameAs;
    } cases[] = { { 23, 22 }, { 25, 24 }, { 26, 24 } };
    for (const auto& test : cases)
    {
        KepGuiControl* shared = CGuiCustomControl::CreateByType(dialog, test.typeId);
        KepGuiControl* first = CGuiCustomControl::CreateByType(dialog, test.sameAs);
        ASSERT_NE(nullptr, shared);
        ASSERT_NE(nullptr, first);
        EXPECT_TRUE(typeid(*shared) == typeid(*first)) << test.typeId;
        // Sharing a class must not merge the ids: the object still reports the type it was asked
        // for, 23 and not 22.
        EXPECT_EQ(test.typeId, shared->GetType());
        shared->Release();
        first->Release();
    }
}

TEST_F(GuiCustomControl, LayoutsNameCustomTypesDirectlyOrThroughADefaultTemplate)
{
    // The real creator replaces the counting one here, so the types come out as they would in the
    // game.
    KepGuiDialog::SetCustomControlFactory(&CGuiCustomControl::CreateByType);
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_CustomDefault.xml", "set"));
    ASSERT_EQ(3, dialog->GetControlCount());
    const struct
    {
        const char* name;
        int type;
        bool inner;
        RECT box;
    } expected[] = {
        { "ctFirst", 12, true, { 0, 0, 60, 45 } },
        { "ctPlain", 12, false, { 0, 100, 30, 140 } },
        // The default template's type wins over a registered name on the control (kept as the
        // loader has it).
        { "ctStatBar", 12, false, { 0, 200, 0, 200 } },
    };
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(expected[index].name);
        CGuiCustomControl* control = static_cast<CGuiCustomControl*>(dialog->GetControl(index));
        EXPECT_STREQ(expected[index].name, control->GetName());
        EXPECT_EQ(expected[index].type, control->GetType());
        // A custom control may be without an inner layout. ctPlain shows that this is no load
        // error and that its own size is kept.
        EXPECT_EQ(expected[index].inner, control->GetInnerLayout() != nullptr);
        EXPECT_EQ(expected[index].box, *control->GetBoundingRect());
        // This layout is loaded straight into a dialog. An owner comes from a window that binds
        // the control, and here there is none.
        EXPECT_EQ(nullptr, control->GetOwnerWindow());
    }
}

TEST_F(GuiCustomControl, InnerLayoutWithoutSizeIsFittedToItsControlsAndPlacedAtTheControl)
{
    ASSERT_TRUE(LoadHost());
    CGuiCustomControl* custom = HostControl(1);
    KepGuiDialog* inner = custom->GetInnerLayout();
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(60, inner->GetWidth());
    EXPECT_EQ(45, inner->GetHeight());
    // The inner layout takes the control's place inside the host, without the host's own (40, 30).
    // The box follows the fitted size: 100 + 60 = 160 and 50 + 45 = 95.
    EXPECT_EQ(100, inner->GetX());
    EXPECT_EQ(50, inner->GetY());
    EXPECT_EQ((RECT{ 100, 50, 160, 95 }), *custom->GetBoundingRect());
    EXPECT_EQ(custom, inner->GetParent());
    // A plain Custom control binds nothing.
    EXPECT_EQ(nullptr, custom->GetChild(0));

    TestCard* card = static_cast<TestCard*>(HostControl(2));
    // Children are found by the id in kCardTable. The typed getters also check the kind, so asking
    // for id 0 as a button answers null although the child exists, and id 2 has no row.
    EXPECT_STREQ("stName", card->GetChild(0)->GetName());
    EXPECT_EQ(1, card->GetChildButton(1)->GetID());
    EXPECT_NE(nullptr, card->GetChildStatic(0));
    EXPECT_EQ(nullptr, card->GetChildButton(0));
    EXPECT_EQ(nullptr, card->GetChild(2));
    // The class's own load ran OnInit once and the loader a second time, with one result.
    EXPECT_EQ(2, card->m_inits);
}

TEST_F(GuiCustomControl, TheBindingWindowOwnsItsCustomControlsButNotTheNestedOnes)
{
    ASSERT_TRUE(LoadHost());
    EXPECT_EQ(&host, HostControl(1)->GetOwnerWindow());
    EXPECT_EQ(&host, HostControl(2)->GetOwnerWindow());
    CGuiCustomControl* outer = HostControl(3);
    ASSERT_NE(nullptr, outer->GetInnerLayout());
    // Fetched by its index in the inner layout, because the host's table has no row for a nested
    // control. That is also why no window becomes its owner.
    CGuiCustomControl* nested = static_cast<CGuiCustomControl*>(outer->GetInnerLayout()->GetControl(0));
    EXPECT_EQ(kCharCardType, nested->GetType());
    EXPECT_EQ(nullptr, nested->GetOwnerWindow());
}

TEST_F(GuiCustomControl, ClicksOnInnerControlsReachTheClassAndItsOwnerButNestedCardsTellNobody)
{
    ASSERT_TRUE(LoadHost());
    // The card's button: host (40, 30) + card (200, 50) + button (10, 30).
    Click(255, 115);
    // One click gives one note and one sound. A second entry in either list would mean that the
    // event was handled both by the card and by the host.
    EXPECT_EQ((std::vector<HostWindow::Note>{ { kNotifyClicked, nullptr, 1 } }), host.notes);
    EXPECT_EQ(std::vector<int>{ CGuiDialogWindow::SoundClick }, system.sounds);

    // The nested card's button: host (40, 30) + outer (100, 150) + card (0, 0) + button (10, 30).
    host.notes.clear();
    system.sounds.clear();
    Click(155, 215);
    // The nested card still handles the click, as the sound shows, but NotifyOwner finds no owner
    // window and the host hears nothing.
    EXPECT_TRUE(host.notes.empty());
    EXPECT_EQ(std::vector<int>{ CGuiDialogWindow::SoundClick }, system.sounds);

    // The host's own button is still the host's.
    system.sounds.clear();
    Click(55, 45);
    EXPECT_EQ(std::vector<int>{ CGuiDialogWindow::SoundClick }, system.sounds);
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(GuiCustomControl, MouseLeavingTheControlResetsTheInnerLayout)
{
    ASSERT_TRUE(LoadHost());
    CGuiCustomControl* custom = HostControl(1);
    KepGuiControl* innerButton = custom->GetInnerLayout()->GetControl(1);
    // The inner button starts at (40 + 100 + 10, 30 + 50 + 30) = (150, 110), so this point is 5
    // pixels inside it. Control, inner layout and button must all notice the mouse.
    HostMouse(WM_MOUSEMOVE, 155, 115);
    EXPECT_TRUE(custom->IsMouseOver());
    EXPECT_TRUE(innerButton->IsMouseOver());
    EXPECT_EQ(innerButton, custom->GetInnerLayout()->GetMouseOverControl());
    EXPECT_EQ(std::vector<int>{ CGuiDialogWindow::SoundHover }, system.sounds);

    // The inner layout gets no move of its own once the mouse is elsewhere. The control has to
    // clear it, or the button would stay lit.
    HostMouse(WM_MOUSEMOVE, 400, 300);
    EXPECT_FALSE(custom->IsMouseOver());
    EXPECT_FALSE(innerButton->IsMouseOver());
    EXPECT_EQ(nullptr, custom->GetInnerLayout()->GetMouseOverControl());
}

TEST_F(GuiCustomControl, KeysGoToTheInnerLayoutAndAControlWithoutOneTakesNothing)
{
    ASSERT_TRUE(LoadHost());
    CGuiCustomControl* custom = HostControl(1);
    KepGuiButton* innerButton = custom->GetInnerLayout()->GetControl(1)->AsButton();
    innerButton->SetHotkey('K');
    std::vector<GuiEvent> innerEvents;
    // This takes the place of the control's own callback, so the click is recorded here instead of
    // becoming an OnCommand. The context carries the list because a lambda used as a plain
    // function cannot capture it.
    custom->GetInnerLayout()->SetCallback(
        [](UINT event, int, KepGuiControl* control, void* context) {
            static_cast<std::vector<GuiEvent>*>(context)->push_back({ event, control->GetName() });
        },
        &innerEvents);
    // The hotkey works although the control can never hold the focus itself: keys are passed on to
    // the inner layout.
    EXPECT_TRUE(custom->HandleKeyboard(WM_KEYDOWN, 'K', 0));
    EXPECT_EQ((std::vector<GuiEvent>{ { KEPGUI_EVENT_BUTTON_CLICKED, "btOk" } }), innerEvents);
    EXPECT_FALSE(custom->CanHaveFocus());

    // Never loaded, so there is no inner layout to pass messages to. It must answer false, which
    // leaves them to others.
    CGuiCustomControl plain(dialog);
    EXPECT_FALSE(plain.MsgProc(WM_KEYDOWN, 'K', 0));
    EXPECT_FALSE(plain.HandleMouse(WM_LBUTTONDOWN, 0, 0, 0, 0));
}

TEST_F(GuiCustomControl, EventsBecomeTheHandlersWithTheDialogWindowsSounds)
{
    // Overrides each handler to write its name and the id, so a case can tell the right handler
    // from a neighbouring one.
    struct Recorder : CGuiCustomControl
    {
        explicit Recorder(KepGuiDialog* layout) : CGuiCustomControl(layout) {}
        void OnCommand(int id) override { log.push_back("OnCommand " + std::to_string(id)); }
        void OnEditEnter(int id) override { log.push_back("OnEditEnter " + std::to_string(id)); }
        void OnEditChange(int id) override { log.push_back("OnEditChange " + std::to_string(id)); }
        void OnEditTab(int id) override { log.push_back("OnEditTab " + std::to_string(id)); }
        void OnEditEscape(int id) override { log.push_back("OnEditEscape " + std::to_string(id)); }
        std::vector<std::string> log;
    };
    Recorder recorder(dialog);
    KepGuiButton button(dialog);
    KepGuiStatic label(dialog);
    // 17 is the click sound and 21 the hover sound. Hovering sounds for a button but not for a
    // label, edit events run their handler silently, and slider and scrollbar changes do neither.
    const struct
    {
        UINT event;
        int id;
        KepGuiControl* child;
        std::vector<std::string> log;
        std::vector<int> sounds;
    } cases[] = {
        { KEPGUI_EVENT_BUTTON_CLICKED, 1, &button, { "OnCommand 1" }, { 17 } },
        { KEPGUI_EVENT_RADIOBUTTON_CHANGED, 2, &label, { "OnCommand 2" }, { 17 } },
        { KEPGUI_EVENT_CHECKBOX_CHANGED, 3, &label, { "OnCommand 3" }, { 17 } },
        { KEPGUI_EVENT_CONTROL_HOVER, 1, &button, {}, { 21 } },
        { KEPGUI_EVENT_CONTROL_HOVER, 2, &label, {}, {} },
        { KEPGUI_EVENT_EDITBOX_ENTER, 4, nullptr, { "OnEditEnter 4" }, {} },
        { KEPGUI_EVENT_EDITBOX_CHANGE, 4, nullptr, { "OnEditChange 4" }, {} },
        { KEPGUI_EVENT_EDITBOX_TAB, 4, nullptr, { "OnEditTab 4" }, {} },
        { KEPGUI_EVENT_EDITBOX_ESCAPE, 4, nullptr, { "OnEditEscape 4" }, {} },
        { KEPGUI_EVENT_SLIDER_VALUE_CHANGED, 5, nullptr, {}, {} },
        { KEPGUI_EVENT_SCROLLBAR_CHANGED, 5, nullptr, {}, {} },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.event);
        recorder.log.clear();
        system.sounds.clear();
        // The control is handed over as the context, in the way a dialog would call back.
        CGuiCustomControl::DialogEventCallback(test.event, test.id, test.child, &recorder);
        EXPECT_EQ(test.log, recorder.log);
        EXPECT_EQ(test.sounds, system.sounds);
    }
    system.sounds.clear();
    // Without a control as context there is nobody to tell, and even the click sound must stay
    // out.
    CGuiCustomControl::DialogEventCallback(KEPGUI_EVENT_BUTTON_CLICKED, 1, &button, nullptr);
    EXPECT_TRUE(system.sounds.empty());
}

TEST_F(GuiCustomControl, ShowMessageBoxHandsTheFiveValuesToTheStageManager)
{
    RecordingMessageBoxHost boxes;
    ScopedMessageBoxHost handed(&boxes);
    int target = 0;
    // Code 33, the object and 3 belong together as the message sent on yes. No message is set for
    // the other answer.
    CGuiCustomControl::ShowMessageBox(L"Kick?", 2, 33, &target, 3);
    ASSERT_EQ(1u, boxes.boxes.size());
    const RecordingMessageBoxHost::Box& box = boxes.boxes[0];
    EXPECT_EQ(L"Kick?", box.text);
    EXPECT_EQ(2, box.mode);
    EXPECT_EQ(33, box.yes.m_code);
    EXPECT_EQ(&target, box.yes.m_object);
    EXPECT_EQ(3, box.yes.m_value);
    EXPECT_FALSE(box.hasNo);
}

TEST_F(GuiCustomControl, AFailedInnerLoadFailsTheLayoutAndFreesTheControlOnceWithItsInnerLayout)
{
    struct Case
    {
        const char* why;
        const char* file;
        const GuiControlBinding* cardTable;
        int made;
    };
    // The first row can be bound and the second cannot, so the card fails halfway through its
    // table. It has two rows like kCardTable, which lets g_cardRows stay as it is.
    const GuiControlBinding missingRow[] = { { 0, "stName", 0 }, { 1, "btMissing", 1 } };
    // The count made shows where loading stopped. In the last case it is the plain control and
    // then the card, so ctOuter was never reached.
    const Case cases[] = {
        { "inner file missing", "Res/Script/Gui/Gui_CustomMissingFile.xml", kCardTable, 1 },
        // The nested control of the inner layout goes with it.
        { "inner text key missing", "Res/Script/Gui/Gui_CustomMissingKey.xml", kCardTable, 2 },
        // The plain control before the card stays in the host until the host goes.
        { "bound child missing", "Res/Script/Gui/Gui_CustomHost.xml", missingRow, 2 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.why);
        g_counts = ControlCounts();
        g_cardTable = test.cardTable;
        KepGuiDialog* layout = new KepGuiDialog();
        layout->Init(nullptr, nullptr);
        EXPECT_FALSE(layout->LoadFromFile(test.file, "set"));
        // Controls that were already added go with the layout, so the counts may only be compared
        // after this.
        layout->Release();
        EXPECT_EQ(test.made, g_counts.made);
        // Equal counts mean that the failing control was freed once: a leak would leave fewer
        // destroyed, a second release more.
        EXPECT_EQ(g_counts.made, g_counts.destroyed);
    }
}

TEST_F(GuiCustomControl, AFailedLoadLeavesTheLoadersReferenceAlone)
{
    CountedCustomControl* control = new CountedCustomControl(dialog, 12);
    // Stands for the loader's reference next to the creator's, which makes two.
    control->AddRef();
    const GuiControlBinding missingRow[] = { { 0, "btMissing", 1 } };
    // The first load fails on the file, the second only when binding its row. The second therefore
    // has an inner layout in hand that it must drop again.
    EXPECT_FALSE(control->LoadLayout("GuiCtrl_Nowhere.xml", nullptr, 0, nullptr));
    EXPECT_FALSE(control->LoadLayout("GuiCtrl_Test.xml", missingRow, 1, nullptr));
    EXPECT_EQ(nullptr, control->GetInnerLayout());
    EXPECT_EQ(nullptr, control->GetFirstChild());
    // A failed load must not release the control itself. If it did, the two releases below would
    // run on a freed object.
    EXPECT_EQ(2, control->GetRefCount());
    control->Release();
    EXPECT_EQ(0, g_counts.destroyed);
    control->Release();
    EXPECT_EQ(1, g_counts.destroyed);
}

TEST_F(GuiCustomControl, InnerLayoutIsDrawnAtTheHostsOriginBetweenTheHostsSpriteBatches)
{
    ASSERT_TRUE(LoadHost());
    // Emptied after loading, so that only what this Render draws is searched.
    d3dx.log.Clear();
    host.GetLayout()->Render();
    bool found = false;
    for (const DrawLogEntry& entry : d3dx.log.Of("font.DrawTextW"))
    {
        if (entry.text != L"Inner")
            continue;
        // Host (40, 30) + control (100, 50) + label (10, 5); the card's own label is at x 200.
        if (entry.rect.left == 150 && entry.rect.top == 85)
            found = true;
    }
    EXPECT_TRUE(found);
}

namespace
{

// A view that counts its model draws instead of drawing, so no model has to be loaded.
class TestView : public CGuiModelViewControl
{
public:
    explicit TestView(KepGuiDialog* layout) : CGuiModelViewControl(layout, 18) {}
    void RenderModel() override { ++m_models; }
    int m_models = 0;
};

}

TEST_F(GuiCustomControl, DraggingAcrossTheViewTurnsTheModelByItsShareOfAFullTurn)
{
    // The turn is the distance dragged over the width, times 6.28. From 250 to 150 on a width of
    // 200 gives -100 / 200 * 6.28 = -3.14. Width 0 would divide by zero and must leave the angle
    // alone.
    const struct
    {
        const char* why;
        int width;
        int fromX, toX;
        float turned;
    } cases[] = {
        { "full width to the right", 200, 100, 300, 6.28f },
        { "half width to the left", 200, 250, 150, -3.14f },
        { "width 0 never turns", 0, 100, 300, 0.0f },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.why);
        TestView view(dialog);
        view.SetSize(200, 100);
        view.SetPosition(100, 0);
        ASSERT_TRUE(view.OnInit());
        EXPECT_TRUE(view.HandleMouse(WM_LBUTTONDOWN, test.fromX, 10, 0, 0));
        // The width the move meets is the one that counts.
        view.SetSize(test.width, 100);
        view.HandleMouse(WM_MOUSEMOVE, test.toX, 10, 0, 0);
        EXPECT_NEAR(test.turned, view.GetRotation(), 1e-4f);
        EXPECT_TRUE(view.HandleMouse(WM_LBUTTONUP, test.toX, 10, 0, 0));
        EXPECT_FALSE(view.IsDragging());
        // The drag has already ended, so a second release is not the view's and is answered with
        // false.
        EXPECT_FALSE(view.HandleMouse(WM_LBUTTONUP, test.toX, 10, 0, 0));
    }
}

TEST_F(GuiCustomControl, LeavingTheViewStopsTheDragUntilTheNextPress)
{
    // Added to the dialog, unlike the views on the stack above, because it is the dialog that
    // tells a control the mouse has left it.
    TestView* view = Add<TestView>("View", 100, 0, 200, 100);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 120, 10));
    Send(WM_MOUSEMOVE, 170, 10);
    EXPECT_NEAR(1.57f, view->GetRotation(), 1e-4f);
    // The view spans x 100 to 300, so 400 is outside and ends the drag with the button still down.
    // Coming back to 120 must then not turn the model.
    Send(WM_MOUSEMOVE, 400, 10);
    EXPECT_FALSE(view->IsDragging());
    Send(WM_MOUSEMOVE, 120, 10);
    EXPECT_NEAR(1.57f, view->GetRotation(), 1e-4f);
    Send(WM_LBUTTONUP, 120, 10);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 120, 10));
    Send(WM_MOUSEMOVE, 170, 10);
    // A new press starts from the angle reached so far: 50 of 200 pixels add another 1.57 to the
    // 1.57 kept.
    EXPECT_NEAR(3.14f, view->GetRotation(), 1e-4f);
    // OnInit starts the view facing front again.
    view->OnInit();
    EXPECT_EQ(0.0f, view->GetRotation());
}

TEST_F(GuiCustomControl, TheEndOfADragLeavesTheFocusOnAControlOfTheViewsOwnLayoutOnly)
{
    TestView* view = Add<TestView>("View", 100, 0, 200, 100);
    KepGuiButton* beside = Add<KepGuiButton>("Beside", 0, 200, 80, 20);
    // A control of another layout, as a stage's line under a popup's view.
    // Released (its focus given up first) on every way out of the test.
    std::unique_ptr<KepGuiDialog, void (*)(KepGuiDialog*)> elsewhere(new KepGuiDialog(),
                                                                     [](KepGuiDialog* layout)
                                                                     {
                                                                         // The focus is shared by all dialogs, so it is
                                                                         // cleared before the layout that may hold the
                                                                         // focused control is released.
                                                                         KepGuiDialog::ClearFocus();
                                                                         layout->Release();
                                                                     });
    elsewhere->Init(nullptr, nullptr);
    KepGuiButton* outside = new KepGuiButton(elsewhere.get());
    elsewhere->InitControl(outside);
    // With no parser the size comes from this template alone; 80 x 20 gives the button a real
    // area.
    KepGuiControlTemplate place;
    place.m_w = 80;
    place.m_h = 20;
    ASSERT_TRUE(outside->LoadFromXml("Outside", nullptr, &place));
    elsewhere->AddControl(outside);
    // The second case is the reason for the rule: keys would otherwise keep going to a control
    // outside the view's layout after the user has turned the model.
    const struct
    {
        const char* why;
        KepGuiControl* focusBefore;
        KepGuiControl* focusAfter;
    } cases[] = {
        { "a control beside the view keeps it", beside, beside },
        { "a control of another layout loses it", outside, nullptr },
        { "nobody had it", nullptr, nullptr },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.why);
        KepGuiDialog::RequestFocus(test.focusBefore);
        ASSERT_EQ(test.focusBefore, KepGuiDialog::GetFocusControl());
        EXPECT_TRUE(view->HandleMouse(WM_LBUTTONDOWN, 120, 10, 0, 0));
        EXPECT_EQ(test.focusBefore, KepGuiDialog::GetFocusControl()) << "the view takes no focus";
        // The focus is decided on release, not on press: the check before this line still finds it
        // where it was.
        EXPECT_TRUE(view->HandleMouse(WM_LBUTTONUP, 120, 10, 0, 0));
        EXPECT_EQ(test.focusAfter, KepGuiDialog::GetFocusControl());
    }
}

TEST_F(GuiCustomControl, ADisabledOrHiddenViewIgnoresTheMouseAndOneWithoutDragRotationPassesItOn)
{
    TestView view(dialog);
    view.SetSize(200, 100);
    // Each switch is set back before the next one is tried, so every false has a single cause.
    view.SetEnabled(false);
    EXPECT_FALSE(view.HandleMouse(WM_LBUTTONDOWN, 10, 10, 0, 0));
    view.SetEnabled(true);
    view.SetVisible(false);
    EXPECT_FALSE(view.HandleMouse(WM_LBUTTONDOWN, 10, 10, 0, 0));
    view.SetVisible(true);
    // The view is enabled and visible again here, so the false shows that a press it has no use
    // for stays free for others.
    view.SetDragRotation(false);
    EXPECT_FALSE(view.HandleMouse(WM_LBUTTONDOWN, 10, 10, 0, 0));
    EXPECT_FALSE(view.IsDragging());
}

TEST_F(GuiCustomControl, TheViewDrawsItsModelBetweenTheLayoutsSpriteBatches)
{
    TestView* view = Add<TestView>("View", 100, 0, 200, 100);
    // Done before the log is emptied, so that its own entries do not count as part of the view's
    // drawing.
    dialog->ApplyRenderStates();
    d3dx.log.Clear();
    view->Render();
    EXPECT_EQ(1, view->m_models);
    const std::vector<std::string> sequence = d3dx.log.Sequence();
    // Guards front and back, which need a filled list, and makes sure that the two are separate
    // entries.
    ASSERT_GE(sequence.size(), 2u);
    // The view ends the layout's open sprite batch before the model and begins a new one after it,
    // so that the controls drawn next find the batch open as they expect.
    EXPECT_EQ("sprite.End", sequence.front());
    EXPECT_EQ("sprite.Begin", sequence.back());
}
