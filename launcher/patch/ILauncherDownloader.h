#pragma once

#include <urlmon.h>
#include <windows.h>

// The launcher's way to the patch service: URL monikers and the internet cache.
class ILauncherDownloader
{
public:
    virtual ~ILauncherDownloader() {}
    // S_OK when url was written to path; callback may be null.
    virtual HRESULT DownloadToFile(const char* url, const char* path, IBindStatusCallback* callback) = 0;
    virtual void DeleteCacheEntry(const char* url) = 0;
};
