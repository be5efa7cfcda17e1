#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/GuiNotifyRecord.h"

#include <map>

class CGuiWindow;
class KepGuiButton;
class KepGuiContextMenu;
class KepGuiStatic;

// A control that carries a layout of its own: an inner KepGuiDialog loaded from a second file,
// its controls bound to ids by a table, their events turned into the same handlers as a dialog
// window, input passed inward and the inner layout drawn where the control sits. It tells the
// window that bound it what happens through OnNotify; a nested control has no such window.
class CGuiCustomControl : public KepGuiControl
{
public:
    typedef KepGuiControl* (*Creator)(KepGuiDialog* owningLayout, int typeId);
    // One registered type: its id, its name in a layout's "Type" attribute and what makes it.
    struct TypeRow
    {
        int m_id;
        const char* m_name;
        Creator m_creator;
    };
    // The game's types, which name classes of the layers above: client/app hands them down.
    struct TypeTable
    {
        const TypeRow* m_rows;
        int m_count;
    };

    static const int TypeCustom = 12;
    static const int FirstTypeId = 12;
    static const int LastTypeId = 58;
    static const int TypeCount = LastTypeId - FirstTypeId + 1;

    explicit CGuiCustomControl(KepGuiDialog* owningLayout);
    // The plain control and the classes shared by several type names keep the id they were made for.
    CGuiCustomControl(KepGuiDialog* owningLayout, int typeId);
    ~CGuiCustomControl() override;

    void Render() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave() override;

    // False when the file does not load or a row's control is missing; the control keeps its
    // reference (its loader drops it) and a half-bound inner layout is released.
    virtual bool LoadLayout(const char* xmlName, const GuiControlBinding* table, int count,
                            KepGuiDialog::Callback callback);
    virtual void OnCommand(int) {}
    virtual void OnEditEnter(int) {}
    virtual void OnEditChange(int) {}
    virtual void OnEditTab(int) {}
    virtual void OnEditEscape(int) {}
    virtual void OnMenuCommand(int, int, KepGuiContextMenu*, KepGuiControl*) {}
    virtual void OnGuiEvent(UINT event, int childId, KepGuiControl* child);

    KepGuiControl* GetChild(int id) const;
    KepGuiStatic* GetChildStatic(int id) const;
    KepGuiButton* GetChildButton(int id) const;
    void SetOwnerWindow(CGuiWindow* window) { m_ownerWindow = window; }
    CGuiWindow* GetOwnerWindow() const { return m_ownerWindow; }
    KepGuiDialog* GetInnerLayout() const { return m_innerLayout; }

    // The stage manager's message box with the OK/Yes record {notifyCode, target, value}.
    static void ShowMessageBox(const wchar_t* text, int mode, int notifyCode, void* target, int value);
    static void DialogEventCallback(UINT event, int childId, KepGuiControl* child, void* userContext);
    // Hands the game's types down (null takes them back) and answers the table before, null
    // for none. Until then only type 12, "Custom", this class itself, is known.
    static const TypeTable* SetTypes(const TypeTable* types);
    // Null for an id outside 12..58 or one the handed table does not hold.
    static KepGuiControl* CreateByType(KepGuiDialog* owningLayout, int typeId);
    // Installs CreateByType and the handed type names in the layout loader; once, before any layout.
    static void RegisterTypes();
    // The registry's name of a type id, null outside 12..58 or not in the handed table.
    static const char* GetTypeName(int typeId);
    // The creator of type 12 and of any type that is this class with nothing of its own.
    static KepGuiControl* CreatePlain(KepGuiDialog* owningLayout, int typeId);

protected:
    // OnNotify of the owner window; nobody hears a control without one.
    void NotifyOwner(int code, void* object, int value);
    // The inner layout takes the owning layout's place on screen as its origin.
    void PlaceInnerLayout();

    KepGuiDialog* m_innerLayout;
    std::map<int, KepGuiControl*> m_children;
    CGuiWindow* m_ownerWindow;
};
