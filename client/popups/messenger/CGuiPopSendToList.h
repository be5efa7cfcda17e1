#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>
#include <vector>

class KepGuiRadioButton;
class KepGuiScrollBar;

// The receiver chooser of the gift and parcel popups: the account's other characters (list 0)
// and the friends (list 1), ten rows at a time with a scroll bar. OK tells the owner (code 68
// with the chooser).
class CGuiPopSendToList : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdTabMyChar = 2,
        IdTabFriends = 3,
        IdScrollBar = 4,
        IdFirstIcon = 5,
        IdFirstRow = 15,
        BindingCount = 25,
        RowCount = 10,
        ListOwnChars = 0,
        ListFriends = 1,
        NotifyChosen = 68,
    };

    struct Entry
    {
        std::wstring m_name;
        int m_charType;
    };

    CGuiPopSendToList();
    ~CGuiPopSendToList() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    // Null without a selected entry.
    const wchar_t* GetSelectedName() const;
    void SetFriendsAllowed(bool allowed);
    void SetOwnCharsAllowed(bool allowed);

    int GetCurrentList() const { return m_currentList; }
    const std::vector<Entry>& GetList(int list) const { return m_lists[list]; }
    int GetSelected() const { return m_selected; }
    int GetScrollPos() const { return m_scrollPos; }

private:
    void SelectList();
    void BuildLists();

    std::vector<Entry> m_lists[2];
    bool m_friendsAllowed;
    bool m_ownCharsAllowed;
    int m_currentList;
    int m_scrollPos;
    int m_selected;
    KepGuiRadioButton* m_tabs[2];
    KepGuiScrollBar* m_scrollBar;
};
