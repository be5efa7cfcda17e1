/*
 * Declares the base class that the widgets derive from, with the type numbers and effect record it
 * uses. Dialog code drives a control through virtual hooks for loading, input, focus and time,
 * while the flags those hooks set are read back by UpdateState to choose a look. Position, size
 * and bounding box are kept in step by going through SetPosition and SetSize. Derived classes
 * share the protected fields directly, so they have to keep the same rules.
 */
#pragma once

#include "client/gui/widgets/base/KepGameObj.h"
#include "client/gui/widgets/base/KepGuiArray.h"
#include "client/gui/widgets/controls/KepGuiElement.h"

#include <string>

class IKepXmlParser;
class KepGuiDialog;
class KepGuiStatic;
class KepGuiButton;
class KepGuiCheckBox;
class KepGuiRadioButton;
class KepGuiGauge;
class KepGuiComboBox;
class KepGuiEditBox;
class KepGuiIMEEditBox;
class KepGuiListBox;
class KepGuiScrollBar;
class KepGuiSlider;
class KepGuiContextMenu;
struct KepGuiControlTemplate;

// The numbers are fixed by hand, and GetControlByName takes one of them to narrow a search by
// kind.
enum KepGuiControlType
{
    KEPGUI_CONTROL_STATIC = 0,
    KEPGUI_CONTROL_BUTTON = 1,
    KEPGUI_CONTROL_CHECKBOX = 2,
    KEPGUI_CONTROL_RADIOBUTTON = 3,
    KEPGUI_CONTROL_COMBOBOX = 4,
    KEPGUI_CONTROL_SLIDER = 5,
    KEPGUI_CONTROL_GAUGE = 6,
    KEPGUI_CONTROL_EDITBOX = 7,
    KEPGUI_CONTROL_IMEEDITBOX = 8,
    KEPGUI_CONTROL_LISTBOX = 9,
    KEPGUI_CONTROL_SCROLLBAR = 10,
    KEPGUI_CONTROL_CONTEXTMENU = 11,
    // One past the last type above; a type added to the list has to move it up.
    KEPGUI_CONTROL_BUILTIN_COUNT = 12,
};

// What a control does in one state besides its look; only Blink (5) acts.
struct KepGuiStateEffect
{
    int m_type = 0;
    bool m_on = false;
    // Seconds; SetStateBlink replaces zero or less with 0.5.
    float m_period = 0.0f;
    // The state to alternate with while blinking.
    int m_alternateState = 0;
};

// The base of every control: a rectangle in its dialog, its elements, a state chosen each frame
// from its flags, per-state effects, a tooltip, a hotkey and an optional context menu.
class KepGuiControl : public KepGameObj
{
public:
    explicit KepGuiControl(KepGuiDialog* dialog);
    ~KepGuiControl() override;

