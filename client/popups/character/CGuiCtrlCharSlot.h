#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

// A row of the character-select list: the model's icon, level and name of one of the user's
// characters, brighter for the current one; its select button tells the owner the index.
class CGuiCtrlCharSlot : public CGuiCtrlFrame
{
public:
    enum
    {
        IdBack = 0,
        IdIcon = 1,
        IdLevel = 2,
        IdName = 3,
        IdSelect = 4,
        BindingCount = 5,
        NotifySelect = 28,
    };

    static const unsigned NamedColour = 0xFFFFFF;
    static const unsigned UnnamedColour = 0xD0E0FF;

    explicit CGuiCtrlCharSlot(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetCharIndex(int index) { m_charIndex = index; }
    int GetCharIndex() const { return m_charIndex; }
    void UpdateView();

private:
    int m_charIndex;
};
