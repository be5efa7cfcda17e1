/*
 * Puts static functions into the KepGuiImeEntries table that answer from the public fields of one
 * live ScriptedIme, reached through s_current. A test sets those fields, drives the edit box, then
 * reads the recorded vectors. The answers fit together: Load accepts the file name that
 * GetIMEFileName reports, and ProcAddress resolves names only for the module Load returns.
 * Lifetimes must not overlap, because the destructor removes the entries and clears s_current
 * without restoring an earlier object.
 */
#pragma once

#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/gui/widgets/text/KepGuiImeEntries.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The input-method, version, registry and keyboard calls of the IME edit box, scripted while it
// lives: one input context that follows ImmAssociateContext, a composition, a candidate list, an
// IME file with a version and exports, and a registry value. Every notification, key event, sent
// and posted message and library load is recorded; sent messages go to sendTo (the dialog in
// tests). Programs that use it link the GUI library.
class ScriptedIme
{
public:
    // The target window isn't kept, so two messages compare equal whatever window they were sent
    // to.
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message& other) const
        {
            return message == other.message && wParam == other.wParam && lParam == other.lParam;
        }
    };
    struct Notify
    {
        DWORD action;
        DWORD index;
        bool operator==(const Notify& other) const { return action == other.action && index == other.index; }
    };
    struct KeyEvent
    {
        BYTE key;
        bool up;
        bool operator==(const KeyEvent& other) const { return key == other.key && up == other.up; }
    };

    // A made-up handle, only passed around and compared here. It is non-null so that it differs
    // from having no context.
    static HIMC DefaultContext() { return reinterpret_cast<HIMC>(static_cast<UINT_PTR>(0x1234)); }
    static HMODULE ImeModule() { return reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x5000)); }

    ScriptedIme()
    {
        // Set before the entries are installed, since the functions read s_current without a null
        // check.
        s_current = this;
        KepGuiIMEEditBox::ResetForTests();
        // Entries not assigned below keep what Defaults supplies.
        KepGuiImeEntries entries = KepGuiImeEntries::Defaults();
        entries.ImmGetCompositionStringW = GetCompositionString;
        entries.ImmGetCandidateListW = GetCandidateList;
        entries.ImmGetContext = GetContext;
        entries.ImmReleaseContext = ReleaseContext;
        entries.ImmAssociateContext = AssociateContext;
        entries.ImmGetOpenStatus = GetOpenStatus;
        entries.ImmGetConversionStatus = GetConversionStatus;
        entries.ImmGetIMEFileNameA = GetIMEFileName;
        entries.ImmNotifyIME = NotifyIME;
        entries.ImmIsIME = IsIME;
        entries.VerQueryValueA = VerQueryValue;
        entries.GetFileVersionInfoA = GetFileVersionInfo;
        entries.GetFileVersionInfoSizeA = GetFileVersionInfoSize;
        entries.GetKeyboardLayout = GetLayout;
        entries.GetAsyncKeyState = AsyncKeyState;
        entries.KeybdEvent = KeybdEvent;
        entries.SendMessageW = Send;
        entries.PostMessageW = Post;
        entries.GetFocus = Focus;
        entries.GetLocaleInfoW = LocaleInfo;
        entries.RegOpenKeyExA = RegOpen;
        entries.RegQueryValueExA = RegQuery;
        entries.RegCloseKey = RegClose;
        entries.GetSystemDirectoryA = SystemDirectory;
        entries.LoadLibraryA = Load;
        entries.GetProcAddress = ProcAddress;
        entries.FreeLibrary = Free;
        KepGuiImeEntries::Install(entries);
    }

    ~ScriptedIme()
    {
        // The edit box is reset while the scripted entries are still in place, so calls it makes
        // on the way land here. s_current goes last because those functions depend on it.
        KepGuiIMEEditBox::ResetForTests();
        KepGuiImeEntries::Reset();
        s_current = nullptr;
    }

    // Destroying a copy would remove the entries and clear s_current while the original was still
    // in use.
    ScriptedIme(const ScriptedIme&) = delete;
    ScriptedIme& operator=(const ScriptedIme&) = delete;

    // A candidate list as the IME returns it: header, offsets, then the strings.
    void SetCandidates(const std::vector<std::wstring>& texts, DWORD selection, DWORD pageStart, DWORD pageSize)
    {
        // Offsets count bytes from the start of the list. For "ab" and "c" the header is 24 bytes
        // of fields plus two 4-byte offsets, 32 in all; "ab" sits at 32, "c" at 38, and the total
        // is 42, terminators included.
        const DWORD header = offsetof(CANDIDATELIST, dwOffset) + sizeof(DWORD) * static_cast<DWORD>(texts.size());
        DWORD size = header;
        for (const std::wstring& text : texts)
            size += static_cast<DWORD>(sizeof(wchar_t) * (text.size() + 1));
        // The zero fill supplies each string's terminator, as the copy below leaves it out. It
        // also replaces the former list, so pointers from Candidates or CandidateOffsets must be
        // fetched again.
        candidateList.assign(size, 0);
        CANDIDATELIST* list = reinterpret_cast<CANDIDATELIST*>(candidateList.data());
        list->dwSize = size;
        list->dwStyle = IME_CAND_READ;
        list->dwCount = static_cast<DWORD>(texts.size());
        list->dwSelection = selection;
        list->dwPageStart = pageStart;
        list->dwPageSize = pageSize;
        DWORD offset = header;
        for (size_t index = 0; index < texts.size(); ++index)
        {
            // CANDIDATELIST declares dwOffset with a single element, so the longer table is
            // reached through its byte offset instead.
            DWORD* offsets = reinterpret_cast<DWORD*>(candidateList.data() + offsetof(CANDIDATELIST, dwOffset));
            offsets[index] = offset;
            std::memcpy(candidateList.data() + offset, texts[index].c_str(), sizeof(wchar_t) * texts[index].size());
            offset += static_cast<DWORD>(sizeof(wchar_t) * (texts[index].size() + 1));
        }
    }
    // Gives direct access to the stored bytes, so a test can change single fields after
    // SetCandidates. Call that first: before it there is no list to point to.
    CANDIDATELIST* Candidates() { return reinterpret_cast<CANDIDATELIST*>(candidateList.data()); }
    DWORD* CandidateOffsets()
    {
        return reinterpret_cast<DWORD*>(candidateList.data() + offsetof(CANDIDATELIST, dwOffset));
    }

    // The low word of a keyboard layout handle is its language identifier, here 0x0412.
    HKL layout = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04120412));
    bool isIme = true;
    // GetContext returns this and AssociateContext replaces it, whichever window is named. Null
    // stands for no context.
    HIMC associated = DefaultContext();
    bool open = true;
    DWORD conversion = IME_CMODE_NATIVE;
    std::wstring composition;
    std::wstring result;
    // Counted in characters, unlike the byte sizes GetCompositionString returns for the strings.
    LONG cursor = 0;
    // One byte per character of the composition. Nothing here checks that the lengths match, so
    // set both together.
    std::vector<BYTE> attributes;
    // Character positions where clauses start, closed by the total length: three characters split
    // after the first are 0, 1, 3.
    std::vector<DWORD> clauses;
    std::vector<BYTE> candidateList;
    std::wstring localeName = L"ENU";
    // While this is empty, GetIMEFileName returns 0 and Load refuses every path.
    std::string imeFileName;
    bool hasVersion = true;
    WORD versionMajor = 0;
    WORD versionMinor = 0;
    // Data of the "Keyboard Mapping" value. While it is empty, opening the registry key fails.
    std::vector<BYTE> keyboardMapping;
    // Names that ProcAddress may resolve. Adding one has an effect only if ProcAddress also has a
    // function for it.
    std::set<std::string> exports;
    std::wstring reading;
    std::set<int> keysDown;
    HWND focus = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x77));

    std::vector<Notify> notifies;
    std::vector<KeyEvent> keyEvents;
    std::vector<Message> sent;
    std::vector<Message> posted;
    std::vector<std::pair<HWND, HIMC>> associations;
    std::vector<std::string> loaded;
    // Includes keys whose opening failed.
    std::vector<std::string> openedKeys;
    std::vector<bool> readingWindowShown;
    // May stay empty; sent messages are then only recorded.
    std::function<void(UINT, WPARAM, LPARAM)> sendTo;