    bool Update(float seconds) override;
    // Recomputes the box from position and size. LoadFromXml calls it before the elements are sure
    // to exist, so an override must cope with an empty list.
    virtual void UpdateRects();
    virtual bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate);
    virtual bool OnDialogLoaded();
    // These casts work without RTTI: the base answers null and the matching class returns itself,
    // so callers test the result instead of m_type.
    virtual KepGuiStatic* AsStatic() { return nullptr; }
    virtual KepGuiButton* AsButton() { return nullptr; }
    virtual KepGuiRadioButton* AsRadioButton() { return nullptr; }
    virtual KepGuiCheckBox* AsCheckBox() { return nullptr; }
    virtual KepGuiComboBox* AsComboBox() { return nullptr; }
    virtual KepGuiEditBox* AsEditBox() { return nullptr; }
    virtual KepGuiIMEEditBox* AsIMEEditBox() { return nullptr; }
    virtual KepGuiListBox* AsListBox() { return nullptr; }
    virtual KepGuiScrollBar* AsScrollBar() { return nullptr; }
    virtual KepGuiSlider* AsSlider() { return nullptr; }
    virtual KepGuiGauge* AsGauge() { return nullptr; }
    virtual KepGuiContextMenu* AsContextMenu() { return nullptr; }
    // Lets LoadFromXml add elements when the layout has more rows than the control has; with false
    // such a layout fails to load.
    virtual bool AllowsExtraElements() { return false; }
    // A control belongs to its own dialog and to its host, if it has one. The null test keeps a
    // null argument from matching an unset host.
    virtual bool IsInDialog(const KepGuiDialog* dialog) const
    {
        return dialog == m_dialog || (dialog != nullptr && dialog == m_hostDialog);
    }
    virtual bool OnInit() { return true; }
    virtual void Refresh();
    virtual bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam);
    virtual bool CanHaveFocus() { return false; }
    // UpdateState reads the flags set by these four, so an override has to call the base or set
    // the flag itself to keep the focus and hover looks.
    virtual void OnFocusIn() { m_hasFocus = true; }
    virtual void OnFocusOut() { m_hasFocus = false; }
    virtual void OnMouseEnter() { m_mouseOver = true; }
    virtual void OnMouseLeave() { m_mouseOver = false; }
    virtual void OnHotkey() {}
    // Points at the live box, so changes made through it last until the next UpdateRects.
    virtual RECT* GetBoundingRect() { return &m_boundingBox; }
    virtual bool ContainsPoint(int x, int y);
    // Changes the flag alone; the disabled look follows at the next UpdateState.
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool GetEnabled() { return m_enabled; }
    virtual bool DrawsOnTopWhenFocused() { return false; }
    virtual void SetElementColor(D3DCOLOR color, int state, int element);
    virtual void SetTextColor(D3DCOLOR color, int state);
    virtual KepGuiElement* GetElement(int index);
    virtual HRESULT SetElement(int index, const KepGuiElement* element);
    virtual int UpdateState();
    virtual void SetElementScale(int state, bool scale, int element);
    virtual void SetElementTiling(int state, float speedX, float speedY, int element);
    virtual void ClearElementTiling(int state);
    virtual void ClearStateEffect(int state);
    // Accepts states from 0 up to and including KEPGUI_STATE_COUNT, and ignores others.
    virtual void SetStateBlink(int state, bool on, float period, int alternateState);

    // Negative indices and those past the elements are ignored.
    void SetStage(int index);
    bool NextStage(bool wrap);
    void SetElementImage(const char* imageName, int element);
    void SetTooltip(const wchar_t* text);
    bool OpenContextMenu(int x, int y);
    IDirect3DDevice9* GetDevice();

    // Usable: active, enabled and visible.
    bool IsUsable() { return IsActive() && GetEnabled() && IsVisible(); }
    int GetType() const { return m_type; }
    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    int GetGroupID() const { return m_groupId; }
    int GetHotkey() const { return m_hotkey; }
    void SetHotkey(int hotkey) { m_hotkey = hotkey; }
    const char* GetName() const { return m_name.c_str(); }
    const wchar_t* GetTooltip() const { return m_tooltip.c_str(); }
    int GetElementCount() const { return m_elements.GetSize(); }
    int GetStage() const { return m_stage; }
    int GetCurrentState() const { return m_currentState; }
    bool IsPressed() const { return m_pressed; }
    bool HasFocus() const { return m_hasFocus; }
    bool IsMouseOver() const { return m_mouseOver; }
    KepGuiDialog* GetDialog() const { return m_dialog; }
    // The control does not own its host, which must outlive it or be reset here.
    void SetHostDialog(KepGuiDialog* dialog) { m_hostDialog = dialog; }
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    // Moves the box along with the position; writing m_x or m_y directly leaves hit tests at the
    // old place until UpdateRects runs.
    void SetPosition(int x, int y)
    {
        m_x = x;
        m_y = y;
        UpdateRects();
    }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
        UpdateRects();
    }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Unchecked: state must lie between 0 and KEPGUI_STATE_COUNT.
    const KepGuiStateEffect& GetStateEffect(int state) const { return m_stateEffects[state]; }
    KepGuiControl* GetContextMenu() const { return m_contextMenu; }
    void EnableContextMenu(bool enabled) { m_contextMenuEnabled = enabled; }

protected:
    // The row must be the position of an existing element; it is not checked here.
    void ApplyRow(int row, const struct KepGuiElementRow& values);

    // Owned and freed by the destructor, so a pointer must not be put in two controls.
    KepGuiArray<KepGuiElement*> m_elements;
    std::string m_name;
    int m_id;
    int m_groupId;
    int m_type;
    int m_hotkey;
    bool m_enabled;
    // The base only reads it; derived classes set it from their own input.
    bool m_pressed;
    RECT m_boundingBox;
    // The state UpdateState chose last, kept to notice a change.
    int m_currentState;
    // Position of the element that GetElement(0) returns.
    int m_stage;
    bool m_bindStage;
    bool m_debugFrame;
    bool m_mouseOver;
    bool m_hasFocus;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    KepGuiDialog* m_dialog;
    KepGuiDialog* m_hostDialog;
    int m_index;
    // Indexed by state, with one extra slot because KEPGUI_STATE_COUNT itself is accepted as an
    // index.
    KepGuiStateEffect m_stateEffects[KEPGUI_STATE_COUNT + 1];
    std::wstring m_tooltip;
    // The ContextMenu control named by the layout's Menu.
    KepGuiControl* m_contextMenu;
    // Kept from loading until OnDialogLoaded turns it into m_contextMenu.
    std::string m_menuName;
    // Switches the menu off without forgetting which one it is.
    bool m_contextMenuEnabled;
};

// The engine's window, which controls capture the mouse to; null without an engine.
HWND GetEngineWindow();
// The system's lines per wheel notch (3 when it cannot be read); page when it scrolls by pages.
int GetWheelScrollLines(int page);
