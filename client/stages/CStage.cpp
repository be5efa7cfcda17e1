#include "CStage.h"

#include "CGuiPopGuildSystem.h"
#include "CGuiPopOption.h"
#include "NotBuiltYet.h"
#include "UserInfo.h"

namespace
{

CGuiDialogWindow* MakeSharedPopup(int type)
{
    switch (type)
    {
    case CStage::PopupOption:
        return new CGuiPopOption();
    case CStage::PopupMessenger:
        return CreateMessengerPopup();
    case CStage::PopupMyInfo:
        return CreateMyInfoPopup();
    case CStage::PopupGuildSystem:
        return new CGuiPopGuildSystem();
    default:
        return nullptr;
    }
}

}

CStage::CStage() : m_sharedPopups() {}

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

bool CStage::OpenSharedPopup(int type)
{
    CGuiDialogWindow* popup = FindSharedPopup(type);
    if (popup != nullptr)
        return OpenPopup(popup, true);
    // The buttons of the popups not built yet end here.
    if (type == PopupMessenger)
        OpenMessengerPopup();
    else if (type == PopupMyInfo)
        OpenMyInfoPopup();
    return false;
}

CGuiDialogWindow* CStage::FindSharedPopup(int type) const
{
    return type >= 0 && type < SharedPopupCount ? m_sharedPopups[type] : nullptr;
}

void CStage::OnNotify(int code, void* object, int value)
{
    if (code == NotifyPlayerChanged && m_sharedPopups[PopupMyInfo] != nullptr)
    {
        CCharInfo* character = g_userInfo.GetCurrentChar();
        if (character != nullptr)
            SetMyInfoChar(m_sharedPopups[PopupMyInfo], character);
    }
    if (code == NotifyMessengerChanged && m_sharedPopups[PopupMessenger] != nullptr)
        Refresh();
    CGuiDialogWindow::OnNotify(code, object, value);
}
