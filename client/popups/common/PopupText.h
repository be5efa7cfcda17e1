#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// One value for a text that is a printf format (a text-table key such as "GUI_POPMYINFO_NICK",
// or an item-text form such as L"%s : %d"). Its kind is what the format's conversion must ask for.
class CPopupTextArg
{
public:
    enum Kind
    {
        KindInt,
        KindInt64,
        KindDouble,
        KindText,
        KindNarrowText,
    };

    CPopupTextArg() : m_kind(KindInt), m_int(0) {}
    CPopupTextArg(int value) : m_kind(KindInt), m_int(value) {}
    CPopupTextArg(unsigned value) : m_kind(KindInt), m_int(static_cast<int>(value)) {}
    CPopupTextArg(int64_t value) : m_kind(KindInt64), m_int64(value) {}
    CPopupTextArg(double value) : m_kind(KindDouble), m_double(value) {}
    CPopupTextArg(const wchar_t* text) : m_kind(KindText), m_text(text != nullptr ? text : L"") {}
    CPopupTextArg(const char* text) : m_kind(KindNarrowText), m_narrowText(text != nullptr ? text : "") {}

    Kind GetKind() const { return m_kind; }
    int GetInt() const { return m_int; }
    int64_t GetInt64() const { return m_int64; }
    double GetDouble() const { return m_double; }
    const wchar_t* GetText() const { return m_text; }
    const char* GetNarrowText() const { return m_narrowText; }

private:
    Kind m_kind;
    union
    {
        int m_int;
        int64_t m_int64;
        double m_double;
        const wchar_t* m_text;
        const char* m_narrowText;
    };
};

// The values of one format, copied (texts stay the caller's); more than MaxValues never match.
class PopupTextArgs
{
public:
    static const size_t MaxValues = 8;

    PopupTextArgs(std::initializer_list<CPopupTextArg> values) : m_count(0), m_overflow(values.size() > MaxValues)
    {
        for (const CPopupTextArg& value : values)
        {
            if (m_count < MaxValues)
                m_values[m_count++] = value;
        }
    }

    const CPopupTextArg* begin() const { return m_values; }
    const CPopupTextArg* end() const { return m_values + m_count; }
    size_t size() const { return m_count; }
    bool HasOverflow() const { return m_overflow; }

private:
    CPopupTextArg m_values[MaxValues];
    size_t m_count;
    bool m_overflow;
};

// The wide buffer the item texts are built in.
const size_t PopupItemTextSize = 1024;

// Formats into out (size units, terminator included), cutting what does not fit. When the
// format's conversions do not match the values in number and kind (or ask for something no
// value can give: "%n", "*" widths), out gets the format itself, unformatted, and the mismatch is
// traced. True when formatted and whole.
bool FormatPopupText(wchar_t* out, size_t size, const wchar_t* format, const PopupTextArgs& args);
// The same, appended to the text already in out.
bool AppendPopupText(wchar_t* out, size_t size, const wchar_t* format, const PopupTextArgs& args);
// The same with the text of a text-table key as the format (an empty text for a missing key).
bool FormatPopupTextKey(wchar_t* out, size_t size, const char* textKey, const PopupTextArgs& args);
// Whether a format's conversions take exactly these kinds of values, in order.
bool PopupFormatMatches(const wchar_t* format, const PopupTextArgs& args);
