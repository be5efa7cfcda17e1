#pragma once

#include "client/popups/options/CGuiPopFullSizeMsg.h"
#include "client/stages/CStage.h"

class KepGuiCheckBox;
class KepGuiEditBox;
class KepGuiIMEEditBox;

// Stage 1: the built-in login screen, used when the configuration turns it on. It logs in with
// the typed id and password, keeps the remember-id choice in the options and goes on to the
// character selection.
class CLoginStage : public CStage
{
public:
    enum
    {
        IdCopyRight = 0,
        IdUserId = 1,
        IdPassword = 2,
        IdRememberId = 3,
        IdLogin = 4,
        IdSignUp = 5,
        IdChangePasswd = 6,
        IdExit = 7,
        BindingCount = 8,
        MaxPasswordLength = 16,
        MaxUserIdLength = 128,
    };

    CLoginStage();
    ~CLoginStage() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;
    void OnEditEnter(int id) override;
    void OnCommand(int id) override;

    KepGuiIMEEditBox* GetUserIdBox() const { return m_userId; }
    KepGuiEditBox* GetPasswordBox() const { return m_password; }
    KepGuiCheckBox* GetRememberBox() const { return m_rememberId; }
    // The full-screen notice; built with the stage, nothing opens it.
    CGuiPopFullSizeMsg& GetFullSizeMsg() { return m_fullSizeMsg; }

private:
    void LogIn();
    void RememberUserId(const wchar_t* userId);

    KepGuiIMEEditBox* m_userId;
    KepGuiEditBox* m_password;
    KepGuiCheckBox* m_rememberId;
    CGuiPopFullSizeMsg m_fullSizeMsg;
};
