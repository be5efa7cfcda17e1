#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class KepGuiEditBox;

// Asks another player for friendship by name: OK stays disabled for an empty name and for the
// current character's own name in any letter case. The answer (8002) is the messenger data's.
class CGuiPopReqFriend : public CGuiDialogWindow
{
public:
    enum
    {
        IdName = 0,
        IdOK = 1,
        IdCancel = 2,
        BindingCount = 3,
        NameLimit = 12,
    };

    CGuiPopReqFriend();
    ~CGuiPopReqFriend() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnEditChange(int id) override;

private:
    KepGuiEditBox* m_name;
};
