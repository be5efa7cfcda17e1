#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

// The help viewer: one topic of the help service, page by page. The owner opens it first and
// then sets the topic, because opening clears it.
class CGuiPopHelp : public CGuiDialogWindow
{
public:
    CGuiPopHelp() : m_page(0), m_pageCount(1) {}
    ~CGuiPopHelp() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    void SetTopic(const char* keyword);
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }

private:
    std::string m_keyword;
    int m_page;
    int m_pageCount;
};
