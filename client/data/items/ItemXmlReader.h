#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class IKepXmlParser;
class TiXmlElement;

// Reads the attributes of one element of an item file. A missing required attribute is reported
// through KepXmlErrorReport as "Failed to find", an enum text that matches no name as "Error
// unknown", each under the caller's reporting unit with the element's line in the file. Rules
// the data breaks without such a report are traced with file, line and element instead, so an
// author can mend the file.
class ItemXmlReader
{
public:
    // The element becomes the parser's current node.
    ItemXmlReader(IKepXmlParser* parser, const char* file, TiXmlElement* element);

    bool Has(const char* name) const;
    bool Int(const char* unit, const char* name, int* out) const;
    bool Float(const char* unit, const char* name, float* out) const;
    // defaultValue when the attribute is missing.
    void OptionalInt(const char* name, int defaultValue, int* out) const;
    // IKepXmlParser::QueryBool: T/Y true, F/N false, "1" and "0"; anything else counts as missing.
    bool Bool(const char* unit, const char* name, bool* out) const;
    // The low byte of the integer attribute.
    bool Byte(const char* unit, const char* name, uint8_t* out) const;
    // At most maxChars characters are kept.
    bool Text(const char* unit, const char* name, int maxChars, std::string* out) const;
    bool WideText(const char* unit, const char* name, int maxChars, std::wstring* out) const;
    // Empty when the attribute is missing or unreadable.
    void OptionalWideText(const char* name, int maxChars, std::wstring* out) const;
    // The index of the name the attribute equals, without regard to case.
    bool Enum(const char* unit, const char* name, const char* const* names, int count, int* out) const;
    template <size_t Count>
    bool Enum(const char* unit, const char* name, const char* const (&names)[Count], int* out) const
    {
        return Enum(unit, name, names, static_cast<int>(Count), out);
    }
    // The same, but a missing attribute gives defaultValue.
    bool OptionalEnum(const char* unit, const char* name, int defaultValue, const char* const* names, int count,
                      int* out) const;
    // Integer attributes in the order given; false at the first missing one.
    bool Ints(const char* unit, std::initializer_list<std::pair<const char*, int*>> fields) const;
    // A decimal number times 10, its further digits cut off: "2.3" gives 23, "-0.55" gives -5;
    // a value beyond int is traced and fails.
    bool Tenths(const char* unit, const char* name, int* out) const;

    // Traces "<file> (<line>) : <element>: <rule>" and answers false.
    bool BreaksRule(const char* format, ...) const __attribute__((format(gnu_printf, 2, 3)));

private:
    bool ReportMissing(const char* unit, const char* name) const;

    IKepXmlParser* m_parser;
    const char* m_file;
    const char* m_elementName;
    int m_line;
};

// "2.3" -> 23, "12.5" -> 125, "33.33" -> 333: the tenths come from the written digits, never
// through a binary float. The number is read as atof reads its start ("1.5x" -> 15, "x" -> 0);
// false for a value outside int.
bool ParseTenths(const char* text, int* out);
