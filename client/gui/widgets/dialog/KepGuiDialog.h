/*
 * Holds what a GUI dialog knows and offers the calls that fill, feed and draw it. Layout data
 * comes in through the load calls or piece by piece through calls such as AddControl and
 * SetTextureSlot, window messages enter at MsgProc, and Render updates and draws the controls each
 * frame. The Draw methods take dialog coordinates and add position and origin at that moment, so
 * moving a dialog leaves its controls' rectangles alone. Data of one dialog sits in members, while
 * the statics are shared, so a change made through one dialog reaches the others.
 */
#pragma once

#include "client/gui/widgets/base/KepGameObj.h"
#include "client/gui/widgets/base/KepGuiArray.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiImage.h"

#include <map>
#include <string>

// Forward declarations are enough for types used here only through pointers. KepGuiElement and
// KepGuiImage are held by value below, so they need their full headers.
class IKepTextTable;
class IKepXmlParser;
class KepGuiControl;
class KepGuiFontNode;
class KepGuiResManager;
class TiXmlElement;
struct KepGuiControlTemplate;

// The values are spelled out and grouped by their upper digits, for example 0x201 and 0x202 for
// the combo box. Callbacks receive them as a plain UINT, so changing a number affects code that
// compares against it.
enum KepGuiEvent
{
    KEPGUI_EVENT_BUTTON_CLICKED = 0x101,
    KEPGUI_EVENT_CONTROL_HOVER = 0x102,
    KEPGUI_EVENT_COMBOBOX_DROPDOWN = 0x201,
    KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED = 0x202,
    KEPGUI_EVENT_RADIOBUTTON_CHANGED = 0x301,
    KEPGUI_EVENT_CHECKBOX_CHANGED = 0x401,
    KEPGUI_EVENT_SLIDER_VALUE_CHANGED = 0x501,
    KEPGUI_EVENT_EDITBOX_ENTER = 0x601,
    KEPGUI_EVENT_EDITBOX_CHANGE = 0x602,
    KEPGUI_EVENT_EDITBOX_TAB = 0x603,
    KEPGUI_EVENT_EDITBOX_ESCAPE = 0x604,
    KEPGUI_EVENT_LISTBOX_ITEM_DBLCLK = 0x701,
    KEPGUI_EVENT_LISTBOX_SELECTION = 0x702,
    KEPGUI_EVENT_LISTBOX_SELECTION_END = 0x703,
    KEPGUI_EVENT_CONTEXTMENU_SELECT = 0x801,
    KEPGUI_EVENT_SCROLLBAR_CHANGED = 0x901,
};

// The look a dialog gives every new control of a type, per element.
struct KepGuiDefaultElement
{
    int m_type;
    int m_index;
    KepGuiElement m_element;
};

// One loaded layout: its texture slots, named images, default elements and controls. It routes
// the window messages it is given to the controls, draws them with tooltips once per frame and
// reports what the user does through one callback. Focus, the open menu, the shared dialog and the
// pending tooltip are GUI-wide.
class KepGuiDialog : public KepGameObj
{
public:
    // A plain function pointer cannot carry state of its own, so whatever the receiver needs has
    // to travel through userContext.
    typedef void (*Callback)(UINT event, int controlId, KepGuiControl* control, void* userContext);
    typedef KepGuiControl* (*CustomControlFactory)(KepGuiDialog* dialog, int typeId);

    KepGuiDialog();
    ~KepGuiDialog() override;

    void Render() override;

    void Init(const char* defaultTextureFile, KepGuiResManager* manager);
    void SetCallback(Callback callback, void* userContext);
    // Keeps the bare pointer and takes no reference here, so the table has to stay alive for as
    // long as the dialog may use it.
    void SetTextTable(IKepTextTable* table) { m_textTable = table; }
    bool LoadFromFile(const char* path, const char* extension);
    static bool LoadSharedDialog(const char* path, const char* extension);
    static void ReleaseSharedDialog();
    static KepGuiDialog* GetSharedDialog() { return s_sharedDialog; }

