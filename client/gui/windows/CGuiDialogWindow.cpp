/*
 * Runs a window whose content comes from a layout file: it binds the file's controls to ids, turns
 * their events into handler calls and lets one popup at a time take over. LoadLayout has to
 * succeed before GetControl finds anything, and its failures end in Destroy, which leaves no
 * layout and no controls. While m_activePopup is set, messages, frame moves and packets go to the
 * popup instead of this window's layout; the first FrameMove after the popup closes gives input
 * back to the children.
 */
#include "client/gui/windows/CGuiDialogWindow.h"

#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/IGuiSystem.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

#include <cstdio>

namespace
{

const int ButtonType = 1;
const int LayoutPathSize = 260;

}

CGuiDialogWindow::CGuiDialogWindow() : m_activePopup(nullptr), m_messageHandled(false), m_layout(nullptr)
{
}

CGuiDialogWindow::~CGuiDialogWindow()
{
    // The most derived Destroy has already run by now; this releases what is left.
    CGuiDialogWindow::Destroy();
}

// The window starts with a default rectangle and leaves its place to LoadLayout, which fills in a
// zero m_rect from the layout.
void CGuiDialogWindow::CreateWithId(CGuiWindow* parent, int id)
{
    CGuiWindow::Create(parent, CGuiRect(), id);
}

void CGuiDialogWindow::CreateInParent(CGuiWindow* parent)
{
    CGuiWindow::Create(parent, CGuiRect(), 0);
}

// With keepDialog an existing dialog is loaded again and keeps the callback it has, so the
// callback argument counts only when a dialog is made. Otherwise the old dialog is released first,
// and pointers taken from it with GetControl must not be used again.
bool CGuiDialogWindow::LoadLayout(const char* xmlName, const GuiControlBinding* table, int count,
                                  EventCallback callback, bool keepDialog)
{
    if (!keepDialog || m_layout == nullptr)
    {
        if (m_layout != nullptr)
            m_layout->Release();
        m_layout = new KepGuiDialog();
        m_layout->Init(nullptr, KepGuiResManager::GetInstance());
        m_layout->SetCallback(callback != nullptr ? callback : &CGuiDialogWindow::DialogEventCallback, this);
    }
    char path[LayoutPathSize];
    const int length = std::snprintf(path, sizeof(path), "Res/Script/Gui/%s", xmlName != nullptr ? xmlName : "");
    // A path that did not fit is refused here, before a shortened name could open a different
    // file.
    if (length < 0 || length >= LayoutPathSize)
    {
        KepTraceA("The layout name %s is too long.\n", xmlName);
        Destroy();
        return false;
    }
    if (!m_layout->LoadFromFile(path, "set"))
    {
        Destroy();
        return false;
    }
    m_controls.clear();
    for (int row = 0; row < count; ++row)
    {
        KepGuiControl* control = m_layout->GetControlByName(table[row].m_name, static_cast<int>(table[row].m_type));
        if (control == nullptr)
        {
            Destroy();
            return false;
        }
        // The factory makes every control of a custom type, so each is a custom control.
        if (table[row].m_type >= static_cast<unsigned>(CGuiCustomControl::FirstTypeId))
            static_cast<CGuiCustomControl*>(control)->SetOwnerWindow(this);
        // The table's id replaces the control's own. When two rows share an id, the map keeps the
        // later one.
        control->SetID(static_cast<int>(table[row].m_id));
        m_controls[static_cast<int>(table[row].m_id)] = control;
    }
    if (m_layout->GetWidth() == 0 && m_layout->GetHeight() == 0)
        m_layout->FitToControls();
    // Only a window without a rectangle takes the layout's: a layout at (10, 20) of 300 by 200
    // gives (10, 20, 310, 220). A window already placed keeps its rectangle through a reload.
    if (m_rect.IsZero())
        m_rect = CGuiRect(m_layout->GetX(), m_layout->GetY(), m_layout->GetX() + m_layout->GetWidth(),
                          m_layout->GetY() + m_layout->GetHeight());
    return true;
}

