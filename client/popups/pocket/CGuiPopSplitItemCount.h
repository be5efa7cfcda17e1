#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class KepGuiEditBox;

// Asks how many pieces to take off a stack (at least 1, fewer than the stack holds), with minus
// and plus buttons, and sends the split on OK without waiting (the pocket screen reads the answer).
class CGuiPopSplitItemCount : public CGuiDialogWindow
{
public:
    static const int MaxDigits = 3;
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdCount = 2,
        IdMinus = 3,
        IdPlus = 4,
        BindingCount = 5,
    };

    CGuiPopSplitItemCount();
    ~CGuiPopSplitItemCount() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;

    // The owner's choice, before it opens the popup.
    void SetItem(uint32_t uid) { m_uid = uid; }
    uint32_t GetItemId() const { return m_uid; }

private:
    void SetCount(int count);

    uint32_t m_uid;
    KepGuiEditBox* m_count;
};
