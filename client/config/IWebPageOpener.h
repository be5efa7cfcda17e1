#pragma once

// Opens a checked web address; without one handed to SetWebPageOpener the shell's own browser
// opens it. Tests hand one in to see what would be opened.
class IWebPageOpener
{
public:
    virtual ~IWebPageOpener() = default;

    virtual bool OpenWebAddress(const char* address) = 0;
};