// Can be called repeatedly, since each pointer is cleared after use; the destructor relies on
// this. The popup is closed but not deleted. The map is emptied along with the layout because its
// pointers lead to that layout's controls.
void CGuiDialogWindow::Destroy()
{
    if (m_activePopup != nullptr)
        m_activePopup->SetOpen(false);
    m_activePopup = nullptr;
    if (m_layout != nullptr)
    {
        m_layout->Release();
        m_layout = nullptr;
    }
    m_controls.clear();
}

KepGuiControl* CGuiDialogWindow::GetControl(int id) const
{
    auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : nullptr;
}

KepGuiStatic* CGuiDialogWindow::GetStatic(int id) const
{
    KepGuiControl* control = GetControl(id);
    return control != nullptr ? control->AsStatic() : nullptr;
}

KepGuiButton* CGuiDialogWindow::GetButton(int id) const
{
    KepGuiControl* control = GetControl(id);
    return control != nullptr ? control->AsButton() : nullptr;
}

void CGuiDialogWindow::DialogEventCallback(UINT event, int controlId, KepGuiControl* control, void* userContext)
{
    if (userContext != nullptr)
        static_cast<CGuiDialogWindow*>(userContext)->OnGuiEvent(event, controlId, control);
}

// The sound is started before OnCommand, so it comes first even when the handler opens or closes
// something. Events not listed here are dropped.
void CGuiDialogWindow::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    switch (event)
    {
    case KEPGUI_EVENT_BUTTON_CLICKED:
    case KEPGUI_EVENT_RADIOBUTTON_CHANGED:
    case KEPGUI_EVENT_CHECKBOX_CHANGED:
        GetGuiSystem()->PlayEffectSound(SoundClick);
        OnCommand(controlId);
        break;
    case KEPGUI_EVENT_CONTROL_HOVER:
        if (control != nullptr && control->GetType() == ButtonType)
            GetGuiSystem()->PlayEffectSound(SoundHover);
        break;
    case KEPGUI_EVENT_EDITBOX_ENTER:
        OnEditEnter(controlId);
        break;
    case KEPGUI_EVENT_EDITBOX_CHANGE:
        OnEditChange(controlId);
        break;
    case KEPGUI_EVENT_EDITBOX_TAB:
        OnEditTab(controlId);
        break;
    case KEPGUI_EVENT_EDITBOX_ESCAPE:
        OnEditEscape(controlId);
        break;
    case KEPGUI_EVENT_CONTEXTMENU_SELECT:
    {
        // The hovered index is read during the event and passed on as the chosen entry, together
        // with the control the menu belongs to.
        KepGuiContextMenu* menu = control != nullptr ? control->AsContextMenu() : nullptr;
        if (menu != nullptr)
            OnMenuCommand(controlId, menu->GetHoveredIndex(), menu, menu->GetOwnerControl());
        break;
    }
    default:
        break;
    }
}

// OnOpen is asked last, so it runs only for a popup that exists and is not open yet; if it
// refuses, nothing here has changed.
bool CGuiDialogWindow::OpenPopup(CGuiDialogWindow* popup, bool center)
{
    if (popup == nullptr || popup->IsOpen() || !popup->OnOpen())
        return false;
    // Input is taken from all children first and then given to the popup. In the reverse order a
    // popup that is itself a child would be switched off again.
    SetChildrenInputEnabled(false);
    m_activePopup = popup;
    popup->SetInputEnabled(true);
    popup->BringToFront();
    if (center)
        popup->CenterInParent();
    return true;
}

// Only marks the popup closed. m_activePopup stays set until the next FrameMove, and until then
// messages still do not reach this window's own layout.
void CGuiDialogWindow::ClosePopup()
{
    if (m_activePopup != nullptr)
        m_activePopup->SetOpen(false);
}

