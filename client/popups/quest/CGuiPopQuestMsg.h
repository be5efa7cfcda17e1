#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// A dialogue line with up to three portraits; OK tells the owner the stored code.
class CGuiPopQuestMsg : public CGuiDialogWindow
{
public:
    CGuiPopQuestMsg() : m_code(0) {}
    ~CGuiPopQuestMsg() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    void OnCommand(int id) override;

    // A portrait index below 0 hides that portrait; code 0 notifies nobody on OK.
    void SetMessage(int left, int middle, int right, const wchar_t* text, int code);
    int GetCode() const { return m_code; }

private:
    int m_code;
};
