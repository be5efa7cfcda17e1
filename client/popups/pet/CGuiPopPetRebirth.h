#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>
#include <vector>

class CGuiCtrlPetInfo;
class KepGuiScrollBar;

// Revives one of the account's dead pets with a revival item of the pocket: the dead pets as
// they were at opening, one at a time; OK sends the item and the pet and waits for the answer.
class CGuiPopPetRebirth : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdScrollBar = 2,
        IdPet = 3,
        IdName = 4,
        BindingCount = 5,
        PreviewSlot = 10,
    };

    CGuiPopPetRebirth();
    ~CGuiPopPetRebirth() override;

    void CreateInParent(CGuiWindow* parent) override;
    // False without dead pets: the popup does not open.
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;
    bool OnPacket(CReceivePacket* packet) override;

    // The owner's revival item, before it opens the popup.
    void SetUseItemId(uint32_t uid) { m_itemId = uid; }
    uint32_t GetUseItemId() const { return m_itemId; }
    int GetSelected() const { return m_selected; }
    int GetDeadPetCount() const { return m_deadCount; }
    CGuiCtrlPetInfo* GetCell() const { return m_cell; }

private:
    void Close();

    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlPetInfo* m_cell;
    std::vector<CPetInfo> m_deadPets;
    int m_deadCount;
    int m_selected;
    uint32_t m_itemId;
};
