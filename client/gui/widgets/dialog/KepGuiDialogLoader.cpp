/*
 * Builds a dialog from an XML layout: its own position and size, then textures, images and
 * controls, in document order within each kind. ParseDialog runs the stages in that order because
 * control states look up images by name. Nodes whose name starts with "Default" create nothing;
 * they set running values that later nodes inherit and that advance by du/dv or dx/dy. Attributes
 * are read from the parser's current node, so SetCurrentNode has to come before the queries for a
 * node. Most errors are reported with the node's row and stop the load, leaving what was already
 * read in the dialog.
 */
#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiListBox.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <new>
#include <set>

namespace
{
const char* const kSource = "kepguidialog";
const int kNameLength = 256;
const int kImageNameLength = 128;
const int kPathLength = 256;
const int kTextUnits = 256;
// Texture slots a layout may name; higher ones would grow the slot list without bound.
const int kMaxTextureSlot = 63;
// Element rows (State Stage) a layout may name.
const int kMaxStage = 63;

// BuiltInType returns the position in this table as the control type, so the order has to match
// the KEPGUI_CONTROL_ values that CreateControl switches on.
const char* const kTypeNames[KEPGUI_CONTROL_BUILTIN_COUNT] = { "Static",     "Button",  "CheckBox",  "RadioButton",
                                                               "ComboBox",   "Slider",  "Gauge",     "EditBox",
                                                               "IMEEditBox", "ListBox", "ScrollBar", "ContextMenu" };
const char* const kStateNames[] = { "Normal", "Over", "Focus", "Pressed", "Disabled", "Hidden", "All" };
// The position of a name is the effect number passed to SetFx; the empty name at 0 is also the
// default that ReadState hands to GetEnum.
const char* const kFxNames[] = { "", "Pos", "Scale", "Rotate", "Color", "Blink", "Transp" };

// The layout's names are ASCII: compared without the system's locale-aware comparison, which
// costs a conversion to UTF-16 and a sort-key walk per call (thousands of calls a layout).
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Folds only A to Z; other bytes must match exactly. The loop ends at the first difference
        // or when both strings end together, so "Over" does not match "Overs".
        const char lowerA = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char lowerB = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (lowerA != lowerB)
            return false;
        if (lowerA == '\0')
            return true;
    }
}

int BuiltInType(const char* name)
{
    for (int type = 0; type < KEPGUI_CONTROL_BUILTIN_COUNT; ++type)
    {
        if (EqualNoCase(kTypeNames[type], name))
            return type;
    }
    return -1;
}

// Compares only the first seven characters, so "default", "Default2" and "DefaultButton" are all
// treated as setters. A real image or control cannot have a name that starts this way.
bool IsDefaultName(const char* name)
{
    return strncasecmp(name, "Default", 7) == 0;
}

int StateIndex(const char* name)
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
    {
        if (EqualNoCase(kStateNames[state], name))
            return state;
    }
    // A name that matches nothing is not an error here: it falls back to KEPGUI_STATE_ALL.
    return KEPGUI_STATE_ALL;
}

// -1 for a name outside the table.
int HotkeyCode(const char* text)
{
    // The result is compared with the wParam of WM_KEYDOWN. Virtual-key codes of digits and
    // capital letters equal their ASCII codes, so "A" gives 65 and "7" gives 55.
    if (text[0] != '\0' && text[1] == '\0')
        return static_cast<unsigned char>(text[0]);
    // "F5" gives VK_F1 + 4, which is VK_F5. Only F1 to F9 are handled; "F10" has a third
    // character, matches no named key and ends as -1.
    if (text[0] == 'F' && text[1] >= '1' && text[1] <= '9' && text[2] == '\0')
        return VK_F1 + (text[1] - '1');
    static const struct
    {
        const char* name;
        int code;
    } kNamed[] = { { "ESC", 27 },         { "ENTER", 13 }, { "SPACE", 32 },    { "LEFT", VK_LEFT },
                   { "RIGHT", VK_RIGHT }, { "UP", VK_UP }, { "DOWN", VK_DOWN } };
    for (const auto& named : kNamed)
    {
        if (std::strcmp(named.name, text) == 0)
            return named.code;
    }
    return -1;
}

// Returns 0, 1 or 2 for the matching word. The comparison is case-sensitive, and any other text
// keeps the previous value, so an inherited alignment survives an unknown word.
int AlignIndex(const char* text, const char* first, const char* second, const char* third, int previous)
{
    if (std::strcmp(text, first) == 0)
        return 0;
    if (std::strcmp(text, second) == 0)
        return 1;
    if (std::strcmp(text, third) == 0)
        return 2;
    return previous;
}

