#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

class KepGuiIMEEditBox;

// The chat line: an IME edit box that belongs to the owner's layout for keyboard focus, and a
// button that switches between chat to all and to the team. Enter goes to the owner, which
// reads and sends the line.
class CGuiCtrlChatBox : public CGuiCtrlFrame
{
public:
    enum
    {
        IdChat = 0,
        IdChatTo = 1,
        BindingCount = 2,
    };

    explicit CGuiCtrlChatBox(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;

    void UpdateChatModeLabel();
    void SetFocus();
    KepGuiIMEEditBox* GetEditBox() const { return m_chat; }

protected:
    bool CacheChildren() override;

private:
    KepGuiIMEEditBox* m_chat;
};
