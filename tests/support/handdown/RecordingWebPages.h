#pragma once

#include "client/config/IWebPageOpener.h"
#include "client/config/WebPages.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <string>
#include <vector>

// The web pages the client opens, recorded instead of going to the shell while this lives
// (header only; the program links the configuration library). Each open answers opens.
class RecordingWebPages : public IWebPageOpener
{
public:
    bool OpenWebAddress(const char* address) override
    {
        opened.push_back(address);
        return opens;
    }

    std::vector<std::string> opened;
    bool opens = true;

private:
    ScopedHandDown<IWebPageOpener, SetWebPageOpener> m_handed{ this };
};
