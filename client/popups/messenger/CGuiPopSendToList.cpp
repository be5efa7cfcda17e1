/*
 * Offers the player's other characters and friends as two scrollable lists and lets the parent
 * window fetch the chosen name. OnOpen builds both lists once, so later changes to the friends do
 * not show until it runs again. Changing tab goes through SelectList, which returns to the top;
 * scrolling changes only m_scrollPos and clicking a row only m_selected. Refresh then redraws the
 * rows from those two values. On OK the parent is notified and reads the result with
 * GetSelectedName.
 */
#include "client/popups/messenger/CGuiPopSendToList.h"

#include "client/data/CMessenger.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/messenger/MessengerTexts.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopSendToList::BindingCount] = {
    { 0, "btOK", 1 },          { 1, "btCancel", 1 },      { 2, "rbTabMyChar", 3 },   { 3, "rbTabFriends", 3 },
    { 4, "sbScrollBar", 10 },  { 5, "stCharIcon00", 0 },  { 6, "stCharIcon01", 0 },  { 7, "stCharIcon02", 0 },
    { 8, "stCharIcon03", 0 },  { 9, "stCharIcon04", 0 },  { 10, "stCharIcon05", 0 }, { 11, "stCharIcon06", 0 },
    { 12, "stCharIcon07", 0 }, { 13, "stCharIcon08", 0 }, { 14, "stCharIcon09", 0 }, { 15, "rbFriend00", 3 },
    { 16, "rbFriend01", 3 },   { 17, "rbFriend02", 3 },   { 18, "rbFriend03", 3 },   { 19, "rbFriend04", 3 },
    { 20, "rbFriend05", 3 },   { 21, "rbFriend06", 3 },   { 22, "rbFriend07", 3 },   { 23, "rbFriend08", 3 },
    { 24, "rbFriend09", 3 },
};

// Lets a null control through as a null radio button, so callers need to test only the result.
KepGuiRadioButton* RadioOf(KepGuiControl* control)
{
    return control != nullptr ? control->AsRadioButton() : nullptr;
}

void Check(KepGuiRadioButton* radio, bool checked)
{
    if (radio != nullptr)
        radio->SetChecked(checked, false);
}
}

CGuiPopSendToList::CGuiPopSendToList()
    : m_friendsAllowed(true), m_ownCharsAllowed(true), m_currentList(ListOwnChars), m_scrollPos(0), m_selected(0),
      m_tabs(), m_scrollBar(nullptr)
{
}

CGuiPopSendToList::~CGuiPopSendToList()
{
    Destroy();
}

void CGuiPopSendToList::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_SendToList.xml", kBindings, BindingCount, nullptr, false))
        return;
    // The tabs are stored by list id, so that m_currentList picks both the tab and its list.
    m_tabs[ListOwnChars] = RadioOf(GetControl(IdTabMyChar));
    m_tabs[ListFriends] = RadioOf(GetControl(IdTabFriends));
    m_scrollBar = GetControl(IdScrollBar)->AsScrollBar();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetVisibleCount(RowCount);
        m_scrollBar->UpdateThumbRect();
    }
    CenterInParent();
    SetOpen(false);
}

// Fills both lists, whichever of them is allowed, so a tab change needs no rebuilding. The
// character being played is left out by an exact name comparison.
void CGuiPopSendToList::BuildLists()
{
    m_lists[ListOwnChars].clear();
    const wchar_t* current = CurrentCharName();
    for (int index = 0; index < g_userInfo.GetCharCount(); ++index)
    {
        const CCharInfo* character = g_userInfo.GetCharByIndex(index);
        // A character not named yet cannot receive anything.
        if (character == nullptr || character->m_created == 0 || std::wcscmp(character->m_name, current) == 0)
            continue;
        m_lists[ListOwnChars].push_back({ character->m_name, character->m_charType });
    }
    m_lists[ListFriends].clear();
    CMessenger* messenger = CMessenger::GetInstance();
    for (int index = 0; index < messenger->GetFriendCount(); ++index)
    {
        const CFriendInfo* friendRecord = messenger->GetFriend(index);
        m_lists[ListFriends].push_back({ friendRecord->m_name, friendRecord->m_charType });
    }
}

