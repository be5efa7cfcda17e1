/*
 * Edits the sound, video, language, cursor and chat macro settings. Opening fills the controls
 * from the stored options; OK reads them back, stores and saves them, while Cancel restores the
 * stored volumes. Volumes go to the sound service as the sliders move, but the other settings wait
 * for OK. Several radio groups are handled by position within the group, translated to and from
 * the stored values. The key buttons open a key popup that this window owns.
 */
#include "client/popups/options/CGuiPopOption.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IClientSound.h"
#include "client/config/ICursorClip.h"
#include "client/data/ChatMacros.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

namespace
{

// Several groups name only their first id; the rest are reached from it, by offset for the macro
// fields and by group position for the radios.
enum
{
    IdOK = 0,
    IdCancel = 1,
    IdTabLangEU = 3,
    IdBGMSlider = 4,
    IdEffectSlider = 5,
    IdDefaultSound = 6,
    IdDefaultVideo = 7,
    IdDefaultETC = 8,
    IdDefaultMacro = 9,
    IdObject1 = 10,
    IdTexture1 = 13,
    IdShadow1 = 16,
    IdShadow2 = 17,
    IdWindowed1 = 18,
    IdWindowed2 = 19,
    IdScreenShot1 = 20,
    IdClipCursor1 = 22,
    IdMacro1 = 24,
    IdFirstKey = 34,
    IdLastKey = 41,
    IdDefaultLangBrindle = 42,
    IdDefaultLangEU = 43,
    IdLangBrindle00 = 44,
    IdLangEU00 = 45,
};

// Ids 24 to 33 have to stay consecutive edit boxes and 34 to 41 the key buttons, because the code
// reaches them by offset and by range.
const GuiControlBinding kBindings[CGuiPopOption::RowCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "btTabLangBrindle", 3 },
    { 3, "btTabLangEU", 3 },
    { 4, "sldBGMVolumeBar", 5 },
    { 5, "sldVolumeBar", 5 },
    { 6, "btDefaultSound", 1 },
    { 7, "btDefaultVideo", 1 },
    { 8, "btDefaultETC", 1 },
    { 9, "btDefaultMacro", 1 },
    { 10, "radObject1", 3 },
    { 11, "radObject2", 3 },
    { 12, "radObject3", 3 },
    { 13, "radTexture1", 3 },
    { 14, "radTexture2", 3 },
    { 15, "radTexture3", 3 },
    { 16, "radShadow1", 3 },
    { 17, "radShadow2", 3 },
    { 18, "radWindowed1", 3 },
    { 19, "radWindowed2", 3 },
    { 20, "radScreenShot1", 3 },
    { 21, "radScreenShot2", 3 },
    { 22, "radClipCursor1", 3 },
    { 23, "radClipCursor2", 3 },
    { 24, "imeMacro1", 8 },
    { 25, "imeMacro2", 8 },
    { 26, "imeMacro3", 8 },
    { 27, "imeMacro4", 8 },
    { 28, "imeMacro5", 8 },
    { 29, "imeMacro6", 8 },
    { 30, "imeMacro7", 8 },
    { 31, "imeMacro8", 8 },
    { 32, "imeMacro9", 8 },
    { 33, "imeMacro0", 8 },
    { 34, "btKey_Lob", 1 },
    { 35, "btKey_Stroke", 1 },
    { 36, "btKey_Item", 1 },
    { 37, "btKey_Skill", 1 },
    { 38, "btKey_Left", 1 },
    { 39, "btKey_Right", 1 },
    { 40, "btKey_Up", 1 },
    { 41, "btKey_Down", 1 },
    { 42, "btDefaultLangBrindle", 1 },
    { 43, "btDefaultLangEU", 1 },
    { 44, "radLangBrindle_00", 3 },
    { 45, "radLangEU_00", 3 },
};

// The Lang values of the language group's positions, in layout order.
const int kLanguageValues[CGuiPopOption::LanguageCount] = { -1, 4, 2, 6, 5, 7 };

}

CGuiPopOption::CGuiPopOption() : m_bgmSlider(nullptr), m_effectSlider(nullptr)
{
}

int CGuiPopOption::GetLanguageValue(int position)
{
    // A position outside the table gives -1, the same value as position 0.
    if (position < 0 || position >= LanguageCount)
        return -1;
    return kLanguageValues[position];
}