// A colour "a,r,g,b"; false (reported) when fewer than four values are given.
bool ReadColor(IKepXmlParser* parser, TiXmlElement* node, const char* name, bool* present, D3DCOLOR* color)
{
    *present = parser->HasAttribute(name);
    // An absent colour is a success with present set to false and the colour left untouched;
    // callers must test present before they use the colour.
    if (!*present)
        return true;
    int values[4] = {};
    if (parser->QueryIntArray(name, values, 4, ',') < 4)
    {
        char text[kNameLength] = "";
        parser->QueryString(name, text, sizeof(text));
        KepGuiReportUnknown(kSource, node->Row(), name, text);
        return false;
    }
    *color = D3DCOLOR_ARGB(values[0] & 0xFF, values[1] & 0xFF, values[2] & 0xFF, values[3] & 0xFF);
    return true;
}
}

bool KepGuiDialog::LoadFromFile(const char* path, const char* extension)
{
    // The parser is destroyed when this function returns, so nothing built from the layout may
    // hold on to its nodes.
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, extension));
    if (parser == nullptr || parser->GetDocument() == nullptr)
        return false;
    return ParseDialog(parser.get());
}

bool KepGuiDialog::ParseDialog(IKepXmlParser* parser)
{
    TiXmlNode* found = parser->FindChild(parser->GetDocument(), "Dialog");
    TiXmlElement* dialogNode = found != nullptr ? found->ToElement() : nullptr;
    if (dialogNode == nullptr)
    {
        // There is no node to take a row from, hence row 0.
        KepGuiReportMissing(kSource, 0, "node", "Dialog");
        return false;
    }
    parser->SetCurrentNode(dialogNode);
    parser->GetInt("x", 0, &m_x);
    parser->GetInt("y", 0, &m_y);
    parser->GetInt("w", 0, &m_width);
    parser->GetInt("h", 0, &m_height);
    parser->GetBool("RotateFocus", true, &m_rotateFocus);
    // The order matters: ReadState finds images by name with FindImage, so the images have to be
    // added before the controls are read. The first stage that fails ends the load.
    if (!ReadTextures(parser, dialogNode) || !ReadImages(parser, dialogNode) || !ReadControls(parser, dialogNode))
        return false;
    // Needs the complete control list, and runs after ReadControls has called OnDialogLoaded on
    // the controls.
    CheckFirstRadioOfEachGroup();
    return true;
}

bool KepGuiDialog::ReadTextures(IKepXmlParser* parser, TiXmlElement* dialogNode)
{
    for (TiXmlElement* node = dialogNode->FirstChildElement("Texture"); node != nullptr;
         node = node->NextSiblingElement("Texture"))
    {
        parser->SetCurrentNode(node);
        int index = 0;
        char path[kPathLength];
        if (!parser->QueryInt("Index", &index))
        {
            KepGuiReportMissing(kSource, node->Row(), "attribute", "Index");
            return false;
        }
        if (!parser->QueryString("Path", path, sizeof(path)))
        {
            KepGuiReportMissing(kSource, node->Row(), "attribute", "Path");
            return false;
        }
        // Accepts 0 to 63. The check comes before SetTextureSlot so that a bad index never reaches
        // the slot list.
        if (index < 0 || index > kMaxTextureSlot)
        {
            char text[16];
            snprintf(text, sizeof(text), "%d", index);
            KepGuiReportUnknown(kSource, node->Row(), "Index", text);
            return false;
        }
        bool multilingual = false;
        parser->GetBool("Multilingual", false, &multilingual);
        SetTextureSlot(index, path, multilingual);
    }
    return true;
}

