#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

class KepGuiEditBox;

// The guild introduction in three lines of at most 50 characters together; the change button
// tells the owner (code 80), which keeps the text until the next settings change.
class CGuiPopGuildIntroduction : public CGuiDialogWindow
{
public:
    enum
    {
        TextChars = 50,
        LineCount = 3,
        NotifyIntroduction = 80
    };

    CGuiPopGuildIntroduction();
    ~CGuiPopGuildIntroduction() override;

    void OnCommand(int id) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnEditEnter(int id) override;
    void OnEditChange(int id) override;
    void OnEditEscape(int id) override;

    // The text the owner gets with code 80.
    const std::wstring& GetText() const { return m_text; }
    int GetTextLength() const { return m_textLength; }

private:
    KepGuiEditBox* m_lines[LineCount];
    std::wstring m_text;
    int m_textLength;
};
