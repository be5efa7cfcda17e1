#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class CGuiCtrlPetInfo;
class KepGuiEditBox;
class KepGuiScrollBar;

// Renames one of the account's pets with a rename item of the pocket: the pets one at a time
// (opened on the current one), its present name and the new one, checked here before it is sent
// with the item; the popup waits for the answer.
class CGuiPopPetRename : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdScrollBar = 2,
        IdPet = 3,
        IdName = 4,
        IdNewName = 5,
        BindingCount = 6,
        NameLimit = 12,
        NotifyDataChanged = 37,
        PreviewSlot = 10,
    };

    CGuiPopPetRename();
    ~CGuiPopPetRename() override;

    void CreateInParent(CGuiWindow* parent) override;
    // False without pets: the popup does not open.
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;
    bool OnPacket(CReceivePacket* packet) override;

    // The owner's rename item, before it opens the popup.
    void SetUseItemId(uint32_t uid) { m_itemId = uid; }
    uint32_t GetUseItemId() const { return m_itemId; }
    int GetSelected() const { return m_selected; }
    CGuiCtrlPetInfo* GetCell() const { return m_cell; }

private:
    void Close();
    void SendRename();

    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlPetInfo* m_cell;
    KepGuiEditBox* m_newName;
    int m_selected;
    uint32_t m_itemId;
    // What the last request asked: an answer that comes after its wait renames that pet with that
    // name, whatever the popup shows by then. A type of -1: nothing asked.
    int m_sentType;
    wchar_t m_sentName[CPetInfo::NameUnits];
};
