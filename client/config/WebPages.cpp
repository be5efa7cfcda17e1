#include "WebPages.h"

#include "CClientConfig.h"
#include "CClientServices.h"
#include "KepExports.h"

#include <cstring>
#include <string>

namespace
{

bool OpenAddress(const std::string& address)
{
    if (address.empty())
        return false;
    if (!IsWebAddress(address.c_str()))
    {
        KepTraceA("Web page address refused: only http and https addresses are opened\n");
        return false;
    }
    CClientServices& services = GetClientServices();
    return services.OpenWebAddress != nullptr && services.OpenWebAddress(address.c_str());
}

}

bool IsWebAddress(const char* address)
{
    if (address == nullptr)
        return false;
    for (const char* scheme : {"http://", "https://"})
    {
        size_t length = std::strlen(scheme);
        if (_strnicmp(address, scheme, length) == 0 && address[length] != '\0')
        {
            // No spaces or control characters: the shell would read them as arguments.
            for (const char* cursor = address; *cursor != '\0'; ++cursor)
            {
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
    return OpenAddress(g_clientConfig.m_homepageAddress);
}

bool OpenSecondPage()
{
    return OpenAddress(g_clientConfig.m_secondPageAddress);
}

bool OpenChargePage()
{
    if (g_clientConfig.m_enableCashItem == 0)
        return false;
    return OpenAddress(g_clientConfig.m_chargePageAddress);
}