bool KepGuiDialog::ReadImages(IKepXmlParser* parser, TiXmlElement* dialogNode)
{
    // These are the running values. With a Default of u=0, w=20 and du=20, three images that give
    // no u of their own are cut at u 0, 20 and 40.
    int slot = 0;
    int xywh[4] = {};
    int border[4] = {};
    int du = 0;
    int dv = 0;
    for (TiXmlElement* node = dialogNode->FirstChildElement("Image"); node != nullptr;
         node = node->NextSiblingElement("Image"))
    {
        parser->SetCurrentNode(node);
        char name[kImageNameLength];
        if (!parser->QueryString("Name", name, sizeof(name)))
        {
            KepGuiReportMissing(kSource, node->Row(), "attribute", "Name");
            return false;
        }
        int imageSlot = slot;
        // Works on copies, so an attribute given on one image affects that image alone. This
        // relies on QueryInt leaving the value as it is when the attribute is absent.
        int imageRect[4] = { xywh[0], xywh[1], xywh[2], xywh[3] };
        int imageBorder[4] = { border[0], border[1], border[2], border[3] };
        parser->QueryInt("Texture", &imageSlot);
        parser->QueryInt("u", &imageRect[0]);
        parser->QueryInt("v", &imageRect[1]);
        parser->QueryInt("w", &imageRect[2]);
        parser->QueryInt("h", &imageRect[3]);
        if (parser->HasAttribute("Border"))
            parser->QueryIntArray("Border", imageBorder, 4, ',');
        // A Default image replaces only the values it names; the others, du and dv among them,
        // carry on from before.
        if (IsDefaultName(name))
        {
            slot = imageSlot;
            std::memcpy(xywh, imageRect, sizeof(xywh));
            std::memcpy(border, imageBorder, sizeof(border));
            parser->QueryInt("du", &du);
            parser->QueryInt("dv", &dv);
            continue;
        }
        const RECT source = { imageRect[0], imageRect[1], imageRect[2], imageRect[3] };
        const RECT imageBorderRect = { imageBorder[0], imageBorder[1], imageBorder[2], imageBorder[3] };
        if (!AddImage(name, imageSlot, &source, &imageBorderRect))
            return false;
        // Steps from the running position, not from the image's own u and v. An image that gives
        // its own u still uses up one step for those after it.
        xywh[0] += du;
        xywh[1] += dv;
    }
    return true;
}

// Gives null when memory runs out, when the type is not known, or when a custom type has no
// factory. The caller owns the new control and has to release it if loading fails.
KepGuiControl* KepGuiDialog::CreateControl(int type)
{
    switch (type)
    {
    case KEPGUI_CONTROL_STATIC:
        return new (std::nothrow) KepGuiStatic(this);
    case KEPGUI_CONTROL_BUTTON:
        return new (std::nothrow) KepGuiButton(this);
    case KEPGUI_CONTROL_CHECKBOX:
        return new (std::nothrow) KepGuiCheckBox(this);
    case KEPGUI_CONTROL_RADIOBUTTON:
        return new (std::nothrow) KepGuiRadioButton(this);
    case KEPGUI_CONTROL_GAUGE:
        return new (std::nothrow) KepGuiGauge(this);
    case KEPGUI_CONTROL_EDITBOX:
        return new (std::nothrow) KepGuiEditBox(this);
    case KEPGUI_CONTROL_IMEEDITBOX:
        return new (std::nothrow) KepGuiIMEEditBox(this);
    case KEPGUI_CONTROL_SCROLLBAR:
        return new (std::nothrow) KepGuiScrollBar(this);
    case KEPGUI_CONTROL_SLIDER:
        return new (std::nothrow) KepGuiSlider(this);
    case KEPGUI_CONTROL_COMBOBOX:
        return new (std::nothrow) KepGuiComboBox(this);
    case KEPGUI_CONTROL_LISTBOX:
        return new (std::nothrow) KepGuiListBox(this);
    case KEPGUI_CONTROL_CONTEXTMENU:
        return new (std::nothrow) KepGuiContextMenu(this);
    default:
        break;
    }
    // Numbers from KEPGUI_CONTROL_BUILTIN_COUNT upwards are left to the registered factory.
    if (type >= KEPGUI_CONTROL_BUILTIN_COUNT && s_customFactory != nullptr)
        return s_customFactory(this, type);
    return nullptr;
}

