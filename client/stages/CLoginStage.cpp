/*
 * Runs the built-in login screen. CreateWithId loads the layout and keeps pointers to the id,
 * password and remember boxes; a null m_userId then tells the other methods that the layout did
 * not load. Enter in either text box and the login button both end in LogIn, which hands the id
 * and password to CGameNet, connects, saves the remember choice and moves on to the character
 * selection. A failed connection leaves the player on this screen with a message.
 */
#include "client/stages/CLoginStage.h"

#include "client/config/CClientContext.h"
#include "client/config/WebPages.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/PopupServices.h"
#include "client/stages/CStageManager.h"

#include <cwchar>

namespace
{
// Each id equals the matching Id constant of CLoginStage, and the kinds must suit the As... calls
// in CreateWithId, whose results are used without a null test.
const GuiControlBinding kBindings[CLoginStage::BindingCount] = {
    { 0, "stCopyRight", KEPGUI_CONTROL_STATIC },    { 1, "imeID", KEPGUI_CONTROL_IMEEDITBOX },
    { 2, "ebPassword", KEPGUI_CONTROL_EDITBOX },    { 3, "chkRememberID", KEPGUI_CONTROL_CHECKBOX },
    { 4, "btLogin", KEPGUI_CONTROL_BUTTON },        { 5, "btSignUp", KEPGUI_CONTROL_BUTTON },
    { 6, "btChangePasswd", KEPGUI_CONTROL_BUTTON }, { 7, "btExit", KEPGUI_CONTROL_BUTTON },
};

const int NotifyQuit = CStageManager::NotifyQuit;
}

CLoginStage::CLoginStage() : m_userId(nullptr), m_password(nullptr), m_rememberId(nullptr)
{
}

CLoginStage::~CLoginStage()
{
    CLoginStage::Destroy();
}

void CLoginStage::Destroy()
{
    m_fullSizeMsg.Destroy();
    m_userId = nullptr;
    m_password = nullptr;
    m_rememberId = nullptr;
    CStage::Destroy();
}

void CLoginStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    m_fullSizeMsg.CreateInParent(this);
    if (!LoadLayout("Gui_Login.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_userId = GetControl(IdUserId)->AsIMEEditBox();
    m_password = GetControl(IdPassword)->AsEditBox();
    m_rememberId = GetControl(IdRememberId)->AsCheckBox();
    m_password->SetPasswordMode(true);
    m_password->SetMaxLength(MaxPasswordLength);
    GetStatic(IdCopyRight)->SetText(g_clientContext.GetLegalText());
}

bool CLoginStage::OnOpen()
{
    if (m_userId == nullptr)
        return true;
    const CClientOptions& options = g_clientContext.GetOptions();
    m_userId->SetText(options.m_userId, false);
    m_rememberId->SetChecked(options.m_rememberId != 0, false);
    // A remembered id puts the focus straight into the password box; an empty one puts it into the
    // id box.
    KepGuiDialog::RequestFocus(m_userId->GetText()[0] == L'\0' ? static_cast<KepGuiControl*>(m_userId) : m_password);
    return true;
}

void CLoginStage::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_EDITBOX_TAB && m_userId != nullptr)
    {
        // Tab swaps between the two boxes; the event still goes on to CStage below.
        if (control == m_userId)
            KepGuiDialog::RequestFocus(m_password);
        else if (control == m_password)
            KepGuiDialog::RequestFocus(m_userId);
    }
    CStage::OnGuiEvent(event, controlId, control);
}

void CLoginStage::OnEditEnter(int id)
{
    if (id == IdUserId || id == IdPassword)
        LogIn();
}

void CLoginStage::OnCommand(int id)
{
    switch (id)
    {
    case IdLogin:
        LogIn();
        break;
    case IdSignUp:
        if (!OpenHomepage())
            ShowPopupMessageKey("MSG_WORK_IN_PROGRESS", 1);
        break;
    case IdChangePasswd:
        if (!OpenSecondPage())
            ShowPopupMessageKey("MSG_WORK_IN_PROGRESS", 1);
        break;
    case IdExit:
        ShowPopupMessageKey("MSG_WANNA_QUIT_GAME", 2, NotifyQuit);
        break;
    default:
        break;
    }
}

void CLoginStage::LogIn()
{
    CGameNet* session = GetGameNet();
    if (m_userId == nullptr || session == nullptr)
        return;
    // The extra zeroed element keeps the copy terminated, because wcsncpy adds no terminator to a
    // text of 128 characters or more.
    wchar_t userId[MaxUserIdLength + 1] = {};
    std::wcsncpy(userId, m_userId->GetText(), MaxUserIdLength);
    char password[CGameNet::SessionTextBytes] = {};
    m_password->GetTextA(password, sizeof password, CP_ACP);
    // ConnectLoginServer takes no arguments, so the identity has to be set before it is called.
    CGameNet::SetLoginIdentity(userId, password);
    // A plain memset of a buffer that is not read again may be optimised away; SecureZeroMemory is
    // not.
    SecureZeroMemory(password, sizeof password);
    if (!session->ConnectLoginServer())
    {
        // The password must not stay in memory until the next attempt.
        CGameNet::SetLoginIdentity(userId, nullptr);
        ShowPopupMessage(L"Failed to login.", 1);
        return;
    }
    // Saved only after a successful connection, so a failed attempt leaves the stored options as
    // they were.
    RememberUserId(userId);
    ::ChangeStage(CStageManager::StageCharSelect);
}

void CLoginStage::RememberUserId(const wchar_t* userId)
{
    const bool remember = m_rememberId->GetChecked();
    // An unticked box stores an empty id, which also erases one remembered earlier.
    g_clientContext.SetUserIdText(remember ? userId : L"");
    g_clientContext.GetOptions().m_rememberId = remember ? 1 : 0;
    g_clientContext.SaveOptions();
}
