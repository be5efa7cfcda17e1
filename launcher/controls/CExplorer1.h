#pragma once

#include "launcher/controls/CWnd.h"

#include <ole2.h>

#include <string>

class BrowserSite;

// The notice panel: the web-browser control hosted in place of a placeholder child window.
// When the control cannot be created the placeholder stays, empty.
class CExplorer1 : public CWnd
{
public:
    CExplorer1();
    ~CExplorer1() override;

    // Creates the control over the placeholder window; false leaves the panel empty.
    BOOL Create(HWND placeholder);
    bool HasControl() const { return m_browser != nullptr; }
    // The control's Navigate (dispatch 104) with the URL and four empty variants.
    bool Navigate(const char* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers);
    void Destroy();

    // Only web addresses are shown in the panel.
    static bool IsNavigableUrl(const std::string& url);

private:
    IOleObject* m_browser;
    BrowserSite* m_site;
};