bool KepGuiDialog::ReadControls(IKepXmlParser* parser, TiXmlElement* dialogNode)
{
    std::unique_ptr<KepGuiControlTemplate> defaults(new (std::nothrow) KepGuiControlTemplate());
    std::unique_ptr<KepGuiControlTemplate> controlTemplate(new (std::nothrow) KepGuiControlTemplate());
    if (defaults == nullptr || controlTemplate == nullptr)
        return false;
    int defaultType = -1;
    int dx = 0;
    int dy = 0;
    for (TiXmlElement* node = dialogNode->FirstChildElement("Control"); node != nullptr;
         node = node->NextSiblingElement("Control"))
    {
        parser->SetCurrentNode(node);
        char name[kNameLength];
        char typeName[kNameLength] = "";
        if (!parser->QueryString("Name", name, sizeof(name)))
        {
            KepGuiReportMissing(kSource, node->Row(), "attribute", "Name");
            return false;
        }
        const bool hasType = parser->QueryString("Type", typeName, sizeof(typeName));
        if (IsDefaultName(name))
        {
            // Unlike a Default image, a Default control starts afresh: the type, the template and
            // the steps of an earlier Default are all dropped.
            defaultType = -1;
            if (hasType)
            {
                defaultType = BuiltInType(typeName);
                // Registered type names are tried only when the name is not a built-in one.
                const auto registered = s_typeNames.find(typeName);
                if (defaultType < 0 && registered != s_typeNames.end())
                    defaultType = registered->second;
            }
            defaults->Reset();
            // The last argument marks this as a default, which keeps the image size from being
            // filled in as its width and height.
            if (!ReadControlTemplate(parser, node, defaults.get(), true))
            {
                KepGuiReportNamed(kSource, node->Row(), "Failed to read element", name);
                return false;
            }
            parser->SetCurrentNode(node);
            // GetInt with 0 clears a step this Default does not name, so old spacing does not leak
            // into the next run of controls.
            parser->GetInt("dx", 0, &dx);
            parser->GetInt("dy", 0, &dy);
            continue;
        }
        // An ordinary control may also move the running position or change the steps. This happens
        // before the template is copied, so it applies to this control and to those after it.
        parser->QueryInt("DefaultX", &defaults->m_x);
        parser->QueryInt("DefaultY", &defaults->m_y);
        parser->QueryInt("dx", &dx);
        parser->QueryInt("dy", &dy);
        // A built-in Type comes first, then the type of the last Default. A registered name is
        // looked up only if neither gives a type.
        int type = hasType ? BuiltInType(typeName) : -1;
        if (type < 0)
            type = defaultType;
        if (type < 0 && hasType)
        {
            const auto registered = s_typeNames.find(typeName);
            type = registered != s_typeNames.end() ? registered->second : -1;
        }
        KepGuiControl* control = type >= 0 ? CreateControl(type) : nullptr;
        if (control == nullptr)
        {
            KepGuiReportNamed(kSource, node->Row(), "Unknown control type", name);
            return false;
        }
        *controlTemplate = *defaults;
        // The template has just been overwritten with the defaults, so attributes this node leaves
        // out keep the inherited values, and nothing from the previous control remains.
        if (!ReadControlTemplate(parser, node, controlTemplate.get(), false))
        {
            KepGuiReportNamed(kSource, node->Row(), "Failed to read control data", name);
            // Until AddControl is called, the control is held only by this function, so the
            // failure paths before that point release it by hand.
            control->Release();
            return false;
        }
        // Comes before LoadFromXml, so what the layout specifies is applied on top of the default
        // elements.
        ApplyDefaultElements(control);
        parser->SetCurrentNode(node);
        if (!control->LoadFromXml(name, parser, controlTemplate.get()) || !control->OnInit())
        {
            control->Release();
            return false;
        }
        if (!AddControl(control))
            return false;
        // With a Default of x=10 and dx=30, controls without an x land at 10, 40 and 70. A control
        // with its own x does not change the running position but still advances it by one step.
        defaults->m_x += dx;
        defaults->m_y += dy;
    }
    // A separate pass, so that during OnDialogLoaded a control can count on the others already
    // being in the list.
    for (int index = 0; index < m_controls.GetSize(); ++index)
        m_controls[index]->OnDialogLoaded();
    return true;
}

