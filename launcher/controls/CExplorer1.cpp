/*
 * Hosts the web-browser control over a placeholder window and steers it through IDispatch. Create
 * makes the control, gives it a BrowserSite and activates it in the placeholder's parent; Navigate
 * works only after that succeeded; Destroy, also run by the destructor, takes it apart. COM must
 * be initialised on the calling thread before Create and stay so until Destroy.
 */
#include "launcher/controls/CExplorer1.h"

#include "launcher/controls/BrowserSite.h"

#include <cstring>
#include <vector>

namespace
{

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kWebBrowserClassId = { 0x8856F961, 0x340A, 0x11D0, { 0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2 } };
const DISPID kNavigateDispatchId = 104;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() > length && _strnicmp(text.c_str(), prefix, length) == 0;
}

}

CExplorer1::CExplorer1() : m_browser(nullptr), m_site(nullptr)
{
}

CExplorer1::~CExplorer1()
{
    Destroy();
}

BOOL CExplorer1::Create(HWND placeholder)
{
    HWND parent = ::GetParent(placeholder);
    if (placeholder == nullptr || parent == nullptr)
        return FALSE;
    m_hWnd = placeholder;
    RECT rect;
    ::GetWindowRect(placeholder, &rect);
    // The control is activated in the parent, so the rectangle is turned from screen into the
    // parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);

    IOleObject* browser = nullptr;
    if (FAILED(CoCreateInstance(kWebBrowserClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&browser))))
        return FALSE;
    BrowserSite* site = new BrowserSite(parent, rect);
    if (FAILED(browser->SetClientSite(site)) ||
        FAILED(browser->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent, &rect)))
    {
        // Detaching makes the control let go of the site; the site's Release below then drops the
        // reference held since new.
        browser->SetClientSite(nullptr);
        browser->Release();
        site->Release();
        return FALSE;
    }
    m_browser = browser;
    m_site = site;
    // Hidden only after activation, so a failure leaves the placeholder as it was.
    ShowWindow(placeholder, SW_HIDE);
    return TRUE;
}

void CExplorer1::Destroy()
{
    if (m_browser != nullptr)
    {
        // Closed while the site is still attached, since deactivation calls back into it.
        m_browser->Close(OLECLOSE_NOSAVE);
        m_browser->SetClientSite(nullptr);
        m_browser->Release();
        m_browser = nullptr;
    }
    if (m_site != nullptr)
    {
        m_site->Release();
        m_site = nullptr;
    }
    m_hWnd = nullptr;
}

bool CExplorer1::IsNavigableUrl(const std::string& url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

bool CExplorer1::Navigate(const char* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                          VARIANT* headers)
{
    if (m_browser == nullptr || url == nullptr || !IsNavigableUrl(url))
        return false;
    IDispatch* dispatch = nullptr;
    if (FAILED(m_browser->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return false;
    int wideLength = MultiByteToWideChar(CP_ACP, 0, url, -1, nullptr, 0);
    std::vector<wchar_t> wide(wideLength > 0 ? wideLength : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, url, -1, wide.data(), wideLength);
    BSTR address = SysAllocString(wide.data());

    // Arguments go in reverse order; the four optional ones by reference, empty when null.
    VARIANT empty;
    VariantInit(&empty);
    VARIANT* optional[4] = { flags, targetFrameName, postData, headers };
    VARIANTARG arguments[5];
    for (int i = 0; i < 4; ++i)
    {
        // flags goes to slot 3 and headers to slot 0, which leaves slot 4 for the URL, the first
        // parameter.
        VariantInit(&arguments[3 - i]);
        arguments[3 - i].vt = VT_VARIANT | VT_BYREF;
        arguments[3 - i].pvarVal = optional[i] != nullptr ? optional[i] : &empty;
    }
    VariantInit(&arguments[4]);
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = address;
    DISPPARAMS parameters = { arguments, nullptr, 5, 0 };
    HRESULT result = dispatch->Invoke(kNavigateDispatchId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                      nullptr, nullptr, nullptr);
    // Arguments passed to Invoke stay the caller's property, so the string is freed here.
    SysFreeString(address);
    dispatch->Release();
    // True means that the control took the request, not that the page has loaded.
    return SUCCEEDED(result);
}
