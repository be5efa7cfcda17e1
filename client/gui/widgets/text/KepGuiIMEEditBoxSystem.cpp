/*
 * Keeps the state shared by the IME edit boxes, binds the system's IME functions at run time and
 * follows the player's input language. LoadImeLibraries fills the KepGuiImeEntries table and
 * registers ImeHandler, through which messages reach HandleImeSystemMessage. A language change
 * there refreshes the layout, code page, indicator and on/off state, then loads the reading
 * functions of the new IME's own module. IdentifyOldChineseIme recognises certain Chinese IMEs by
 * file name, exports and version, and its answer steers the candidate and reading layout.
 */
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/text/KepGuiImeEntries.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Null until State() is first called. UnloadImeLibraries tests the pointer directly, so unloading
// does not create a state just to clear it.
std::unique_ptr<KepGuiImeState> g_state;

// Complete layout handles, not just language ids: the low word is the language, 0x0404 for
// Traditional and 0x0804 for Simplified Chinese. IdentifyOldChineseIme looks at the IME file only
// for these.
const DWORD kChineseLayouts[] = { 0xE0080404, 0xE0090404, 0xE00E0804 };
const char* const kOldChineseImeFiles[] = { "TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME", "PINTLGNT.IME",
                                            "MSSCIPYA.IME" };

// Versions accepted for an IME recognised by file name alone. An IME that exports GetReadingString
// is not held to this list.
struct KnownVersion
{
    WORD language;
    int major;
    int minor;
};
const KnownVersion kKnownVersions[] = {
    { 0x0404, 4, 2 }, { 0x0404, 4, 3 }, { 0x0404, 4, 4 }, { 0x0404, 5, 0 }, { 0x0404, 5, 1 },
    { 0x0404, 5, 2 }, { 0x0404, 6, 0 }, { 0x0804, 4, 1 }, { 0x0804, 4, 2 }, { 0x0804, 5, 3 },
};

// Chinese has no row, because its code page depends on the sublanguage and CodePageOf settles it
// before looking here.
struct CodePageRow
{
    WORD language;
    WORD codePage;
};
const CodePageRow kCodePages[] = {
    { LANG_JAPANESE, 932 },    { LANG_KOREAN, 949 },      { LANG_GREEK, 1253 },    { LANG_TURKISH, 1254 },
    { LANG_HEBREW, 1255 },     { LANG_ARABIC, 1256 },     { LANG_ESTONIAN, 1257 }, { LANG_LATVIAN, 1257 },
    { LANG_LITHUANIAN, 1257 }, { LANG_BULGARIAN, 1251 },  { LANG_RUSSIAN, 1251 },  { LANG_UKRAINIAN, 1251 },
    { LANG_BELARUSIAN, 1251 }, { LANG_THAI, 874 },        { LANG_CZECH, 1250 },    { LANG_HUNGARIAN, 1250 },
    { LANG_POLISH, 1250 },     { LANG_ROMANIAN, 1250 },   { LANG_CROATIAN, 1250 }, { LANG_SLOVAK, 1250 },
    { LANG_SLOVENIAN, 1250 },  { LANG_MACEDONIAN, 1250 },
};

bool ImeHandler(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    return KepGuiIMEEditBox::HandleImeSystemMessage(message, wParam, lParam);
}

// Looks up one export. If it is missing the slot is left as it was, so a table entry keeps its
// earlier function instead of becoming null.
template <class Entry>
void Take(HMODULE module, const char* name, Entry* slot)
{
    FARPROC found = KepGuiImeEntries::Get().GetProcAddress(module, name);
    if (found != nullptr)
        *slot = reinterpret_cast<Entry>(reinterpret_cast<void*>(found));
}