void CGuiDialogWindow::CenterInParent()
{
    CGuiWindow::CenterInParent();
    if (m_layout == nullptr)
        return;
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return;
    // The layout is centred on the screen, whatever the parent's size: 1024 by 768 with a layout
    // of 400 by 300 gives x = 624 / 2 = 312 and y = 468 / 2 = 234. A layout larger than the screen
    // gets a negative position.
    const int x = (engine->GetScreenWidth() - m_layout->GetWidth()) / 2;
    const int y = (engine->GetScreenHeight() - m_layout->GetHeight()) / 2;
    m_layout->SetPosition(x, y);
    m_rect = CGuiRect(x, y, x + m_layout->GetWidth(), y + m_layout->GetHeight());
}

void CGuiDialogWindow::ShowMessageBox(const wchar_t* text, int mode, GuiNotifyRecord notifyOk, GuiNotifyRecord notifyNo)
{
    GetMessageBoxHost()->ShowMessageBox(text, mode, &notifyOk, &notifyNo);
}

void CGuiDialogWindow::CloseMessageBox()
{
    GetMessageBoxHost()->CloseMessageBox();
}

// m_messageHandled repeats the return value for later readers. A popup with its input disabled
// gets no message, and the message then counts as unhandled.
bool CGuiDialogWindow::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_messageHandled = false;
    if (m_activePopup != nullptr)
    {
        // The owner's layout never sees a message while its popup is up.
        if (m_activePopup->IsInputEnabled() && m_activePopup->MsgProc(message, wParam, lParam))
        {
            m_messageHandled = true;
            return true;
        }
        return false;
    }
    if (m_layout != nullptr && m_layout->MsgProc(GetFocus(), message, wParam, lParam))
    {
        m_messageHandled = true;
        return true;
    }
    // Enter arrives here only if the layout did not take it, and it is still reported as unhandled
    // after OnEnterKey.
    if (message == WM_CHAR && wParam == 13)
        OnEnterKey();
    return false;
}

// Lets go of a popup that has closed, then moves either the popup or nothing. Without a popup all
// children are enabled again on each call, so disabling one by hand lasts only until the next
// frame.
bool CGuiDialogWindow::FrameMove(float elapsed)
{
    if (m_activePopup != nullptr && !m_activePopup->IsOpen())
        m_activePopup = nullptr;
    if (m_activePopup != nullptr)
    {
        m_activePopup->SetInputEnabled(true);
        m_activePopup->FrameMove(elapsed);
        return true;
    }
    SetChildrenInputEnabled(true);
    return true;
}

void CGuiDialogWindow::Render()
{
    if (m_layout != nullptr && m_layout->IsActive())
    {
        IKepEngine* engine = GetGuiEngine();
        // Pausing stops Update but not drawing. A frame time of 20 is passed on as 0.02.
        if (!m_layout->IsPaused() && engine != nullptr)
            m_layout->Update(engine->GetFrameTime() * 0.001f);
        // Update may have changed the layout's state, so IsActive is asked again. The 2D render
        // states are set once more after the layout has drawn, before the base class renders.
        if (m_layout->IsActive() && m_layout->IsVisible())
        {
            m_layout->Render();
            if (GetGuiRoot() != nullptr)
                GetGuiRoot()->SetRenderStates2D();
        }
    }
    CGuiWindow::Render();
}

bool CGuiDialogWindow::OnPacket(CReceivePacket* packet)
{
    return m_activePopup != nullptr ? m_activePopup->OnPacket(packet) : false;
}

// The popup hears the code first, then this window refreshes, then the base class is told. IsOpen
// is tested because a closed popup can still be held until the next FrameMove.
void CGuiDialogWindow::OnNotify(int code, void* object, int value)
{
    if (m_activePopup != nullptr && m_activePopup->IsOpen())
        m_activePopup->OnNotify(code, object, value);
    if (code == NotifyRefresh)
        Refresh();
    CGuiWindow::OnNotify(code, object, value);
}

void CGuiDialogWindow::SetChildrenInputEnabled(bool enabled)
{
    for (CGuiWindow* child : m_children)
        child->SetInputEnabled(enabled);
}