private:
    static ScriptedIme* s_current;

    static LONG WINAPI GetCompositionString(HIMC, DWORD index, void* buffer, DWORD bytes)
    {
        const void* source = nullptr;
        LONG size = 0;
        switch (index)
        {
        // The cursor comes back as the return value itself; the buffer isn't used.
        case GCS_CURSORPOS:
            return s_current->cursor;
        case GCS_COMPSTR:
            source = s_current->composition.data();
            size = static_cast<LONG>(sizeof(wchar_t) * s_current->composition.size());
            break;
        case GCS_RESULTSTR:
            source = s_current->result.data();
            size = static_cast<LONG>(sizeof(wchar_t) * s_current->result.size());
            break;
        case GCS_COMPATTR:
            source = s_current->attributes.data();
            size = static_cast<LONG>(s_current->attributes.size());
            break;
        case GCS_COMPCLAUSE:
            source = s_current->clauses.data();
            size = static_cast<LONG>(sizeof(DWORD) * s_current->clauses.size());
            break;
        default:
            // Negative, so a caller can tell an unsupported index from an empty string, which
            // gives 0.
            return IMM_ERROR_GENERAL;
        }
        // The first of the usual two calls asks for the size. It is in bytes and without a
        // terminator: "ab" gives 4.
        if (buffer == nullptr || bytes == 0)
            return size;
        size = std::min(size, static_cast<LONG>(bytes));
        std::memcpy(buffer, source, size);
        return size;
    }
    static DWORD WINAPI GetCandidateList(HIMC, DWORD, CANDIDATELIST* list, DWORD bytes)
    {
        // An unset list has size 0, which reads as no candidates.
        const DWORD size = static_cast<DWORD>(s_current->candidateList.size());
        if (list == nullptr || bytes == 0)
            return size;
        const DWORD copied = std::min(size, bytes);
        std::memcpy(list, s_current->candidateList.data(), copied);
        return copied;
    }
    static HIMC WINAPI GetContext(HWND) { return s_current->associated; }
    static BOOL WINAPI ReleaseContext(HWND, HIMC) { return TRUE; }
    static HIMC WINAPI AssociateContext(HWND window, HIMC context)
    {
        s_current->associations.push_back({ window, context });
        // The previous context is returned, as ImmAssociateContext does, so the caller can put it
        // back later.
        const HIMC before = s_current->associated;
        s_current->associated = context;
        return before;
    }
    static BOOL WINAPI GetOpenStatus(HIMC) { return s_current->open; }
    static BOOL WINAPI GetConversionStatus(HIMC, DWORD* conversion, DWORD* sentence)
    {
        *conversion = s_current->conversion;
        *sentence = 0;
        return TRUE;
    }
    static UINT WINAPI GetIMEFileName(HKL, char* name, UINT bytes)
    {
        if (s_current->imeFileName.empty() || bytes == 0)
            return 0;
        // One byte is held back for the terminator, which the returned length leaves out. An
        // 8-character name with room for 5 bytes is cut to 4 characters and returns 4.
        const size_t copied = std::min<size_t>(s_current->imeFileName.size(), bytes - 1);
        std::memcpy(name, s_current->imeFileName.c_str(), copied);
        name[copied] = '\0';
        return static_cast<UINT>(copied);
    }
    static BOOL WINAPI NotifyIME(HIMC, DWORD action, DWORD index, DWORD)
    {
        s_current->notifies.push_back({ action, index });
        return TRUE;
    }
    static BOOL WINAPI IsIME(HKL) { return s_current->isIme; }
    static DWORD WINAPI GetFileVersionInfoSize(const char*, DWORD* handle)
    {
        *handle = 0;
        // The version block consists of the fixed information alone; a size of 0 means the file
        // has no version.
        return s_current->hasVersion ? sizeof(VS_FIXEDFILEINFO) : 0;
    }
    static BOOL WINAPI GetFileVersionInfo(const char*, DWORD, DWORD length, void* data)
    {
        if (length < sizeof(VS_FIXEDFILEINFO))
            return FALSE;
        VS_FIXEDFILEINFO info = {};
        // MAKELONG takes the low word first, so major 5 and minor 2 give 0x00050002.
        info.dwFileVersionMS = MAKELONG(s_current->versionMinor, s_current->versionMajor);
        info.dwFileVersionLS = 0x00070008;
        std::memcpy(data, &info, sizeof(info));
        return TRUE;
    }
    static BOOL WINAPI VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length)
    {
        // Only the root block exists. It is the start of the data GetFileVersionInfo wrote, so the
        // result points into the caller's buffer and lives as long as that does.
        if (std::strcmp(subBlock, "\\") != 0)
            return FALSE;
        *value = const_cast<void*>(block);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    static HKL WINAPI GetLayout(DWORD) { return s_current->layout; }
    static SHORT WINAPI AsyncKeyState(int key)
    {
        // The top bit of the result means the key is down, which makes the SHORT negative.
        return s_current->keysDown.count(key) != 0 ? static_cast<SHORT>(0x8000) : 0;
    }
    static void WINAPI KeybdEvent(BYTE key, BYTE, DWORD flags, ULONG_PTR)
    {
        // Recorded only: keysDown doesn't follow, so AsyncKeyState won't see a key pressed this
        // way.
        s_current->keyEvents.push_back({ key, (flags & KEYEVENTF_KEYUP) != 0 });
    }
    static LRESULT WINAPI Send(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Recorded before it is forwarded, so messages sent while sendTo runs are listed after the
        // one that caused them.
        s_current->sent.push_back({ message, wParam, lParam });
        if (s_current->sendTo)
            s_current->sendTo(message, wParam, lParam);
        return 0;
    }
    static BOOL WINAPI Post(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Posted messages aren't delivered; a test that needs their effect must pass them on
        // itself.
        s_current->posted.push_back({ message, wParam, lParam });
        return TRUE;
    }
    static HWND WINAPI Focus() { return s_current->focus; }
    static int WINAPI LocaleInfo(LCID, LCTYPE, wchar_t* data, int count)
    {
        if (count <= 0)
            return 0;
        // The count includes the terminator, and so does the return value: "ENU" with room for 10
        // returns 4.
        const size_t copied = std::min<size_t>(s_current->localeName.size(), count - 1);
        std::wmemcpy(data, s_current->localeName.c_str(), copied);
        data[copied] = L'\0';
        return static_cast<int>(copied + 1);
    }
    static LONG WINAPI RegOpen(HKEY, const char* subKey, DWORD, REGSAM, HKEY* result)
    {
        s_current->openedKeys.push_back(subKey);
        if (s_current->keyboardMapping.empty())
            return ERROR_FILE_NOT_FOUND;
        *result = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x99));
        return ERROR_SUCCESS;
    }
    static LONG WINAPI RegQuery(HKEY, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* bytes)
    {
        // A buffer that is too small gets the same error as an unknown value name.
        if (std::strcmp(name, "Keyboard Mapping") != 0 || *bytes < s_current->keyboardMapping.size())
            return ERROR_FILE_NOT_FOUND;
        *type = REG_BINARY;
        std::memcpy(data, s_current->keyboardMapping.data(), s_current->keyboardMapping.size());
        *bytes = static_cast<DWORD>(s_current->keyboardMapping.size());
        return ERROR_SUCCESS;
    }
    static LONG WINAPI RegClose(HKEY) { return ERROR_SUCCESS; }
    static UINT WINAPI SystemDirectory(char* buffer, UINT size)
    {
        const char folder[] = "C:\\windows\\system32";
        // As with GetSystemDirectoryA, a short buffer returns the needed size with the terminator,
        // 20 here, and success returns the length without it, 19. A result not below the given
        // size therefore means failure.
        if (size < sizeof(folder))
            return sizeof(folder);
        std::memcpy(buffer, folder, sizeof(folder));
        return sizeof(folder) - 1;
    }
    // Only the IME's own file loads; imm32 and version stay the scripted entries.
    static HMODULE WINAPI Load(const char* path)
    {
        s_current->loaded.push_back(path);
        // The folder must stay the same as in SystemDirectory, or a path built from that answer
        // would no longer match.
        const std::string expected = "C:\\windows\\system32\\" + s_current->imeFileName;
        return !s_current->imeFileName.empty() && path == expected ? ImeModule() : nullptr;
    }
    static DWORD WINAPI ReadingString(HIMC, UINT length, wchar_t* text, INT* maxLength, BOOL* vertical, UINT* cursor)
    {
        const std::wstring& reading = s_current->reading;
        *maxLength = 8;
        *vertical = FALSE;
        *cursor = static_cast<UINT>(reading.size());
        // No terminator is written, so the caller has to rely on the returned length. A null text
        // asks for that length alone.
        if (text != nullptr)
            std::wmemcpy(text, reading.c_str(), std::min<size_t>(length, reading.size()));
        return static_cast<DWORD>(reading.size());
    }
    static BOOL WINAPI ShowReading(HIMC, BOOL show)
    {
        s_current->readingWindowShown.push_back(show != FALSE);
        return TRUE;
    }
    static FARPROC WINAPI ProcAddress(HMODULE module, const char* name)
    {
        // A name missing from exports is refused even though a function for it exists, which lets
        // a test script an IME without it.
        if (module != ImeModule() || s_current->exports.count(name) == 0)
            return nullptr;
        // The step through void* avoids compiler warnings about casting between unlike function
        // types.
        if (std::strcmp(name, "GetReadingString") == 0)
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(ReadingString));
        if (std::strcmp(name, "ShowReadingWindow") == 0)
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(ShowReading));
        return nullptr;
    }
    static BOOL WINAPI Free(HMODULE) { return TRUE; }
};

// Being inline, the definition can stay in the header, and all sources that include it share one
// pointer.
inline ScriptedIme* ScriptedIme::s_current = nullptr;
