/*
 * Stands in for the Windows message box so that a run without a user does not block. When a sink
 * is set or the environment variable exists, the text goes to the debugger, to stderr and to the
 * sink, and the caller gets the answer of the default button; otherwise the real box opens. The
 * narrow version widens its text first, so both share one report path.
 */
#include "engine/include/KepMessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace
{

KepMessageBoxSink* g_sink = nullptr;

bool IsUnattended()
{
    return g_sink != nullptr || std::getenv("KORVEL_NO_MODAL_BOXES") != nullptr;
}

std::wstring Widen(const char* text)
{
    if (text == nullptr)
        return std::wstring();
    // With -1 as the source length the result counts the terminator, which the later resize to
    // length - 1 drops.
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

void Report(const wchar_t* caption, const wchar_t* text, UINT type)
{
    std::wstring line = L"[message box] ";
    line += caption ? caption : L"";
    line += L": ";
    line += text ? text : L"";
    line += L"\n";
    OutputDebugStringW(line.c_str());
    std::fwprintf(stderr, L"%ls", line.c_str());
    std::fflush(stderr);
    if (g_sink != nullptr)
        g_sink->OnMessageBox(caption ? caption : L"", text ? text : L"", type);
}

}

// MB_YESNO | MB_DEFBUTTON2 picks row 4, column 1, which is IDNO. Rows with fewer than three
// buttons repeat their last one, so a default beyond it still gives a valid answer.
int KepMessageBoxDefaultAnswer(UINT type)
{
    static const int kButtons[][3] = {
        { IDOK, IDOK, IDOK },                 // MB_OK
        { IDOK, IDCANCEL, IDCANCEL },         // MB_OKCANCEL
        { IDABORT, IDRETRY, IDIGNORE },       // MB_ABORTRETRYIGNORE
        { IDYES, IDNO, IDCANCEL },            // MB_YESNOCANCEL
        { IDYES, IDNO, IDNO },                // MB_YESNO
        { IDRETRY, IDCANCEL, IDCANCEL },      // MB_RETRYCANCEL
        { IDCANCEL, IDTRYAGAIN, IDCONTINUE }, // MB_CANCELTRYCONTINUE
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind >= sizeof(kButtons) / sizeof(kButtons[0]))
        kind = 0;
    UINT button = (type & MB_DEFMASK) >> 8;
    if (button > 2)
        button = 2;
    return kButtons[kind][button];
}

// The sink is not owned and must outlive its registration. Passing the returned pointer back later
// restores the earlier one.
KepMessageBoxSink* KepSetMessageBoxSink(KepMessageBoxSink* sink)
{
    KepMessageBoxSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

int KepMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    if (!IsUnattended())
        return MessageBoxW(owner, text, caption, type);
    Report(caption, text, type);
    return KepMessageBoxDefaultAnswer(type);
}

int KepMessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    if (!IsUnattended())
        return MessageBoxA(owner, text, caption, type);
    std::wstring wideText = Widen(text);
    std::wstring wideCaption = Widen(caption);
    Report(wideCaption.c_str(), wideText.c_str(), type);
    return KepMessageBoxDefaultAnswer(type);
}
