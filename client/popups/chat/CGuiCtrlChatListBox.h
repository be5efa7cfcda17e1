#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"
#include "client/popups/chat/CChatListMessages.h"

#include <cstdint>

class KepGuiScrollBar;

// The scrolling chat list: six lines, the newest line of the newest message first, each message
// wrapped to the width of the lines; the scroll bar moves through the kept lines.
class CGuiCtrlChatListBox : public CGuiCtrlFrame
{
public:
    enum
    {
        IdScrollBar = 0,
        IdFirstLine = 1,
        ShownLines = 6,
        BindingCount = 7,
        // The message as built: "name : text", cut here.
        MaxTextUnits = 1024,
    };

    explicit CGuiCtrlChatListBox(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnGuiEvent(UINT event, int childId, KepGuiControl* child) override;

    void AddLine(const wchar_t* name, const wchar_t* text, uint32_t colour);
    void ScrollToTop();

    const CChatListMessages& GetMessages() const { return m_messages; }
    int GetFirstLine() const { return m_firstLine; }

protected:
    bool CacheChildren() override;

private:
    void UpdateScrollBar();
    void Redraw();

    CChatListMessages m_messages;
    int m_firstLine;
    KepGuiScrollBar* m_scrollBar;
    KepGuiStatic* m_lines[ShownLines];
};
