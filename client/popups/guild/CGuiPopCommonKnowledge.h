#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

class KepGuiEditBox;

// The guild notice in two lines of at most 30 characters together. The text stays in the popup:
// nothing sends a notice.
class CGuiPopCommonKnowledge : public CGuiDialogWindow
{
public:
    enum
    {
        TextChars = 30,
        LineCount = 2
    };

    CGuiPopCommonKnowledge();
    ~CGuiPopCommonKnowledge() override;

    void OnCommand(int id) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnEditEnter(int id) override;
    void OnEditChange(int id) override;
    void OnEditEscape(int id) override;

    const std::wstring& GetText() const { return m_text; }
    int GetTextLength() const { return m_textLength; }

private:
    KepGuiEditBox* m_lines[LineCount];
    std::wstring m_text;
    int m_textLength;
};
