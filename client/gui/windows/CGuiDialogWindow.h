#pragma once

#include "client/gui/windows/CGuiWindow.h"
#include "client/gui/windows/GuiNotifyRecord.h"

#include <map>

class CReceivePacket;
class KepGuiButton;
class KepGuiContextMenu;
class KepGuiControl;
class KepGuiDialog;
class KepGuiStatic;

// One row of a window's binding table: the layout control of that name and type gets the id.
struct GuiControlBinding
{
    unsigned m_id;
    const char* m_name;
    unsigned m_type;
};

// A window whose content is one layout from Res/Script/Gui/: its controls bound to ids by a
// table, their events turned into OnCommand and the edit handlers with the click and hover
// sounds, at most one modal sub-popup that takes every message, packet and notification while it
// is open, and centring on the screen. Every screen and popup derives from it.
class CGuiDialogWindow : public CGuiWindow
{
public:
    typedef void (*EventCallback)(UINT event, int controlId, KepGuiControl* control, void* userContext);

    static const int SoundClick = 17;
    static const int SoundHover = 21;
    static const int NotifyRefresh = 36;

    CGuiDialogWindow();
    ~CGuiDialogWindow() override;

    void Destroy() override;
    void Render() override;
    void CenterInParent() override;
    void OnNotify(int code, void* object, int value) override;
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void CreateWithId(CGuiWindow* parent, int id);
    virtual void CreateInParent(CGuiWindow* parent);
    // False, with the window destroyed, when the file does not load or a row's control (name
    // and type) is missing; a name too long for the path is refused the same way.
    virtual bool LoadLayout(const char* xmlName, const GuiControlBinding* table, int count, EventCallback callback,
                            bool keepDialog);
    virtual bool OnOpen() { return true; }
    virtual void OnClose() {}
    virtual void Refresh() {}
    virtual bool FrameMove(float elapsed);
    virtual bool OnPacket(CReceivePacket* packet);
    virtual void OnGuiEvent(UINT event, int controlId, KepGuiControl* control);
    virtual void OnEnterKey() {}
    virtual void OnEditEnter(int) {}
    virtual void OnEditChange(int) {}
    virtual void OnEditTab(int) {}
    virtual void OnEditEscape(int) {}
    virtual void OnMenuCommand(int, int, KepGuiContextMenu*, KepGuiControl*) {}

    KepGuiControl* GetControl(int id) const;
    KepGuiStatic* GetStatic(int id) const;
    KepGuiButton* GetButton(int id) const;
    bool OpenPopup(CGuiDialogWindow* popup, bool center);
    void ClosePopup();
    void ShowMessageBox(const wchar_t* text, int mode, GuiNotifyRecord notifyOk, GuiNotifyRecord notifyNo);
    void CloseMessageBox();

    static void DialogEventCallback(UINT event, int controlId, KepGuiControl* control, void* userContext);

    KepGuiDialog* GetLayout() const { return m_layout; }
    CGuiDialogWindow* GetActivePopup() const { return m_activePopup; }
    bool WasMessageHandled() const { return m_messageHandled; }

protected:
    void SetChildrenInputEnabled(bool enabled);

    CGuiDialogWindow* m_activePopup;
    bool m_messageHandled;
    KepGuiDialog* m_layout;
    std::map<int, KepGuiControl*> m_controls;
};
