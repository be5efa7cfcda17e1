#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class KepGuiEditBox;

// Deleting a character: Yes is enabled only while the field holds exactly "OK"; the stage asks
// once more and deletes.
class CGuiPopCharDelete : public CGuiDialogWindow
{
public:
    enum
    {
        IdYes = 0,
        IdNo = 1,
        IdConfirm = 2,
        BindingCount = 3,
        NotifyDelete = 30,
        MaxConfirmLength = 10,
    };

    CGuiPopCharDelete();
    ~CGuiPopCharDelete() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

private:
    KepGuiEditBox* m_confirm;
};