// The system folder joined with a bare file name; false for a name carrying a folder of its own,
// so nothing outside the system folder is ever loaded.
bool SystemPath(const char* fileName, char* path, size_t size)
{
    if (fileName[0] == '\0' || std::strpbrk(fileName, "\\/:") != nullptr)
        return false;
    char folder[MAX_PATH] = {};
    const UINT length = KepGuiImeEntries::Get().GetSystemDirectoryA(folder, MAX_PATH);
    // On a buffer that is too small the system returns the length it needs, so a value of MAX_PATH
    // or more means the folder was not written.
    if (length == 0 || length >= MAX_PATH)
        return false;
    // The two extra characters are the backslash and the terminator: a folder of 19 characters and
    // "imm32.dll" need 19 + 1 + 9 + 1 = 30. This check is what allows the unbounded copies below.
    const size_t needed = std::strlen(folder) + 1 + std::strlen(fileName) + 1;
    if (needed > size)
        return false;
    std::strcpy(path, folder);
    std::strcat(path, "\\");
    std::strcat(path, fileName);
    return true;
}

// Null when the name is refused or the load fails. A module that is returned must be given back
// with FreeLibrary.
HMODULE LoadSystemLibrary(const char* fileName)
{
    char path[MAX_PATH];
    if (!SystemPath(fileName, path, sizeof(path)))
        return nullptr;
    return KepGuiImeEntries::Get().LoadLibraryA(path);
}

// A language id keeps the primary language in its low ten bits and the sublanguage above them:
// 0x0804 splits into 0x04, Chinese, and 0x02, Simplified.
WORD PrimaryLanguage(HKL layout)
{
    return PRIMARYLANGID(LOWORD(reinterpret_cast<UINT_PTR>(layout)));
}

WORD SubLanguage(HKL layout)
{
    return SUBLANGID(LOWORD(reinterpret_cast<UINT_PTR>(layout)));
}

// Chinese is decided by script, the rest by table. A Chinese sublanguage other than these two, or
// a language without a row, gets 1252.
WORD CodePageOf(HKL layout)
{
    const WORD primary = PrimaryLanguage(layout);
    if (primary == LANG_CHINESE)
    {
        if (SubLanguage(layout) == SUBLANG_CHINESE_SIMPLIFIED)
            return 936;
        if (SubLanguage(layout) == SUBLANG_CHINESE_TRADITIONAL)
            return 950;
        return 1252;
    }
    for (const CodePageRow& row : kCodePages)
        if (row.language == primary)
            return row.codePage;
    return 1252;
}

// Builds a two-letter symbol from the locale's abbreviated language name, keeping the first letter
// and lowering the second: "ENU" becomes "En". If no name comes back the symbol is empty.
void SetIndicatorFromLocale(KepGuiImeState& state, HKL layout)
{
    wchar_t name[16] = {};
    const LCID locale = MAKELCID(LOWORD(reinterpret_cast<UINT_PTR>(layout)), SORT_DEFAULT);
    KepGuiImeEntries::Get().GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, name, 16);
    name[15] = L'\0';
    state.m_indicator[0] = name[0];
    state.m_indicator[1] = name[0] != L'\0' ? static_cast<wchar_t>(towlower(name[1])) : L'\0';
    state.m_indicator[2] = L'\0';
}

// Reads the numeric version of a file in the system folder. On failure the outputs are not
// written, so callers must test the result first.
bool ReadFileVersion(const char* fileName, DWORD* high, DWORD* low)
{
    char path[MAX_PATH];
    if (!SystemPath(fileName, path, sizeof(path)))
        return false;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    DWORD handle = 0;
    const DWORD size = entries.GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!entries.GetFileVersionInfoA(path, handle, size, block.data()))
        return false;
    void* value = nullptr;
    UINT length = 0;
    // The root block "\\" holds the fixed version record. Its length is checked before the cast,
    // and the numbers are copied out because the pointer leads into the local block.
    if (!entries.VerQueryValueA(block.data(), "\\", &value, &length) || value == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    *high = info->dwFileVersionMS;
    *low = info->dwFileVersionLS;
    return true;
}

// The major number is the high word and the minor the low word: 0x00050001 is 5.1.
bool KnownVersionOf(WORD language, DWORD high)
{
    for (const KnownVersion& known : kKnownVersions)
        if (known.language == language && static_cast<DWORD>(known.major) == HIWORD(high) &&
            static_cast<DWORD>(known.minor) == LOWORD(high))
            return true;
    return false;
}

