/*
 * Fills in printf-style texts whose format is known only at run time, so the compiler cannot check
 * it against the values. AppendPopupText has PopupFormatMatches compare each directive with the
 * kind of its value, and only then lets AppendChecked format them one by one. Both walk the format
 * with ReadConversion and so agree on where a directive ends. The result is false when the text
 * was cut or did not match.
 */
#include "client/popups/common/PopupText.h"

#include "client/config/CClientContext.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <cwchar>

namespace
{

// A directive ("%", flags, width, size and conversion letter) longer than this is refused as a
// mismatch.
const size_t DirectiveSize = 32;
const size_t PieceSize = PopupItemTextSize;

struct Conversion
{
    size_t length;       // units of the directive, '%' included
    bool literalPercent; // "%%"
    bool valid;
    CPopupTextArg::Kind kind;
};

bool IsFlag(wchar_t c)
{
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The conversion at format (which points at its '%'); width and precision "*" are invalid.
Conversion ReadConversion(const wchar_t* format)
{
    // Starts out invalid; only a conversion letter known below makes it valid.
    Conversion conversion = { 1, false, false, CPopupTextArg::KindInt };
    const wchar_t* at = format + 1;
    if (*at == L'%')
    {
        conversion.length = 2;
        conversion.literalPercent = true;
        conversion.valid = true;
        return conversion;
    }
    while (IsFlag(*at))
        ++at;
    while (IsDigit(*at))
        ++at;
    if (*at == L'.')
    {
        ++at;
        while (IsDigit(*at))
            ++at;
    }
    bool narrow = false;
    bool wide64 = false;
    // For "%-5.2I64d" the flag, width and precision are passed first, then I64 sets the 64-bit
    // kind; the length comes to 9.
    if (at[0] == L'I' && at[1] == L'6' && at[2] == L'4')
    {
        wide64 = true;
        at += 3;
    }
    else if (at[0] == L'l' && at[1] == L'l')
    {
        wide64 = true;
        at += 2;
    }
    else if (*at == L'h')
    {
        narrow = true;
        ++at;
    }
    else if (*at == L'l' || *at == L'w')
    {
        ++at;
    }
    const wchar_t type = *at;
    // A terminator is not counted, so a format ending in a lone "%" gives length 1 and the walk
    // stops on the terminator, not behind it.
    conversion.length = static_cast<size_t>(at - format) + (type != L'\0' ? 1 : 0);
    switch (type)
    {
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o':
    case L'c':
        conversion.kind = wide64 ? CPopupTextArg::KindInt64 : CPopupTextArg::KindInt;
        conversion.valid = !(wide64 && type == L'c');
        break;
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
        conversion.kind = CPopupTextArg::KindDouble;
        conversion.valid = !narrow && !wide64;
        break;
    case L's':
        // Only the h prefix asks for narrow text; "%s", "%ls" and "%ws" all take wide text.
        conversion.kind = narrow ? CPopupTextArg::KindNarrowText : CPopupTextArg::KindText;
        conversion.valid = !wide64;
        break;
    default:
        break;
    }
    // At most 31 units pass, which leaves the terminator its place in AppendChecked's directive
    // buffer.
    conversion.valid = conversion.valid && conversion.length < DirectiveSize;
    return conversion;
}

// The kind must already match the directive: a wrong type in a variable argument list is undefined
// behaviour.
bool FormatOne(wchar_t* piece, const wchar_t* directive, const CPopupTextArg& arg)
{
    switch (arg.GetKind())
    {
    case CPopupTextArg::KindInt:
        return KepFormatTextW(piece, PieceSize, directive, arg.GetInt());
    case CPopupTextArg::KindInt64:
        return KepFormatTextW(piece, PieceSize, directive, static_cast<long long>(arg.GetInt64()));
    case CPopupTextArg::KindDouble:
        return KepFormatTextW(piece, PieceSize, directive, arg.GetDouble());
    case CPopupTextArg::KindText:
        return KepFormatTextW(piece, PieceSize, directive, arg.GetText());
    case CPopupTextArg::KindNarrowText:
        return KepFormatTextW(piece, PieceSize, directive, arg.GetNarrowText());
    }
    return false;
}

// Appends count units of text to the text in out, as many as fit.
bool AppendUnits(wchar_t* out, size_t size, const wchar_t* text, size_t count)
{
    const size_t used = std::wcslen(out);
    // Needs a terminated text in out, or the subtraction would wrap. With size 8 and 5 units used,
    // 2 fit: "abc" adds "ab" and answers false.
    const size_t room = size - 1 - used;
    const size_t copied = count < room ? count : room;
    std::wmemcpy(out + used, text, copied);
    out[used + copied] = L'\0';
    return copied == count;
}

// Appends the formatted text at out + used; the format was checked.
bool AppendChecked(wchar_t* out, size_t size, const wchar_t* format, const PopupTextArgs& args)
{
    bool whole = true;
    const CPopupTextArg* arg = args.begin();
    const wchar_t* at = format;
    while (*at != L'\0')
    {
        const wchar_t* percent = std::wcschr(at, L'%');
        const size_t literal = percent != nullptr ? static_cast<size_t>(percent - at) : std::wcslen(at);
        whole = AppendUnits(out, size, at, literal) && whole;
        if (percent == nullptr)
            break;
        const Conversion conversion = ReadConversion(percent);
        // The preset is the finished piece for "%%", which uses up no value.
        wchar_t piece[PieceSize] = L"%";
        if (!conversion.literalPercent)
        {
            wchar_t directive[DirectiveSize] = {};
            std::wmemcpy(directive, percent, conversion.length);
            // The call stands before "&& whole" so that it still runs after an earlier cut;
            // otherwise arg would not advance and later directives would get the wrong values.
            whole = FormatOne(piece, directive, *arg++) && whole;
        }
        // Going through "%s" keeps a percent sign inside a value from being read as a directive.
        whole = KepAppendFormatW(out, size, L"%s", piece) && whole;
        at = percent + conversion.length;
    }
    return whole;
}

}

bool PopupFormatMatches(const wchar_t* format, const PopupTextArgs& args)
{
    if (args.HasOverflow())
        return false;
    if (format == nullptr)
        return args.size() == 0;
    const CPopupTextArg* arg = args.begin();
    for (const wchar_t* at = std::wcschr(format, L'%'); at != nullptr; at = std::wcschr(at, L'%'))
    {
        const Conversion conversion = ReadConversion(at);
        if (!conversion.valid)
            return false;
        // Skips the whole directive, so the second sign of "%%" does not start a new one.
        at += conversion.length;
        if (conversion.literalPercent)
            continue;
        // "%s: %d" takes a wide text and then an int; a 64-bit value for "%d" is refused, not
        // narrowed.
        if (arg == args.end() || arg->GetKind() != conversion.kind)
            return false;
        ++arg;
    }
    // Values left over are a mismatch too.
    return arg == args.end();
}

bool AppendPopupText(wchar_t* out, size_t size, const wchar_t* format, const PopupTextArgs& args)
{
    if (out == nullptr || size == 0)
        return false;
    const size_t used = wcsnlen(out, size);
    // No terminator within size: the buffer is closed at its last unit, since appending needs a
    // terminated text.
    if (used >= size)
    {
        out[size - 1] = L'\0';
        return false;
    }
    if (format == nullptr)
        return true;
    if (!PopupFormatMatches(format, args))
    {
        KepTraceW(L"The format does not match its %d values; shown unformatted: %.200ls\n",
                  static_cast<int>(args.size()), format);
        // The text already in out stays, and the raw format follows it without any value being
        // read.
        KepCopyTextW(out + used, size - used, format);
        return false;
    }
    return AppendChecked(out, size, format, args);
}

bool FormatPopupText(wchar_t* out, size_t size, const wchar_t* format, const PopupTextArgs& args)
{
    if (out == nullptr || size == 0)
        return false;
    // The buffer may come in uninitialised, and appending first looks for the end of its text.
    out[0] = L'\0';
    return AppendPopupText(out, size, format, args);
}

bool FormatPopupTextKey(wchar_t* out, size_t size, const char* textKey, const PopupTextArgs& args)
{
    const wchar_t* format = g_clientContext.GetText(textKey);
    return FormatPopupText(out, size, format != nullptr ? format : L"", args);
}
