#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/options/CGuiPopAssignKey.h"

class KepGuiEditBox;
class KepGuiRadioButton;
class KepGuiSlider;

// The user's options: volumes applied live while the sliders move, graphics, window mode,
// screenshot format, cursor clipping, language and the ten chat macros, kept only on OK through
// CClientContext::SaveOptions. It owns the key-assignment popup.
class CGuiPopOption : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 46,
        MacroCount = 10,
        LanguageCount = 6,
        DefaultBGMVolume = 25,
        DefaultEffectVolume = 75,
    };

    CGuiPopOption();
    ~CGuiPopOption() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnNotify(int, void*, int) override {}
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    // The stored Lang value of each position of the language group.
    static int GetLanguageValue(int position);

    CGuiPopAssignKey& GetAssignKeyPopup() { return m_assignKey; }

private:
    void ShowStoredOptions();
    void ApplyOptions();
    void CancelOptions();
    int GetCheckedPosition(int id);
    void CheckPosition(int id, int position);
    void CheckControl(int id);
    bool IsChecked(int id);
    KepGuiEditBox* GetMacroField(int index);

    CGuiPopAssignKey m_assignKey;
    KepGuiSlider* m_bgmSlider;
    KepGuiSlider* m_effectSlider;
};