// Undoes the packing done in IdentifyOldChineseIme: major in the top byte, minor in the next,
// language in the low word. 0x05010404 reads as 5, 1 and 0x0404.
int IdMajor(DWORD id)
{
    return static_cast<int>(id >> 24);
}

int IdMinor(DWORD id)
{
    return static_cast<int>((id >> 16) & 0xFF);
}
}

// Selections and the first target start at -1, meaning none. The three key parameters start with
// bit 31 set, which in a key message marks a key going up. m_enabled starts false, so
// HandleImeSystemMessage ignores messages until it is set.
KepGuiImeState::KepGuiImeState()
    : m_imm32(nullptr), m_version(nullptr), m_imeModule(nullptr), m_librariesLoaded(false), m_enabled(false),
      m_defaultContext(nullptr), m_layout(nullptr), m_indicatorLayout(nullptr), m_identifiedLayout(nullptr),
      m_codePage(1252), m_indicator(), m_imeState(0), m_verticalCandidates(false), m_horizontalReading(true),
      m_insertOnType(false), m_chineseId(0), m_chineseIdSecond(0), m_composition(kCompositionSize),
      m_compositionCaret(0), m_attributes(), m_clauses(), m_clauseCount(0), m_compositionAt(), m_firstTarget(-1),
      m_typedCount(0), m_candidates(), m_candidateCount(0), m_candidateSelection(-1), m_candidatePageSize(0),
      m_candidateShown(false), m_candidateRect(), m_horizontalLine(kCandidateLength), m_horizontalSelStart(0),
      m_horizontalSelLength(0), m_reading(), m_readingSelection(-1), m_readingShown(false), m_finalizing(false),
      m_shiftParam(0x80000000), m_controlParam(0x80000000), m_altParam(0x80000000)
{
}

// Creates the state on first use. The reference stays good until ResetForTests drops the object,
// so don't hold one across that call.
KepGuiImeState& KepGuiIMEEditBox::State()
{
    if (g_state == nullptr)
        g_state.reset(new KepGuiImeState());
    return *g_state;
}

void KepGuiIMEEditBox::ResetForTests()
{
    g_state.reset();
    KepGuiImeEntries::Get().GetReadingString = nullptr;
    KepGuiImeEntries::Get().ShowReadingWindow = nullptr;
    // The code page and the caret flag live outside KepGuiImeState, so dropping the state does not
    // reset them.
    s_inputCodePage = 0;
    SetCaretHidden(false);
}

void KepGuiIMEEditBox::LoadImeLibraries()
{
    KepGuiImeState& state = State();
    // Done on every call, even when the libraries are already loaded.
    KepGuiResManager::SetImeMsgProc(ImeHandler);
    if (state.m_librariesLoaded)
        return;
    // Set before loading, so a failed load is not tried again on each call; UnloadImeLibraries
    // clears it.
    state.m_librariesLoaded = true;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    state.m_imm32 = LoadSystemLibrary("imm32.dll");
    if (state.m_imm32 != nullptr)
    {
        HMODULE module = state.m_imm32;
        Take(module, "ImmLockIMC", &entries.ImmLockIMC);
        Take(module, "ImmUnlockIMC", &entries.ImmUnlockIMC);
        Take(module, "ImmLockIMCC", &entries.ImmLockIMCC);
        Take(module, "ImmUnlockIMCC", &entries.ImmUnlockIMCC);
        Take(module, "ImmDisableTextFrameService", &entries.ImmDisableTextFrameService);
        Take(module, "ImmGetCompositionStringW", &entries.ImmGetCompositionStringW);
        Take(module, "ImmGetCandidateListW", &entries.ImmGetCandidateListW);
        Take(module, "ImmGetContext", &entries.ImmGetContext);
        Take(module, "ImmReleaseContext", &entries.ImmReleaseContext);
        Take(module, "ImmAssociateContext", &entries.ImmAssociateContext);
        Take(module, "ImmGetOpenStatus", &entries.ImmGetOpenStatus);
        Take(module, "ImmSetOpenStatus", &entries.ImmSetOpenStatus);
        Take(module, "ImmGetConversionStatus", &entries.ImmGetConversionStatus);
        Take(module, "ImmGetDefaultIMEWnd", &entries.ImmGetDefaultIMEWnd);
        Take(module, "ImmGetIMEFileNameA", &entries.ImmGetIMEFileNameA);
        Take(module, "ImmGetVirtualKey", &entries.ImmGetVirtualKey);
        Take(module, "ImmNotifyIME", &entries.ImmNotifyIME);
        Take(module, "ImmSetConversionStatus", &entries.ImmSetConversionStatus);
        Take(module, "ImmSimulateHotKey", &entries.ImmSimulateHotKey);
        Take(module, "ImmIsIME", &entries.ImmIsIME);
    }
    // Needed by ReadFileVersion, which tells the older Chinese IMEs apart.
    state.m_version = LoadSystemLibrary("version.dll");
    if (state.m_version != nullptr)
    {
        Take(state.m_version, "VerQueryValueA", &entries.VerQueryValueA);
        Take(state.m_version, "GetFileVersionInfoA", &entries.GetFileVersionInfoA);
        Take(state.m_version, "GetFileVersionInfoSizeA", &entries.GetFileVersionInfoSizeA);
    }
}

