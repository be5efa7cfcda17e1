#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

class KepGuiEditBox;

// The password of a private room; the owner reads it after the notification 31 with value 0.
class CGuiPopPassword : public CGuiDialogWindow
{
public:
    enum
    {
        IdOk = 0,
        IdCancel = 1,
        IdPassword = 2,
        BindingCount = 3,
        NotifyJoin = 31,
        MaxPasswordLength = 12,
    };

    CGuiPopPassword();
    ~CGuiPopPassword() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;
    void OnEditEscape(int id) override;

    std::wstring GetPassword() const;

private:
    KepGuiEditBox* m_password;
};