void CGuiPopOption::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    // The slider pointers stay null when the layout fails to load, which is why OnOpen and
    // OnCommand test m_layout before anything uses them.
    if (LoadLayout("GuiPop_Option.xml", kBindings, RowCount, nullptr, false))
    {
        m_bgmSlider = GetControl(IdBGMSlider)->AsSlider();
        m_effectSlider = GetControl(IdEffectSlider)->AsSlider();
        GetControl(IdTabLangEU)->SetActive(true);
    }
    m_assignKey.CreateInParent(this);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopOption::OnOpen()
{
    if (m_layout != nullptr)
        ShowStoredOptions();
    return true;
}

void CGuiPopOption::ShowStoredOptions()
{
    const CClientOptions& options = g_clientContext.GetOptions();
    m_bgmSlider->SetValue(options.m_bgmVolume, false);
    m_effectSlider->SetValue(options.m_effectVolume, false);
    // Object and texture levels run against the radio order: a stored 2 checks position 0 and a
    // stored 0 checks position 2. ApplyOptions uses the same subtraction to get back.
    CheckPosition(IdObject1, 2 - options.m_graphicObject);
    CheckPosition(IdTexture1, 2 - options.m_graphicTexture);
    CheckControl(options.m_graphicShadow != 0 ? IdShadow1 : IdShadow2);
    CheckControl(options.m_windowed != 0 ? IdWindowed1 : IdWindowed2);
    CheckPosition(IdScreenShot1, options.m_screenShotFormat);
    CheckPosition(IdClipCursor1, options.m_clipCursor != 0 ? 1 : 0);
    for (int i = 0; i < MacroCount; ++i)
    {
        const wchar_t* macro = g_clientContext.GetChatMacro(i);
        GetMacroField(i)->SetText(macro, false);
        // The chat's macro store is brought in line with the stored options as well, not just the
        // edit field.
        SetChatMacro(GetChatMacros(), i, macro);
    }
    // A stored language that is not in the table falls back to position 0; a stored 6 is found at
    // position 3.
    int position = 0;
    for (int i = 0; i < LanguageCount; ++i)
    {
        if (kLanguageValues[i] == g_clientContext.GetLanguageOption())
            position = i;
    }
    CheckPosition(IdLangEU00, position);
}

void CGuiPopOption::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event != KEPGUI_EVENT_SLIDER_VALUE_CHANGED || control == nullptr || control->AsSlider() == nullptr)
    {
        CGuiDialogWindow::OnGuiEvent(event, controlId, control);
        return;
    }
    // Passing true defers the music change while the slider moves; ApplyOptions settles it later
    // with false. The effect volume has no such step.
    if (controlId == IdBGMSlider)
        GetClientSound()->ChangeBGMVolume(control->AsSlider()->GetValue(), true);
    else if (controlId == IdEffectSlider)
        GetClientSound()->SetEffectVolume(control->AsSlider()->GetValue());
}

void CGuiPopOption::OnCommand(int id)
{
    // Without a layout the controls used by the commands below are missing, so only closing works.
    if (m_layout == nullptr)
    {
        if (id == IdOK || id == IdCancel)
            SetOpen(false);
        return;
    }
    switch (id)
    {
    case IdOK:
        ApplyOptions();
        SetOpen(false);
        break;
    case IdCancel:
        CancelOptions();
        SetOpen(false);
        break;
    case IdDefaultSound:
        // The defaults reach the sound service at once but not the stored options, so Cancel still
        // undoes them.
        GetClientSound()->ChangeBGMVolume(DefaultBGMVolume, false);
        GetClientSound()->SetEffectVolume(DefaultEffectVolume);
        m_bgmSlider->SetValue(DefaultBGMVolume, false);
        m_effectSlider->SetValue(DefaultEffectVolume, false);
        break;
    case IdDefaultVideo:
        for (int checked : { IdObject1, IdTexture1, IdShadow1, IdWindowed1, IdScreenShot1 })
            CheckControl(checked);
        break;
    case IdDefaultETC:
        // The first radio means no clipping, since ApplyOptions stores 1 only for position 1.
        CheckControl(IdClipCursor1);
        break;
    case IdDefaultMacro:
        for (int i = 0; i < MacroCount; ++i)
        {
            // A default missing from the text table empties its field.
            const wchar_t* text = g_clientContext.GetTextByIndex("GUI_POP0PTION_MACRO_01", i);
            GetMacroField(i)->SetText(text != nullptr ? text : L"", false);
        }
        break;
    case IdDefaultLangBrindle:
        CheckControl(IdLangBrindle00);
        break;
    case IdDefaultLangEU:
        CheckControl(IdLangEU00);
        break;
    default:
        // The index handed over is the control id itself, such as 36 for btKey_Item, and it is set
        // only when the popup did open.
        if (id >= IdFirstKey && id <= IdLastKey && OpenPopup(&m_assignKey, true))
            m_assignKey.SetKeyIndex(id);
        break;
    }
}

