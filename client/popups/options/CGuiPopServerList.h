#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <vector>

class KepGuiButton;

// The channel chooser: the main session's channels the current character may use (optionally of
// one type), five a page; the chosen channel goes to the owner.
class CGuiPopServerList : public CGuiDialogWindow
{
public:
    enum
    {
        ButtonCount = 5,
        NotifyChannelChosen = 53,
    };

    CGuiPopServerList();
    ~CGuiPopServerList() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    // -1 lists every type.
    void SetServerFilter(int type) { m_filter = type; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    int GetEntryCount() const { return m_entryCount; }

private:
    std::vector<int> m_channels;
    int m_page;
    int m_pageCount;
    int m_entryCount;
    int m_filter;
    KepGuiButton* m_buttons[ButtonCount];
};