// Writes only what the node names into target, which already holds the inherited values. The Query
// calls are relied on to leave a field alone when its attribute is absent.
bool KepGuiDialog::ReadControlTemplate(IKepXmlParser* parser, TiXmlElement* node, KepGuiControlTemplate* target,
                                       bool isDefault)
{
    parser->SetCurrentNode(node);
    parser->QueryInt("x", &target->m_x);
    parser->QueryInt("y", &target->m_y);
    parser->QueryInt("w", &target->m_w);
    parser->QueryInt("h", &target->m_h);
    parser->QueryBool("Enable", &target->m_enable);
    parser->QueryBool("EnabledState", &target->m_enabledState);
    char text[kNameLength];
    if (parser->QueryString("AlignX", text, sizeof(text)))
        target->m_alignX = AlignIndex(text, "Left", "Center", "Right", target->m_alignX);
    if (parser->QueryString("AlignY", text, sizeof(text)))
        target->m_alignY = AlignIndex(text, "Top", "Center", "Bottom", target->m_alignY);
    parser->QueryFloat("ScaleX", &target->m_scaleX);
    parser->QueryFloat("ScaleY", &target->m_scaleY);
    parser->QueryFloat("Rotate", &target->m_rotate);
    parser->QueryFloat("CenterX", &target->m_centerX);
    parser->QueryFloat("CenterY", &target->m_centerY);
    parser->QueryBool("FlipX", &target->m_flipX);
    parser->QueryInt("TabStop", &target->m_tabStop);
    parser->QueryBool("TextShadow", &target->m_textShadow);
    parser->QueryBool("WordWrap", &target->m_wordWrap);
    parser->QueryInt("GroupID", &target->m_groupId);
    if (parser->HasAttribute("SubGroupID"))
        parser->QueryIntArray("SubGroupID", target->m_subGroupId, KepGuiControlTemplate::kSubGroups, ',');
    // The range is tested only when the node names a Stage, and a bad value stops the load.
    if (parser->QueryInt("Stage", &target->m_stage) && (target->m_stage < 0 || target->m_stage > kMaxStage))
    {
        snprintf(text, sizeof(text), "%d", target->m_stage);
        KepGuiReportUnknown(kSource, node->Row(), "Stage", text);
        return false;
    }
    parser->QueryBool("BindStage", &target->m_bindStage);
    if (parser->QueryString("Font", text, sizeof(text)) && text[0] != '\0')
    {
        // Without a resource manager no font can be found, so the name is treated as unknown.
        const int font = m_manager != nullptr ? m_manager->FindFont(text) : -1;
        if (font < 0)
            KepGuiReportUnknown(kSource, node->Row(), "Font", text);
        // An unknown font is reported but does not stop the load: the control gets font 0 and not
        // the inherited font. An empty Font attribute does keep the inherited one.
        target->m_fontIndex = font < 0 ? 0 : font;
    }
    if (parser->QueryString("HotKey", text, sizeof(text)))
    {
        const int code = HotkeyCode(text);
        // An unknown key is reported, and the inherited hotkey stays in force.
        if (code < 0)
            KepGuiReportUnknown(kSource, node->Row(), "HotKey", text);
        else
            target->m_hotkey = code;
    }
    // States are applied in document order, on top of those copied from the default.
    for (TiXmlElement* state = node->FirstChildElement("State"); state != nullptr;
         state = state->NextSiblingElement("State"))
    {
        parser->SetCurrentNode(state);
        if (!ReadState(parser, target))
            return false;
    }
    // The loop above left the parser on the last State node, while ReadTexts reads its attributes
    // from the current node.
    parser->SetCurrentNode(node);
    // A control without a width or height takes it from its Normal image in row 0. Defaults are
    // left at 0 on purpose: filled in here, the size of the default's image would be inherited by
    // controls that have images of another size.
    if (!isDefault)
    {
        const KepGuiImage* normal = target->GetImage(KEPGUI_STATE_NORMAL, 0);
        if (target->m_w == 0 && normal != nullptr)
            target->m_w = normal->m_source.right - normal->m_source.left;
        if (target->m_h == 0 && normal != nullptr)
            target->m_h = normal->m_source.bottom - normal->m_source.top;
    }
    return ReadTexts(parser, target);
}

