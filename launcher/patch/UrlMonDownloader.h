/*
 * Binds the ILauncherDownloader interface to urlmon and WinINet, and holds no state of its own.
 */
#pragma once

#include "launcher/patch/ILauncherDownloader.h"

// URLDownloadToFileA and DeleteUrlCacheEntryA.
class UrlMonDownloader : public ILauncherDownloader
{
public:
    HRESULT DownloadToFile(const char* url, const char* path, IBindStatusCallback* callback) override;
    void DeleteCacheEntry(const char* url) override;
};