void CGuiPopOption::ApplyOptions()
{
    CClientOptions& options = g_clientContext.GetOptions();
    IClientSound* sound = GetClientSound();
    // A music change the slider deferred would otherwise be read back before it took effect.
    sound->ChangeBGMVolume(m_bgmSlider->GetValue(), false);
    // The effect volume is read from the sound service, which OnGuiEvent already updated as the
    // slider moved.
    options.m_effectVolume = sound->GetEffectVolume();
    options.m_bgmVolume = sound->GetBGMVolume();
    options.m_graphicObject = 2 - GetCheckedPosition(IdObject1);
    options.m_graphicTexture = 2 - GetCheckedPosition(IdTexture1);
    // With neither radio of a pair checked, the stored value stays as it was; the same holds for
    // the windowed pair below.
    if (IsChecked(IdShadow1))
        options.m_graphicShadow = 1;
    else if (IsChecked(IdShadow2))
        options.m_graphicShadow = 0;
    if (IsChecked(IdWindowed1))
        options.m_windowed = 1;
    else if (IsChecked(IdWindowed2))
        options.m_windowed = 0;
    options.m_screenShotFormat = GetCheckedPosition(IdScreenShot1);
    options.m_clipCursor = GetCheckedPosition(IdClipCursor1) == 1 ? 1 : 0;
    // Switching clipping off is passed on right here with a null window; switching it on is only
    // stored.
    if (options.m_clipCursor == 0)
        GetCursorClip()->ClipCursorToWindow(nullptr);
    g_clientContext.SetLanguageOption(GetLanguageValue(GetCheckedPosition(IdLangEU00)));
    for (int i = 0; i < MacroCount; ++i)
    {
        const wchar_t* text = GetMacroField(i)->GetText();
        // Each macro goes to the chat's store and to the context, from which ShowStoredOptions
        // reads it at the next opening.
        SetChatMacro(GetChatMacros(), i, text);
        g_clientContext.SetChatMacro(i, text);
    }
    // Saving comes last, so that the language and macros set above are in place by then.
    g_clientContext.SaveOptions();
}

void CGuiPopOption::CancelOptions()
{
    const CClientOptions& options = g_clientContext.GetOptions();
    // Only the volumes took effect during editing; the other controls have not written to the
    // options, so nothing else needs undoing.
    GetClientSound()->ChangeBGMVolume(options.m_bgmVolume, true);
    GetClientSound()->SetEffectVolume(options.m_effectVolume);
}

int CGuiPopOption::GetCheckedPosition(int id)
{
    // The id of any radio in the group will do, since it only leads to the group id.
    return m_layout->GetCheckedRadioIndex(GetControl(id)->GetGroupID());
}

void CGuiPopOption::CheckPosition(int id, int position)
{
    const int groupId = GetControl(id)->GetGroupID();
    // When the position is refused, the group is cleared, so it does not go on showing an earlier
    // choice.
    if (!m_layout->SetCheckedRadioIndex(groupId, position))
        m_layout->ClearRadioGroup(groupId);
}

void CGuiPopOption::CheckControl(int id)
{
    KepGuiRadioButton* radio = GetControl(id)->AsRadioButton();
    if (radio != nullptr)
        radio->SetCheckedInGroup(true, true, false);
}

bool CGuiPopOption::IsChecked(int id)
{
    // A control that is not a radio button counts as unchecked.
    KepGuiRadioButton* radio = GetControl(id)->AsRadioButton();
    return radio != nullptr && radio->GetChecked();
}

KepGuiEditBox* CGuiPopOption::GetMacroField(int index)
{
    // Index 0 is imeMacro1 at id 24, and index 9 is imeMacro0 at id 33.
    return GetControl(IdMacro1 + index)->AsEditBox();
}