// Applies one State node to the template. The caller must have made that node the current one,
// since the element is taken from the parser.
bool KepGuiDialog::ReadState(IKepXmlParser* parser, KepGuiControlTemplate* target)
{
    TiXmlElement* node = parser->GetCurrentNode()->ToElement();
    int row = 0;
    if (parser->QueryInt("Stage", &row) && (row < 0 || row > kMaxStage))
    {
        char text[16];
        snprintf(text, sizeof(text), "%d", row);
        KepGuiReportUnknown(kSource, node->Row(), "Stage", text);
        return false;
    }
    // A State without a Name counts as "All".
    char text[kNameLength] = "All";
    parser->QueryString("Name", text, sizeof(text));
    const int state = StateIndex(text);
    if (parser->QueryString("Image", text, sizeof(text)))
    {
        const KepGuiImage* image = nullptr;
        // An empty name or "NULL" sets a null image, which removes an inherited one. Leaving out
        // the Image attribute keeps the inherited image instead.
        if (text[0] != '\0' && !EqualNoCase(text, "NULL"))
        {
            image = FindImage(text);
            if (image == nullptr)
            {
                // A name that FindImage does not know stops the load, so a misspelt image does not
                // go unnoticed.
                KepGuiReportMissing(kSource, node->Row(), "Image", text);
                return false;
            }
        }
        target->SetImage(row, image, state);
    }
    if (parser->HasAttribute("xy"))
    {
        int offset[2] = {};
        // Both numbers are required: "5" alone is reported and fails, while "5,3" sets an offset
        // of 5 and 3.
        if (parser->QueryIntArray("xy", offset, 2, ',') < 2)
        {
            parser->QueryString("xy", text, sizeof(text));
            KepGuiReportUnknown(kSource, node->Row(), "xy", text);
            return false;
        }
        target->SetOffset(row, offset[0], offset[1], state);
    }
    bool present = false;
    D3DCOLOR color = 0;
    if (!ReadColor(parser, node, "Color", &present, &color))
        return false;
    // Set only when the attribute was given; otherwise the 0 in color would replace the inherited
    // colour.
    if (present)
        target->SetColor(row, color, state);
    if (!ReadColor(parser, node, "TextColor", &present, &color))
        return false;
    if (present)
        target->SetTextColor(row, color, state);
    int fx = 0;
    // The 7 is the number of entries in kFxNames and must change along with the table.
    if (parser->HasAttribute("Fx") && parser->GetEnum("Fx", 0, &fx, kFxNames, 7) && fx >= 0)
        target->SetFx(row, fx, state);
    bool flag = false;
    // The setter is called only when the attribute exists, so a missing one does not turn an
    // inherited flag off.
    if (parser->QueryBool("Scale", &flag))
        target->SetScale(row, flag, state);
    if (parser->QueryBool("Tiling", &flag))
        target->SetTiling(row, flag, state);
    return true;
}

// Reads the texts of the current node, which must be the control's own. A literal Tooltip or Text
// wins over its ID form, and the ID is not even looked up then.
bool KepGuiDialog::ReadTexts(IKepXmlParser* parser, KepGuiControlTemplate* target)
{
    TiXmlElement* node = parser->GetCurrentNode()->ToElement();
    char key[kNameLength];
    if (parser->QueryString("Menu", key, sizeof(key)))
        target->SetMenu(key);
    wchar_t text[kTextUnits];
    if (parser->QueryWString("Tooltip", text, sizeof(text)))
        target->SetTooltip(text);
    else if (parser->QueryString("TooltipID", key, sizeof(key)))
    {
        const wchar_t* found = LookupText(key);
        // An ID without a text stops the load, both here and for TextID below.
        if (found == nullptr)
        {
            KepGuiReportUnknown(kSource, node->Row(), "TooltipID", key);
            return false;
        }
        target->SetTooltip(found);
    }
    if (parser->QueryWString("Text", text, sizeof(text)))
        target->SetText(text);
    else if (parser->QueryString("TextID", key, sizeof(key)))
    {
        const wchar_t* found = LookupText(key);
        if (found == nullptr)
        {
            KepGuiReportUnknown(kSource, node->Row(), "TextID", key);
            return false;
        }
        target->SetText(found);
    }
    if (parser->HasAttribute("TextMargin"))
    {
        // Starts from zeros and not from the inherited margin, so "5,3" gives 5, 3, 0, 0. The copy
        // needs m_textMargin to hold four ints.
        int margin[4] = {};
        parser->QueryIntArray("TextMargin", margin, 4, ',');
        std::memcpy(target->m_textMargin, margin, sizeof(margin));
    }
    if (parser->QueryString("TextAlignX", key, sizeof(key)))
        target->m_textAlignX = AlignIndex(key, "Left", "Center", "Right", target->m_textAlignX);
    if (parser->QueryString("TextAlignY", key, sizeof(key)))
        target->m_textAlignY = AlignIndex(key, "Top", "Center", "Bottom", target->m_textAlignY);
    return true;
}

void KepGuiDialog::CheckFirstRadioOfEachGroup()
{
    std::set<int> seen;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiRadioButton* radio = m_controls[index]->AsRadioButton();
        // insert reports true only the first time a group number is seen, so the first radio
        // button of a group in list order is checked and the later ones are skipped. Controls that
        // are not radio buttons do not use up a group.
        if (radio == nullptr || !seen.insert(m_controls[index]->GetGroupID()).second)
            continue;
        radio->SetCheckedInGroup(true, true, false);
    }
}
