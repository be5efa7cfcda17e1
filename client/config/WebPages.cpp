/*
 * Opens web pages, either those named in the client configuration or an address given by the
 * caller. Both go through the same check, after which the handed-in opener gets the address, or
 * the shell when there is none. The answer is the opener's own, or false when the address was
 * turned down before reaching it.
 */
#include "client/config/WebPages.h"

#include "client/config/CClientConfig.h"
#include "client/config/IWebPageOpener.h"
#include "engine/include/KepExports.h"

#include <shellapi.h>

#include <cstring>
#include <string>

namespace
{

// Never deleted here, so whoever hands an opener in keeps it alive until it is replaced.
IWebPageOpener* g_opener = nullptr;

bool ShellOpenWebAddress(const char* address)
{
    HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}

IWebPageOpener* SetWebPageOpener(IWebPageOpener* opener)
{
    IWebPageOpener* previous = g_opener;
    g_opener = opener;
    return previous;
}

bool OpenWebPage(const char* address)
{
    // An address left empty is answered quietly, without the refusal trace below.
    if (address == nullptr || address[0] == '\0')
        return false;
    if (!IsWebAddress(address))
    {
        KepTraceA("Web page address refused: only http and https addresses are opened\n");
        return false;
    }
    return g_opener != nullptr ? g_opener->OpenWebAddress(address) : ShellOpenWebAddress(address);
}

bool IsWebAddress(const char* address)
{
    if (address == nullptr)
        return false;
    for (const char* scheme : { "http://", "https://" })
    {
        size_t length = std::strlen(scheme);
        if (_strnicmp(address, scheme, length) == 0 && address[length] != '\0')
        {
            // No spaces or control characters: the shell would read them as arguments.
            for (const char* cursor = address; *cursor != '\0'; ++cursor)
            {
                // The unsigned cast keeps bytes above 127 from comparing as negative where char is
                // signed, which would refuse them as control characters.
                if (static_cast<unsigned char>(*cursor) <= ' ' || *cursor == '"')
                    return false;
            }
            return true;
        }
    }
    return false;
}

bool OpenHomepage()
{
    return OpenWebPage(g_clientConfig.m_homepageAddress.c_str());
}

bool OpenSecondPage()
{
    return OpenWebPage(g_clientConfig.m_secondPageAddress.c_str());
}

bool OpenChargePage()
{
    if (g_clientConfig.m_enableCashItem == 0)
        return false;
    return OpenWebPage(g_clientConfig.m_chargePageAddress.c_str());
}