// Frees the modules but keeps the state object with its layout and composition. The cleared flag
// lets LoadImeLibraries load again later.
void KepGuiIMEEditBox::UnloadImeLibraries()
{
    if (g_state == nullptr)
        return;
    KepGuiImeState& state = *g_state;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HMODULE modules[] = { state.m_imm32, state.m_imeModule, state.m_version };
    // The table is reset before the modules go, since functions taken from them point into their
    // code. FreeLibrary is called through the same table afterwards, so the reset must leave that
    // entry usable.
    KepGuiImeEntries::ResetImeEntries();
    for (HMODULE module : modules)
        if (module != nullptr)
            entries.FreeLibrary(module);
    state.m_imm32 = nullptr;
    state.m_imeModule = nullptr;
    state.m_version = nullptr;
    state.m_librariesLoaded = false;
}

// Remembers the handle of the engine window's input context, or null if it has none. The libraries
// are loaded first so that the table holds their functions. The context is released at once; only
// the handle value is kept.
void KepGuiIMEEditBox::CaptureDefaultContext()
{
    LoadImeLibraries();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    HIMC context = entries.ImmGetContext(window);
    State().m_defaultContext = context;
    if (context != nullptr)
        entries.ImmReleaseContext(window, context);
}

// Returns true for the messages it takes, and false for others or while the IME is disabled.
bool KepGuiIMEEditBox::HandleImeSystemMessage(UINT message, WPARAM, LPARAM)
{
    KepGuiImeState& state = State();
    if (!state.m_enabled)
        return false;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    switch (message)
    {
    case WM_INPUTLANGCHANGE:
    {
        UpdateImeState();
        LoadImeReadingExports();
        if (entries.ShowReadingWindow != nullptr)
        {
            HWND window = GetEngineWindow();
            HIMC context = entries.ImmGetContext(window);
            if (context != nullptr)
            {
                // The box draws a reading window of its own, so the IME is told to hide its one.
                entries.ShowReadingWindow(context, FALSE);
                entries.ImmReleaseContext(window, context);
            }
        }
        return true;
    }
    case WM_IME_STARTCOMPOSITION:
        // The shared composition may still hold the previous text, so it is emptied before the new
        // one starts. The field's caret is hidden because RenderComposition draws its own.
        ClearComposition();
        SetCaretHidden(true);
        return true;
    default:
        return false;
    }
}

