/*
 * Passes each call straight to urlmon or WinINet; the result of the cache deletion is dropped.
 */
#include "launcher/patch/UrlMonDownloader.h"

#include <wininet.h>

HRESULT UrlMonDownloader::DownloadToFile(const char* url, const char* path, IBindStatusCallback* callback)
{
    return URLDownloadToFileA(nullptr, url, path, 0, callback);
}

void UrlMonDownloader::DeleteCacheEntry(const char* url)
{
    DeleteUrlCacheEntryA(url);
}
