/*
 * Creates, opens and traces the popups shared by the screens, and passes notifications on to them.
 * A popup has to be made with GetSharedPopup before OpenSharedPopup can show it. The open flags
 * remember what was traced as opened, so that TraceClosedPopups reports each closing once.
 */
#include "client/stages/CStage.h"

#include "client/Tennis/ILiveMatch.h"
#include "client/config/RunTrace.h"
#include "client/data/UserInfo.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/popups/messenger/CGuiPopMessenger.h"
#include "client/popups/options/CGuiPopOption.h"

namespace
{

// By type, as the traces name them.
const char* const kSharedPopupNames[CStage::SharedPopupCount] = { "options", "messenger", "my info", "guild" };

// Gives null for an unknown type. The caller owns the new window.
CGuiDialogWindow* MakeSharedPopup(int type)
{
    switch (type)
    {
    case CStage::PopupOption:
        return new CGuiPopOption();
    case CStage::PopupMessenger:
        return new CGuiPopMessenger();
    case CStage::PopupMyInfo:
        return new CGuiPopMyInfo();
    case CStage::PopupGuildSystem:
        return new CGuiPopGuildSystem();
    default:
        return nullptr;
    }
}

}

CStage::CStage() : m_matchHost(nullptr), m_sharedPopups(), m_tracedOpen()
{
}

TennisGameMgr* CStage::GetMatch() const
{
    return m_matchHost != nullptr ? m_matchHost->GetMatch() : nullptr;
}

// Destroy takes the windows down but keeps the popup objects, so they are deleted here, after it.
CStage::~CStage()
{
    CStage::Destroy();
    for (CGuiDialogWindow*& popup : m_sharedPopups)
    {
        delete popup;
        popup = nullptr;
    }
}

void CStage::Destroy()
{
    CGuiDialogWindow::Destroy();
    for (CGuiDialogWindow* popup : m_sharedPopups)
    {
        if (popup != nullptr)
            popup->Destroy();
    }
}

CGuiDialogWindow* CStage::GetSharedPopup(int type)
{
    if (type < 0 || type >= SharedPopupCount)
        return nullptr;
    if (m_sharedPopups[type] != nullptr)
        return m_sharedPopups[type];
    // Created once: making the window again would load a second layout and close an open popup.
    CGuiDialogWindow* popup = MakeSharedPopup(type);
    if (popup == nullptr)
        return nullptr;
    popup->CreateInParent(this);
    // Shown only through OpenSharedPopup.
    popup->SetOpen(false);
    m_sharedPopups[type] = popup;
    return popup;
}

// The lookup also guards the arrays below: a type out of range gives null and returns before it is
// used as an index.
bool CStage::OpenSharedPopup(int type)
{
    CGuiDialogWindow* popup = FindSharedPopup(type);
    if (popup == nullptr || !OpenPopup(popup, true))
        return false;
    m_tracedOpen[type] = true;
    TraceRunLine("popup %s opened\n", kSharedPopupNames[type]);
    return true;
}

// Polls instead of being told, since a popup can close by itself. Clearing the flag keeps the next
// call from tracing the same closing again.
void CStage::TraceClosedPopups()
{
    for (int type = 0; type < SharedPopupCount; ++type)
    {
        if (!m_tracedOpen[type] || (m_sharedPopups[type] != nullptr && m_sharedPopups[type]->IsOpen()))
            continue;
        m_tracedOpen[type] = false;
        TraceRunLine("popup %s closed\n", kSharedPopupNames[type]);
    }
}

CGuiDialogWindow* CStage::FindSharedPopup(int type) const
{
    return type >= 0 && type < SharedPopupCount ? m_sharedPopups[type] : nullptr;
}

// Refreshes the popup or the screen first, then passes the code to the base in every case. A popup
// that was never made needs no update.
void CStage::OnNotify(int code, void* object, int value)
{
    if (code == NotifyPlayerChanged && m_sharedPopups[PopupMyInfo] != nullptr)
    {
        CCharInfo* character = g_userInfo.GetCurrentChar();
        if (character != nullptr)
            static_cast<CGuiPopMyInfo*>(m_sharedPopups[PopupMyInfo])->SetCharInfo(*character);
    }
    if (code == NotifyMessengerChanged && m_sharedPopups[PopupMessenger] != nullptr)
        Refresh();
    CGuiDialogWindow::OnNotify(code, object, value);
}