// Asks the system for the current layout. The code page is refreshed on each call, while the
// indicator and candidate direction are redone only when the layout differs from the one they were
// made for.
void KepGuiIMEEditBox::UpdateInputLanguage()
{
    KepGuiImeState& state = State();
    HKL layout = KepGuiImeEntries::Get().GetKeyboardLayout(0);
    // With no earlier layout this is 0, which differs from any real language, so the first layout
    // counts as a change of language. Moving between two layouts of one language leaves
    // m_insertOnType alone.
    const WORD primaryBefore = state.m_indicatorLayout != nullptr ? PrimaryLanguage(state.m_indicatorLayout) : 0;
    state.m_layout = layout;
    state.m_codePage = CodePageOf(layout);
    s_inputCodePage = state.m_codePage;
    if (layout == state.m_indicatorLayout)
        return;
    state.m_indicatorLayout = layout;
    const WORD primary = PrimaryLanguage(layout);
    // Also on the first layout seen, so a player starting in Korean sees syllables while composed.
    if (primary != primaryBefore)
        state.m_insertOnType = primary == LANG_KOREAN;
    const WORD sub = SubLanguage(layout);
    // The branches for Chinese, Japanese and Korean write a single character, so the rest of an
    // earlier two-letter symbol must go.
    state.m_indicator[1] = L'\0';
    state.m_indicator[2] = L'\0';
    if (primary == LANG_CHINESE && sub == SUBLANG_CHINESE_TRADITIONAL)
    {
        state.m_indicator[0] = 0x7E41;
        state.m_verticalCandidates = true;
    }
    else if (primary == LANG_CHINESE && sub == SUBLANG_CHINESE_SIMPLIFIED)
    {
        state.m_indicator[0] = 0x7B80;
        // Simplified Chinese lists candidates vertically unless one of the older IMEs is
        // recognised; an id of 0 means it is not.
        state.m_verticalCandidates = IdentifyOldChineseIme(0) == 0;
    }
    else if (primary == LANG_JAPANESE)
    {
        state.m_indicator[0] = 0x3042;
        state.m_verticalCandidates = true;
    }
    else if (primary == LANG_KOREAN)
    {
        state.m_indicator[0] = 0xAC00;
        state.m_verticalCandidates = false;
    }
    else
        SetIndicatorFromLocale(state, layout);
}

// Works out whether the IME is on. The language is updated first because m_layout decides which
// question is asked below. Without an input context the state is off.
void KepGuiIMEEditBox::UpdateImeState()
{
    UpdateInputLanguage();
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    const bool chineseIme = PrimaryLanguage(state.m_layout) == LANG_CHINESE && entries.ImmIsIME(state.m_layout);
    HWND window = GetEngineWindow();
    HIMC context = entries.ImmGetContext(window);
    if (context == nullptr)
    {
        state.m_imeState = kImeOff;
        return;
    }
    if (chineseIme)
    {
        // A Chinese IME is judged by its conversion mode, not by whether it is open: the native
        // bit means Chinese input, its absence English. Starting from 0 makes a call that writes
        // nothing read as English.
        DWORD conversion = 0;
        DWORD sentence = 0;
        entries.ImmGetConversionStatus(context, &conversion, &sentence);
        state.m_imeState = (conversion & IME_CMODE_NATIVE) != 0 ? kImeOn : kImeEnglish;
    }
    else
        state.m_imeState = entries.ImmGetOpenStatus(context) ? kImeOn : kImeOff;
    entries.ImmReleaseContext(window, context);
}

// Returns the packed id for index 0 and the low half of the file version for any other index; 0
// for index 0 means not recognised. The result, including 0, is kept until the layout changes, so
// the version file is not read on every draw.
DWORD KepGuiIMEEditBox::IdentifyOldChineseIme(int index)
{
    KepGuiImeState& state = State();
    HKL layout = KepGuiImeEntries::Get().GetKeyboardLayout(0);
    if (layout != state.m_identifiedLayout)
    {
        state.m_identifiedLayout = layout;
        state.m_chineseId = 0;
        state.m_chineseIdSecond = 0;
        const DWORD layoutId = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(layout));
        bool listed = false;
        for (DWORD known : kChineseLayouts)
            listed = listed || known == layoutId;
        char fileName[MAX_PATH + 1] = {};
        if (listed && KepGuiImeEntries::Get().ImmGetIMEFileNameA(layout, fileName, MAX_PATH) > 0)
        {
            fileName[MAX_PATH] = '\0';
            // An IME whose module exports GetReadingString is accepted whatever its file name or
            // version; otherwise both must be on the lists.
            const bool exports = KepGuiImeEntries::Get().GetReadingString != nullptr;
            bool known = exports;
            for (const char* name : kOldChineseImeFiles)
                known = known || _stricmp(name, fileName) == 0;
            DWORD high = 0;
            DWORD low = 0;
            const WORD language = LOWORD(layoutId);
            if (known && ReadFileVersion(fileName, &high, &low) && (exports || KnownVersionOf(language, high)))
            {
                // Language 0x0404 with version 5.1 packs to 0x05010404, the form IdMajor and
                // IdMinor take apart.
                state.m_chineseId = language | (HIWORD(high) << 24) | (LOWORD(high) << 16);
                state.m_chineseIdSecond = low;
            }
        }
    }
    return index == 0 ? state.m_chineseId : state.m_chineseIdSecond;
}