    KepGuiControl* GetControlByName(const char* name, int type);
    KepGuiControl* GetControlOfType(int id, int type);
    void SetGroupActive(int groupId, bool active);
    void SetGroupVisible(int groupId, bool visible);
    int GetCheckedRadioIndex(int groupId);
    bool SetCheckedRadioIndex(int groupId, int n);
    void ClearRadioGroup(int groupId);
    void FitToControls();
    bool InitControl(KepGuiControl* control);
    void ApplyDefaultElements(KepGuiControl* control);
    // Takes over the caller's reference; the control's index becomes its position.
    bool AddControl(KepGuiControl* control);
    void RemoveAllControls();
    int GetControlCount() const { return m_controls.GetSize(); }
    // The index goes to the array as it is, so callers stay between 0 and GetControlCount() - 1.
    KepGuiControl* GetControl(int index) const { return m_controls[index]; }

    void SetTextureSlot(int slot, const char* file, bool multilingual);
    void SetEmptyTextureSlot(int slot);
    int AddTexture(const char* file, bool multilingual);
    IDirect3DTexture9* GetTexture(int slot, unsigned* width, unsigned* height);
    int GetTextureSlotCount() const { return m_textureSlots.GetSize(); }
    bool AddImage(const char* name, int slot, const RECT* xywh, const RECT* border);
    const KepGuiImage* FindImage(const char* name) const;
    void SetDefaultElement(int type, int index, const KepGuiElement* element);

    const wchar_t* LookupText(const char* key) const;
    KepGuiFontNode* GetFont(int index) const;
    IDirect3DDevice9* GetDevice() const;
    void GetScreenSize(int* width, int* height) const;
    KepGuiResManager* GetManager() const { return m_manager; }

    void SendEvent(UINT event, bool byUser, KepGuiControl* control);

    // The focused control may belong to another dialog, which is why Render checks IsInDialog
    // before it draws that control on top.
    static KepGuiControl* GetFocusControl() { return s_focusControl; }
    static void RequestFocus(KepGuiControl* control);
    static void ClearFocus();
    static void OpenContextMenu(KepGuiControl* menu, int x, int y);
    static void CloseContextMenu();
    static KepGuiControl* GetOpenContextMenu() { return s_openMenu; }
    static void SetTooltipColors(D3DCOLOR text, D3DCOLOR background, D3DCOLOR border);
    // One factory serves all dialogs; setting another replaces it for each of them.
    static void SetCustomControlFactory(CustomControlFactory factory) { s_customFactory = factory; }
    static void RegisterControlTypeName(const char* name, int typeId);
    // The id a registered type name stands for; -1 for a name never registered.
    static int GetRegisteredControlType(const char* name);
    // Tests: every GUI-wide value back to its start.
    static void ResetForTests();

    // The rectangle is in dialog coordinates. A null element or rectangle, or a dialog without a
    // manager, gives E_INVALIDARG.
    HRESULT DrawElement(KepGuiElement* element, const RECT* rect, const RECT* clip);
    HRESULT DrawText(const wchar_t* text, KepGuiElement* element, const RECT* rect, bool shadow, int count);
    // Measures without drawing and writes the result into rect, which stays in the caller's
    // coordinates because no dialog offset is added.
    HRESULT CalcTextRect(const wchar_t* text, KepGuiElement* element, RECT* rect, int count);
    // Pass false for dialogRelative when the rectangle is already in screen pixels, as the tooltip
    // does; otherwise the dialog offset would be added a second time.
    HRESULT DrawRect(const RECT* rect, D3DCOLOR color, bool dialogRelative);
    HRESULT DrawPolyLine(const POINT* points, int count, D3DCOLOR color, bool dialogRelative);
    // Opens the sprite batch as well as setting states, so a call to it is paired with
    // EndSpriteBatch once the drawing is done.
    void ApplyRenderStates();
    void EndSpriteBatch();

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ResetMouseState();
    KepGuiControl* GetControlAtPoint(int x, int y);
    void UpdateMouseOver(int x, int y);
    KepGuiControl* GetMouseOverControl() const { return m_mouseOverControl; }