bool CGuiPopSendToList::OnOpen()
{
    // Own characters come first when both lists are allowed.
    m_currentList = m_ownCharsAllowed ? ListOwnChars : ListFriends;
    Check(m_tabs[m_currentList], true);
    // Finding the other tab by subtraction needs the two list ids to be 0 and 1.
    Check(m_tabs[1 - m_currentList], false);
    EnableControl(m_tabs[ListOwnChars], m_ownCharsAllowed);
    EnableControl(m_tabs[ListFriends], m_friendsAllowed);
    // The lists first, so that the scroll range is the new list's.
    BuildLists();
    SelectList();
    Refresh();
    return true;
}

// Needs the lists already built, as the scroll range is taken from the current one's size. It does
// not redraw the rows, so its callers run Refresh afterwards.
void CGuiPopSendToList::SelectList()
{
    m_scrollPos = 0;
    m_selected = 0;
    Check(RadioOf(GetControl(IdFirstRow)), true);
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetTrackRange(0, int(m_lists[m_currentList].size()));
        m_scrollBar->SetTrackPos(0, true, false);
    }
}

void CGuiPopSendToList::Refresh()
{
    const std::vector<Entry>& list = m_lists[m_currentList];
    for (int row = 0; row < RowCount; ++row)
    {
        // Scrolled to 3, row 2 shows entry 5; in a list of 5 entries, whose last index is 4, that
        // row is hidden.
        const int entry = m_scrollPos + row;
        const bool shown = entry >= 0 && entry < int(list.size());
        KepGuiControl* icon = GetControl(IdFirstIcon + row);
        KepGuiRadioButton* radio = RadioOf(GetControl(IdFirstRow + row));
        ShowControl(icon, shown);
        ShowControl(radio, shown);
        if (shown)
        {
            if (icon != nullptr)
                SetElementSetChecked(icon, list[size_t(entry)].m_charType);
            if (radio != nullptr)
                radio->SetText(list[size_t(entry)].m_name.c_str());
        }
        // Every row is unchecked first and the selected one checked after the loop, because
        // scrolling moves the selection to another row.
        Check(radio, false);
    }
    // m_selected is an index into the list, not a row, so it survives scrolling. With entry 4
    // selected, position 3 checks row 1, while position 5 gives -1 and no row is checked.
    const int shownRow = m_selected - m_scrollPos;
    if (shownRow >= 0 && shownRow < RowCount)
        Check(RadioOf(GetControl(IdFirstRow + shownRow)), true);
}

const wchar_t* CGuiPopSendToList::GetSelectedName() const
{
    const std::vector<Entry>& list = m_lists[m_currentList];
    // This also covers an empty list, where the default selection 0 is already past the end.
    if (m_selected < 0 || m_selected >= int(list.size()))
        return nullptr;
    return list[size_t(m_selected)].m_name.c_str();
}

void CGuiPopSendToList::SetFriendsAllowed(bool allowed)
{
    m_friendsAllowed = allowed;
    // Applies the change at once, at the price of the current tab, scroll position and selection,
    // which all start over.
    OnOpen();
}

void CGuiPopSendToList::SetOwnCharsAllowed(bool allowed)
{
    m_ownCharsAllowed = allowed;
    OnOpen();
}

void CGuiPopSendToList::OnCommand(int id)
{
    if (id == IdOK)
    {
        // The parent is told before the box closes and even when nothing is selected, so it must
        // be ready for a null name.
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyChosen, this, 0);
        SetOpen(false);
        return;
    }
    if (id == IdCancel)
    {
        SetOpen(false);
        return;
    }
    if (id == IdTabMyChar || id == IdTabFriends)
    {
        m_currentList = id == IdTabMyChar ? ListOwnChars : ListFriends;
        SelectList();
    }
    else if (id >= IdFirstRow && id < IdFirstRow + RowCount)
    {
        // Turns the clicked row into a list index: id 17 is row 2, which at scroll position 3
        // selects entry 5.
        m_selected = m_scrollPos + id - IdFirstRow;
    }
    Refresh();
}

void CGuiPopSendToList::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        // Only the view moves here; the selected entry stays the same even when it scrolls out of
        // sight.
        m_scrollPos = m_scrollBar->GetTrackPos();
        Refresh();
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}