// Swaps the module of the previous IME for that of the current layout. Both entries are cleared
// before anything can fail, so a layout without an IME file, or with one that doesn't load, leaves
// them null instead of pointing into the freed module. Callers must test them for null.
void KepGuiIMEEditBox::LoadImeReadingExports()
{
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    if (state.m_imeModule != nullptr)
        entries.FreeLibrary(state.m_imeModule);
    state.m_imeModule = nullptr;
    entries.GetReadingString = nullptr;
    entries.ShowReadingWindow = nullptr;
    char fileName[MAX_PATH + 1] = {};
    if (entries.ImmGetIMEFileNameA(entries.GetKeyboardLayout(0), fileName, MAX_PATH) == 0)
        return;
    fileName[MAX_PATH] = '\0';
    // Only from the system folder: a bare name would be searched for in the working folder too.
    state.m_imeModule = LoadSystemLibrary(fileName);
    if (state.m_imeModule == nullptr)
        return;
    Take(state.m_imeModule, "GetReadingString", &entries.GetReadingString);
    Take(state.m_imeModule, "ShowReadingWindow", &entries.ShowReadingWindow);
}

// Chooses between a horizontal and a vertical reading window. It reads m_layout, so
// UpdateInputLanguage must have run for the current layout.
void KepGuiIMEEditBox::UpdateReadingOrientation()
{
    KepGuiImeState& state = State();
    const DWORD layoutId = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(state.m_layout));
    const DWORD id = IdentifyOldChineseIme(0);
    state.m_horizontalReading = true;
    if (layoutId == 0xE00E0804 || layoutId == 0xE0090404 || id == 0)
        return;
    // From here vertical is the default, and each early return keeps it: a language other than
    // 0x0404, a missing key, or a value that can't be read or exceeds four bytes.
    state.m_horizontalReading = false;
    if (LOWORD(id) != 0x0404)
        return;
    // Major and minor become one number, so 5.0 gives 50 and reads the TINTLGNT key, while 5.1
    // gives 51 and reads MSTCIPH.
    const int version = IdMajor(id) * 10 + IdMinor(id);
    const char* key = version > 50 ? "software\\microsoft\\windows\\currentversion\\MSTCIPH"
                                   : "software\\microsoft\\windows\\currentversion\\TINTLGNT";
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HKEY opened = nullptr;
    if (entries.RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return;
    BYTE mapping[4] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(mapping);
    const LONG read = entries.RegQueryValueExA(opened, "Keyboard Mapping", nullptr, &type, mapping, &bytes);
    entries.RegCloseKey(opened);
    if (read != ERROR_SUCCESS || bytes < 1)
        return;
    // The first byte of the keyboard mapping decides. Below 5.1, 0x22 and 0x23 mean horizontal;
    // 5.1 and 5.2 add 0x24. With 0x24, version 5.0 is therefore vertical and 5.1 horizontal. Later
    // versions such as 6.0 stay vertical whatever the mapping.
    if (version < 51)
        state.m_horizontalReading = mapping[0] == 0x22 || mapping[0] == 0x23;
    else if (version <= 52)
        state.m_horizontalReading = mapping[0] >= 0x22 && mapping[0] <= 0x24;
}