    void SetPosition(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    // The origin is added to the position when drawing. With origin 100, position 20 and a control
    // edge at 5, the edge lands at screen x 125.
    void SetOrigin(int x, int y)
    {
        m_originX = x;
        m_originY = y;
    }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Stops growing once it has reached the tooltip delay, so it is not the full time the mouse
    // has rested there.
    float GetHoverTime() const { return m_hoverTime; }

private:
    void InitDefaultElements();
    void ScrollByWheel(int delta, int x, int y);
    // Only records the request in the shared tooltip fields; RenderTooltip does the drawing later
    // in the frame.
    void ShowTooltipFor(const wchar_t* text, POINT mouse, const RECT& box);
    void RenderTooltip();
    void RenderControl(KepGuiControl* control);
    bool FocusIsUsableHere() const;
    bool HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ReleaseFocusOfThisDialog();

    bool ParseDialog(IKepXmlParser* parser);
    bool ReadTextures(IKepXmlParser* parser, TiXmlElement* dialogNode);
    bool ReadImages(IKepXmlParser* parser, TiXmlElement* dialogNode);
    bool ReadControls(IKepXmlParser* parser, TiXmlElement* dialogNode);
    bool ReadControlTemplate(IKepXmlParser* parser, TiXmlElement* node, KepGuiControlTemplate* controlTemplate,
                             bool isDefault);
    bool ReadState(IKepXmlParser* parser, KepGuiControlTemplate* controlTemplate);
    bool ReadTexts(IKepXmlParser* parser, KepGuiControlTemplate* controlTemplate);
    KepGuiControl* CreateControl(int type);
    void CheckFirstRadioOfEachGroup();

    // Null when no control is under the mouse. Render reads through this pointer while looking for
    // a tooltip, so it must not outlive the control.
    KepGuiControl* m_mouseOverControl;
    int m_originX;
    int m_originY;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    KepGuiResManager* m_manager;
    Callback m_callback;
    void* m_userContext;
    KepGuiArray<int> m_textureSlots;
    std::map<std::string, KepGuiImage> m_images;
    KepGuiArray<KepGuiControl*> m_controls;
    KepGuiArray<KepGuiDefaultElement*> m_defaultElements;
    bool m_rotateFocus;
    // Relative to the dialog, like the control rectangles; ShowTooltipFor adds position and origin
    // to get screen pixels.
    int m_mouseX;
    int m_mouseY;
    bool m_tooltipCandidate;
    float m_hoverTime;
    IKepTextTable* m_textTable;

    static KepGuiControl* s_focusControl;
    static KepGuiControl* s_openMenu;
    static KepGuiDialog* s_sharedDialog;
    // Set only while a Render call is running and null between frames. It tells a dialog drawn
    // inside another one to leave the menu and tooltip to the outer one.
    static KepGuiDialog* s_outermostDialog;
    // Lasts for one drawing: RenderTooltip clears it, so a tooltip stays visible only while Render
    // keeps asking for it.
    static bool s_tooltipPending;
    static std::wstring s_tooltipText;
    // Anchor and rectangle are kept in screen pixels because the dialog that draws the tooltip may
    // have another position than the one that asked for it.
    static POINT s_tooltipAnchor;
    static RECT s_tooltipAnchorRect;
    static D3DCOLOR s_tooltipTextColor;
    static D3DCOLOR s_tooltipBackgroundColor;
    static D3DCOLOR s_tooltipBorderColor;
    static CustomControlFactory s_customFactory;
    static std::map<std::string, int> s_typeNames;
};
