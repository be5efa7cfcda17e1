/*
 * Gives item loaders typed access to the attributes of one XML element, on top of a shared parser.
 * The constructor moves the parser to the element, and the read methods ask the parser about its
 * current node. Required reads report a failure and answer false, so loaders can chain them with
 * && and stop at the first problem; optional reads fall back to a default. ParseTenths stands
 * apart from the parser and works on plain text.
 */
#include "client/data/items/ItemXmlReader.h"

#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <tinyxml.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{

const int kRuleTextSize = 512;

}

ItemXmlReader::ItemXmlReader(IKepXmlParser* parser, const char* file, TiXmlElement* element)
    : m_parser(parser), m_file(file != nullptr ? file : ""), m_elementName(element != nullptr ? element->Value() : ""),
      m_line(element != nullptr ? element->Row() : 0)
{
    // Reads go to whichever node the parser holds, so creating a second reader on the same parser
    // redirects the first one too.
    m_parser->SetCurrentNode(element);
}

bool ItemXmlReader::Has(const char* name) const
{
    return m_parser->HasAttribute(name);
}

// Answers false in every case, which lets callers write "query || ReportMissing(...)" as their
// result.
bool ItemXmlReader::ReportMissing(const char* unit, const char* name) const
{
    KepXmlErrorReport(true, "%s (%d) : Failed to find %s. \"%s\".\n", unit, m_line, "attribute", name);
    return false;
}

bool ItemXmlReader::Int(const char* unit, const char* name, int* out) const
{
    return m_parser->QueryInt(name, out) || ReportMissing(unit, name);
}

bool ItemXmlReader::Float(const char* unit, const char* name, float* out) const
{
    return m_parser->QueryFloat(name, out) || ReportMissing(unit, name);
}

void ItemXmlReader::OptionalInt(const char* name, int defaultValue, int* out) const
{
    m_parser->GetInt(name, defaultValue, out);
}

bool ItemXmlReader::Ints(const char* unit, std::initializer_list<std::pair<const char*, int*>> fields) const
{
    for (const auto& field : fields)
    {
        if (!Int(unit, field.first, field.second))
            return false;
    }
    return true;
}

bool ItemXmlReader::Bool(const char* unit, const char* name, bool* out) const
{
    return m_parser->QueryBool(name, out) || ReportMissing(unit, name);
}

bool ItemXmlReader::Byte(const char* unit, const char* name, uint8_t* out) const
{
    // Only the low eight bits survive: 300 is stored as 44 and -1 as 255.
    int value = 0;
    if (!Int(unit, name, &value))
        return false;
    *out = static_cast<uint8_t>(value & 0xFF);
    return true;
}

bool ItemXmlReader::Text(const char* unit, const char* name, int maxChars, std::string* out) const
{
    // One element more than maxChars leaves room for the terminator.
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
    if (!m_parser->QueryString(name, buffer.data(), maxChars + 1))
        return ReportMissing(unit, name);
    out->assign(buffer.data());
    return true;
}

bool ItemXmlReader::WideText(const char* unit, const char* name, int maxChars, std::wstring* out) const
{
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'\0');
    // This size is in bytes, not characters: for maxChars 31 and a two-byte wchar_t it is 64.
    unsigned bytes = static_cast<unsigned>(buffer.size() * sizeof(wchar_t));
    if (!m_parser->QueryWString(name, buffer.data(), bytes))
        return ReportMissing(unit, name);
    out->assign(buffer.data());
    return true;
}

void ItemXmlReader::OptionalWideText(const char* name, int maxChars, std::wstring* out) const
{
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'\0');
    unsigned bytes = static_cast<unsigned>(buffer.size() * sizeof(wchar_t));
    m_parser->GetWString(name, L"", buffer.data(), bytes);
    out->assign(buffer.data());
}

bool ItemXmlReader::Enum(const char* unit, const char* name, const char* const* names, int count, int* out) const
{
    // OptionalEnum accepts a missing attribute, so the test has to happen here; that way an absent
    // name is reported rather than stored as -1.
    if (!Has(name))
        return ReportMissing(unit, name);
    return OptionalEnum(unit, name, -1, names, count, out);
}

bool ItemXmlReader::OptionalEnum(const char* unit, const char* name, int defaultValue, const char* const* names,
                                 int count, int* out) const
{
    if (!Has(name))
    {
        *out = defaultValue;
        return true;
    }
    if (m_parser->GetEnum(name, defaultValue, out, names, count))
        return true;
    // Reached only when the attribute exists but its text matches no name, so the report quotes
    // that text.
    KepXmlErrorReport(true, "%s (%d) : Error unknown %s. \"%s\".\n", unit, m_line, name, m_parser->GetLastEnumText());
    return false;
}

bool ItemXmlReader::Tenths(const char* unit, const char* name, int* out) const
{
    std::string text;
    if (!Text(unit, name, 63, &text))
        return false;
    if (ParseTenths(text.c_str(), out))
        return true;
    // ParseTenths fails only for null or an excessive number, and c_str() is never null, so size
    // is the only cause left.
    return BreaksRule("%s \"%s\" is too large", name, text.c_str());
}

bool ItemXmlReader::BreaksRule(const char* format, ...) const
{
    char rule[kRuleTextSize];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a rule that does not fit the buffer and still terminates it.
    std::vsnprintf(rule, sizeof(rule), format, args);
    va_end(args);
    KepTraceA("%s (%d) : %s: %s\n", m_file, m_line, m_elementName, rule);
    return false;
}

bool ParseTenths(const char* text, int* out)
{
    if (text == nullptr)
        return false;
    // Kept from the float reading: leading blanks are skipped and the text after the number is
    // ignored, so a text without a number is 0.
    while (*text == ' ' || *text == '\t')
        ++text;
    // The sign is remembered apart from the digits, because "-0.55" has a whole part of 0, which
    // cannot carry it: 0 and tenth 5 make 5, negated to -5.
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long whole = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        whole = whole * 10 + (*text - '0');
        // Testing after each digit keeps a long run of digits from overflowing long long, and
        // leaves room for the multiplication by ten below.
        if (whole > INT_MAX)
            return false;
    }
    int tenth = 0;
    // Only the first decimal digit counts and nothing is rounded: "33.39" gives 333, and "5."
    // gives 50.
    if (*text == '.' && text[1] >= '0' && text[1] <= '9')
        tenth = text[1] - '0';
    long long value = whole * 10 + tenth;
    // A second test is needed because the multiplication can pass the limit: 214748364.7 becomes
    // 2147483647 and fits, 214748364.8 does not. On failure *out is left untouched.
    if (value > INT_MAX)
        return false;
    *out = static_cast<int>(negative ? -value : value);
    return true;
}
