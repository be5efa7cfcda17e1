/*
 * Forwards urlmon's progress reports to a dialog and answers the rest of IBindStatusCallback with
 * fixed codes, so the dialog's result decides whether a running download goes on.
 */
#pragma once

#include <urlmon.h>
#include <windows.h>

// Passes a pack download's progress to its dialog. Lives on the download step's stack for one
// run of the step, so it counts no references.
template <class Dialog>
class cUrlDownLoadCallback : public IBindStatusCallback
{
public:
    explicit cUrlDownLoadCallback(Dialog* dialog) : m_dialog(dialog) {}
    virtual ~cUrlDownLoadCallback() {}

    STDMETHOD(QueryInterface)(REFIID, void** object) override
    {
        // COM requires the out pointer to be null whenever an interface is refused.
        if (object != nullptr)
            *object = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 0; }
    STDMETHOD_(ULONG, Release)() override { return 0; }

    STDMETHOD(OnStartBinding)(DWORD, IBinding*) override { return S_OK; }
    STDMETHOD(GetPriority)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(OnLowResource)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(OnProgress)(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override
    {
        // urlmon acts on this result: E_ABORT from the dialog cancels the transfer, S_OK lets it
        // continue.
        return m_dialog->OnDownloadProgress(progress, progressMax, statusCode, statusText);
    }
    STDMETHOD(OnStopBinding)(HRESULT, LPCWSTR) override { return S_OK; }
    STDMETHOD(GetBindInfo)(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnDataAvailable)(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(OnObjectAvailable)(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    // Not owned; it must be non-null and outlive the download.
    Dialog* m_dialog;
};
