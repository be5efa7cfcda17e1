/*
 * Reads and writes INI text through a stream. Opening a file or stream records where the sections
 * start and how many lines they have; selecting a section seeks there, reads those lines again and
 * fills m_keys, which the value lookups search. A section must therefore be selected before values
 * are asked for. Numeric queries and the Write methods share m_valueBuffer, so its content holds
 * only until the next such call. Writing puts lines on the stream and does not update the section
 * index or the keys.
 */
#include "engine/foundation/parsers/KepIniParser.h"

#include "engine/foundation/parsers/KepTokenizer.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// T/Y and F/N (either case) are the booleans of the INI dialect; anything else is a number.
bool ReadBooleanLetter(const char* text, bool* value)
{
    // Only the first character counts, so True, t and Yes are alike. An empty text matches no case
    // and leaves value untouched.
    switch (text[0])
    {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        *value = true;
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        *value = false;
        return true;
    }
    return false;
}

// Writes each piece the reader will take back: a line feed as \n, quotes and backslashes with
// a backslash in front; carriage returns are dropped. Brackets get a backslash too: the reader
// switches its bracket mode on them even inside quotes, and an escaped one switches nothing.
bool EscapeText(const char* text, char* out, size_t size)
{
    size_t used = 0;
    for (const char* cursor = text; *cursor != '\0'; ++cursor)
    {
        char pair[2] = { *cursor, 0 };
        size_t length = 1;
        if (*cursor == '\r')
            continue;
        if (*cursor == '\n' || *cursor == '"' || *cursor == '\\' || *cursor == '[' || *cursor == ']')
        {
            pair[0] = '\\';
            pair[1] = *cursor == '\n' ? 'n' : *cursor;
            length = 2;
        }
        // Counts the terminator too, so the write after the loop stays inside out. On failure out
        // has no terminator yet, and WriteString drops it.
        if (used + length + 1 > size)
            return false;
        std::memcpy(out + used, pair, length);
        used += length;
    }
    out[used] = '\0';
    return true;
}

}

// Reduces a raw line to the form both reading passes work on: blanks outside quotes and brackets
// go, quotes are taken off and a comment ends the line. For example, Name = "a b" ; note becomes
// Name=a b. The loop stops at LineSize - 1, so out must hold LineSize bytes.
void KepIniParser::CleanLine(const char* line, char* out)
{
    bool inQuotes = false;
    bool inBrackets = false;
    size_t used = 0;
    for (const char* cursor = line; *cursor != '\0' && used < LineSize - 1; ++cursor)
    {
        char c = *cursor;
        // Brackets protect blanks and semicolons as quotes do, so [My Section] keeps its space.
        bool literal = inQuotes || inBrackets;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
        {
            if (literal)
                out[used++] = c;
        }
        else if (c == '"' && !inBrackets)
        {
            inQuotes = !inQuotes;
        }
        else if (c == ';' && !literal)
        {
            break;
        }
        else if (c == '[' || c == ']')
        {
            // Inside quotes too: a quoted bracket must be escaped, as WriteString does.
            inBrackets = c == '[';
            out[used++] = c;
        }
        else if (c == '\\' && inQuotes)
        {
            // Steps over the backslash and takes the next character past the tests above, so an
            // escaped quote does not end the quoted text. A backslash outside quotes is kept as it
            // is.
            ++cursor;
            if (*cursor == '\0')
                break;
            // \n is the line feed that WriteString writes; any other escaped character stands
            // for itself.
            out[used++] = *cursor == 'n' ? '\n' : *cursor;
        }
        else
        {
            out[used++] = c;
        }
    }
    out[used] = '\0';
}

KepIniParser::KepIniParser()
    : m_valueBuffer(), m_allowDuplicateSections(false), m_ownsStream(false), m_stream(nullptr), m_sectionName()
{
}

KepIniParser::~KepIniParser()
{
    Close();
}

void KepIniParser::Close()
{
    // A stream given to OpenStream belongs to its caller and is only let go.
    if (m_ownsStream)
        delete m_stream;
    m_stream = nullptr;
    m_ownsStream = false;
    m_sections.clear();
    m_keys.clear();
    m_sectionName[0] = '\0';
}

bool KepIniParser::CreateForWriting(const char* path)
{
    Close();
    FileStream* stream = new (std::nothrow) FileStream;
    if (stream == nullptr)
        return false;
    // Handed over before the open is tried, so that Close or the destructor frees the stream also
    // when Open fails.
    m_stream = stream;
    m_ownsStream = true;
    return path != nullptr && stream->Open(path, 1);
}

char* KepIniParser::GetValueBuffer()
{
    return m_valueBuffer;
}

bool KepIniParser::OpenFile(const char* path, int allowDuplicateSections)
{
    Close();
    if (path == nullptr)
        return false;
    IKepStream* stream = KepStreamFactory::OpenFromFile(path);
    if (stream == nullptr)
        return false;
    m_stream = stream;
    m_ownsStream = true;
    m_allowDuplicateSections = allowDuplicateSections != 0;
    // A file that opened is kept even when a refused duplicate stopped the indexing: a
    // hand-edited Config.ini or Option.ini still gives the sections before the duplicate.
    IndexSections();
    return true;
}

// The stream stays the caller's and must live as long as sections are selected, because
// SelectSectionRecord reads from it. With a nonzero alreadyClosed, sections left from before would
// stay in front of the new ones. Unlike in OpenFile, a refused duplicate makes this fail.
bool KepIniParser::OpenStream(IKepStream* stream, int allowDuplicateSections, int alreadyClosed)
{
    if (!alreadyClosed)
        Close();
    if (stream == nullptr)
        return false;
    m_stream = stream;
    m_ownsStream = false;
    m_allowDuplicateSections = allowDuplicateSections != 0;
    return IndexSections();
}

// Walks the stream once from its current position. Lines that are not headers are counted, blank
// and comment lines too, because SelectSectionRecord reads the same number of lines again.
bool KepIniParser::IndexSections()
{
    char line[LineSize];
    char cleaned[LineSize];
    int linesSinceHeader = 0;
    for (;;)
    {
        bool read = m_stream->ReadLine(line, LineSize);
        // The end is an empty line together with a failed read or a status other than StreamOk. A
        // line with text is still handled when the read reports the end.
        if (line[0] == '\0' && (!read || m_stream->GetStatus() != IKepStream::StreamOk))
            break;
        CleanLine(line, cleaned);
        size_t length = std::strlen(cleaned);
        if (length < 3 || cleaned[0] != '[' || cleaned[length - 1] != ']')
        {
            ++linesSinceHeader;
            continue;
        }
        // The new header closes the section before it: with three lines between [A] and [B], A
        // gets 3. This comes before the duplicate check, so the last section kept has its count
        // even if indexing stops there.
        if (!m_sections.empty())
            m_sections.back().m_lineCount = linesSinceHeader;
        linesSinceHeader = 0;

        KepIniSection section = {};
        cleaned[length - 1] = '\0';
        if (!KepCopyText(section.m_name, sizeof(section.m_name), cleaned + 1))
            KepTraceA("KepIniParser: section name cut to %d characters: [%s]\n", NameSize - 1, section.m_name);
        // Compares the name as stored, already cut, and without regard to case: two long names
        // that differ only behind the cut are duplicates.
        if (!m_allowDuplicateSections && FindSection(section.m_name) != nullptr)
        {
            KepTraceA("KepIniParser: duplicate section [%s] refused\n", section.m_name);
            return false;
        }
        section.m_position = m_stream->Tell();
        m_sections.push_back(section);
    }
    if (!m_sections.empty())
        m_sections.back().m_lineCount = linesSinceHeader;
    return true;
}

int KepIniParser::GetSectionCount()
{
    return static_cast<int>(m_sections.size());
}

KepIniSection* KepIniParser::GetSection(int index)
{
    if (index < 0 || index >= GetSectionCount())
        return nullptr;
    return &m_sections[index];
}

KepIniSection* KepIniParser::FindSection(const char* name)
{
    int index = GetSectionIndex(name);
    return index >= 0 ? &m_sections[index] : nullptr;
}

int KepIniParser::GetSectionIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    // The first match wins, so of sections with the same name the later ones are reached only by
    // index.
    for (size_t i = 0; i < m_sections.size(); ++i)
    {
        if (_stricmp(m_sections[i].m_name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const char* KepIniParser::GetCurrentSectionName()
{
    return m_sectionName;
}

bool KepIniParser::SelectSection(const char* name)
{
    return SelectSectionRecord(FindSection(name));
}

bool KepIniParser::SelectSectionByIndex(int index)
{
    return SelectSectionRecord(GetSection(index));
}

// Loads the section's pairs into m_keys. The stream is moved, so code that shares it with the
// parser must not count on its position.
bool KepIniParser::SelectSectionRecord(KepIniSection* section)
{
    m_sectionName[0] = '\0';
    if (m_stream == nullptr || section == nullptr)
        return false;
    KepCopyText(m_sectionName, sizeof(m_sectionName), section->m_name);
    m_keys.clear();
    if (section->m_lineCount <= 0)
        return true;
    if (!m_stream->Seek(section->m_position))
        return false;

    char line[LineSize];
    char cleaned[LineSize];
    for (int i = 0; i < section->m_lineCount; ++i)
    {
        bool read = m_stream->ReadLine(line, LineSize);
        if (line[0] == '\0' && (!read || m_stream->GetStatus() != IKepStream::StreamOk))
            break;
        CleanLine(line, cleaned);
        // The first equals sign splits the line, so a=b=c gives key a and value b=c.
        char* equals = std::strchr(cleaned, '=');
        // Blank lines, comments and lines without a key or an equals sign are passed over, but
        // still use up one of m_lineCount. A key with nothing behind the sign is kept with an
        // empty value.
        if (cleaned[0] == '\0' || cleaned[0] == '=' || equals == nullptr)
            continue;
        *equals = '\0';
        const char* value = equals + 1;
        size_t keyLength = std::strlen(cleaned);
        size_t valueLength = std::strlen(value);
        if (keyLength >= NameSize || valueLength >= ValueSize)
        {
            // Cutting would make a different key or value: the pair is left out instead.
            KepTraceA("KepIniParser: over-long key or value skipped in [%s] (key of %u, value of %u characters)\n",
                      m_sectionName, static_cast<unsigned>(keyLength), static_cast<unsigned>(valueLength));
            continue;
        }
        KepIniKey key = {};
        std::memcpy(key.m_key, cleaned, keyLength + 1);
        std::memcpy(key.m_value, value, valueLength + 1);
        key.m_valueLength = static_cast<int>(valueLength);
        m_keys.push_back(key);
    }
    return true;
}

int KepIniParser::GetKeyCount()
{
    return static_cast<int>(m_keys.size());
}

KepIniKey* KepIniParser::GetKey(int index)
{
    if (index < 0 || index >= GetKeyCount())
        return nullptr;
    return &m_keys[index];
}

const char* KepIniParser::FindValue(const char* key)
{
    if (key == nullptr)
        return nullptr;
    // By reference, because the returned text must lie in m_keys and not in a copy that ends with
    // the loop. Of repeated keys the first is found.
    for (const KepIniKey& entry : m_keys)
    {
        if (_stricmp(entry.m_key, key) == 0)
            return entry.m_value;
    }
    return nullptr;
}

// Gives the conversions a copy in m_valueBuffer, so the tokenizer, which is handed writable text,
// does not work on the stored pair. The next call overwrites it.
const char* KepIniParser::CopyValue(const char* key)
{
    const char* value = FindValue(key);
    if (value == nullptr)
        return nullptr;
    KepCopyText(m_valueBuffer, ValueSize, value);
    return m_valueBuffer;
}

// The query runs first, as an argument, and leaves out untouched when the key is absent. The next
// four methods work the same way.
bool KepIniParser::GetDouble(const char* key, double defaultValue, double* out)
{
    return KepValueOrDefault(QueryDouble(key, out), defaultValue, out);
}

bool KepIniParser::GetFloat(const char* key, float defaultValue, float* out)
{
    return KepValueOrDefault(QueryFloat(key, out), defaultValue, out);
}

bool KepIniParser::GetInt(const char* key, int defaultValue, int* out)
{
    return KepValueOrDefault(QueryInt(key, out), defaultValue, out);
}

bool KepIniParser::GetUInt(const char* key, unsigned defaultValue, unsigned* out)
{
    return KepValueOrDefault(QueryUInt(key, out), defaultValue, out);
}

bool KepIniParser::GetBool(const char* key, bool defaultValue, bool* out)
{
    return KepValueOrDefault(QueryBool(key, out), defaultValue, out);
}

bool KepIniParser::GetString(const char* key, const char* defaultValue, char* out, int outSize)
{
    // A value too long for out counts as missing: the caller gets the default, not the beginning
    // of the value.
    if (QueryString(key, out, outSize))
        return true;
    if (out != nullptr && outSize > 0)
        KepCopyText(out, static_cast<size_t>(outSize), defaultValue);
    return false;
}

// True means that the key exists, not that its text is a number: atof makes 0 of other text.
bool KepIniParser::QueryDouble(const char* key, double* out)
{
    const char* value = out ? CopyValue(key) : nullptr;
    if (value == nullptr)
        return false;
    *out = std::atof(value);
    return true;
}

bool KepIniParser::QueryFloat(const char* key, float* out)
{
    const char* value = out ? CopyValue(key) : nullptr;
    if (value == nullptr)
        return false;
    *out = static_cast<float>(std::atof(value));
    return true;
}

bool KepIniParser::QueryInt(const char* key, int* out)
{
    const char* value = out ? CopyValue(key) : nullptr;
    if (value == nullptr)
        return false;
    // Base 0 lets strtol read 16, 0x10 and 020 as the same 16. The letter test comes first, so
    // hexadecimal needs its 0x: FF starts with F and reads as 0.
    bool letter = false;
    if (ReadBooleanLetter(value, &letter))
        *out = letter ? 1 : 0;
    else
        *out = static_cast<int>(std::strtol(value, nullptr, 0));
    return true;
}

bool KepIniParser::QueryUInt(const char* key, unsigned* out)
{
    const char* value = out ? CopyValue(key) : nullptr;
    if (value == nullptr)
        return false;
    bool letter = false;
    // strtoul, so that what WriteUInt writes above 2147483647 reads back; "-1" still reads as
    // 4294967295.
    if (ReadBooleanLetter(value, &letter))
        *out = letter ? 1u : 0u;
    else
        *out = static_cast<unsigned>(std::strtoul(value, nullptr, 0));
    return true;
}

bool KepIniParser::QueryBool(const char* key, bool* out)
{
    const char* value = out ? CopyValue(key) : nullptr;
    if (value == nullptr)
        return false;
    // Any number but 0 is true. Text that is neither a known letter nor a number, such as on,
    // gives 0 and so false.
    if (!ReadBooleanLetter(value, out))
        *out = std::strtol(value, nullptr, 0) != 0;
    return true;
}

bool KepIniParser::QueryString(const char* key, char* out, int outSize)
{
    if (out == nullptr || outSize <= 0)
        return false;
    const char* value = FindValue(key);
    if (value == nullptr)
        return false;
    size_t length = std::strlen(value);
    if (length >= static_cast<size_t>(outSize))
        return false;
    std::memcpy(out, value, length + 1);
    return true;
}

int KepIniParser::GetFloatArray(const char* key, const float* defaults, float* out, int count, char separator)
{
    int stored = QueryFloatArray(key, out, count, separator);
    // Starts behind the last value stored: with count 4 and two values in the file, out[2] and
    // out[3] come from defaults. The returned count tells the caller how many were really read.
    for (int i = stored; out != nullptr && defaults != nullptr && i < count; ++i)
        out[i] = defaults[i];
    return stored;
}

int KepIniParser::GetIntArray(const char* key, const int* defaults, int* out, int count, char separator)
{
    int stored = QueryIntArray(key, out, count, separator);
    for (int i = stored; out != nullptr && defaults != nullptr && i < count; ++i)
        out[i] = defaults[i];
    return stored;
}

int KepIniParser::GetFloatArrayFill(const char* key, float defaultValue, float* out, int count, char separator)
{
    int stored = QueryFloatArray(key, out, count, separator);
    for (int i = stored; out != nullptr && i < count; ++i)
        out[i] = defaultValue;
    return stored;
}

int KepIniParser::GetIntArrayFill(const char* key, int defaultValue, int* out, int count, char separator)
{
    int stored = QueryIntArray(key, out, count, separator);
    for (int i = stored; out != nullptr && i < count; ++i)
        out[i] = defaultValue;
    return stored;
}

int KepIniParser::QueryFloatArray(const char* key, float* out, int count, char separator)
{
    char* value = out ? const_cast<char*>(CopyValue(key)) : nullptr;
    if (value == nullptr || count <= 0)
        return 0;
    return KepTokenizer::QueryFloats(out, count, separator, value);
}

int KepIniParser::QueryIntArray(const char* key, int* out, int count, char separator)
{
    char* value = out ? const_cast<char*>(CopyValue(key)) : nullptr;
    if (value == nullptr || count <= 0)
        return 0;
    return KepTokenizer::QueryInts(out, count, separator, value);
}

// Finds the index in names that matches the value without regard to case: with names Low and High,
// high gives 1. The failures differ in out: a missing key gives defaultValue, an unknown name
// gives -1.
bool KepIniParser::GetEnum(const char* key, const char* const* names, int defaultValue, int* out, int count)
{
    if (out == nullptr)
        return false;
    const char* value = FindValue(key);
    if (value == nullptr)
    {
        *out = defaultValue;
        return false;
    }
    for (int i = 0; names != nullptr && i < count; ++i)
    {
        if (names[i] != nullptr && _stricmp(names[i], value) == 0)
        {
            *out = i;
            return true;
        }
    }
    *out = -1;
    return false;
}

bool KepIniParser::WriteLineOf(const char* key, const char* value)
{
    if (m_stream == nullptr)
        return false;
    // A pair the reader would skip is not written: what is written reads back.
    if (key != nullptr && (std::strlen(key) >= NameSize || std::strlen(value) >= ValueSize))
    {
        KepTraceA("KepIniParser: key or value too long, not written\n");
        return false;
    }
    // Longer lines would come back split in two by the reader.
    char line[LineSize];
    // A null key marks a line that is not a pair, as WriteSection needs; value is then written
    // alone.
    bool fits = key ? KepFormatText(line, sizeof(line), "%s = %s\r\n", key, value)
                    : KepFormatText(line, sizeof(line), "%s\r\n", value);
    if (!fits)
    {
        KepTraceA("KepIniParser: line too long, not written\n");
        return false;
    }
    // WriteLine adds a second line end: one empty line follows each written line.
    return m_stream->WriteLine(line);
}

bool KepIniParser::WriteFormatted(const char* key, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fits = KepFormatV(m_valueBuffer, sizeof(m_valueBuffer), format, args);
    va_end(args);
    if (!fits)
    {
        // A cut value would be read back as a different value: nothing is written.
        KepTraceA("KepIniParser: value too long, not written\n");
        return false;
    }
    return WriteLineOf(key, m_valueBuffer);
}

bool KepIniParser::WriteSection(const char* name)
{
    return WriteFormatted(nullptr, "[%s]", name ? name : "");
}

bool KepIniParser::WriteBool(const char* key, bool value)
{
    return WriteFormatted(key, "%s", value ? "True" : "False");
}

bool KepIniParser::WriteDouble(const char* key, double value)
{
    // Six decimals are written, so 0.1234567 reads back as 0.123457.
    return WriteFormatted(key, "%lf", value);
}

bool KepIniParser::WriteFloat(const char* key, float value)
{
    return WriteFormatted(key, "%f", static_cast<double>(value));
}

bool KepIniParser::WriteInt(const char* key, int value)
{
    return WriteFormatted(key, "%d", value);
}

bool KepIniParser::WriteUInt(const char* key, unsigned value)
{
    // Signed on purpose: values above 2147483647 are written negative, and QueryUInt (strtoul)
    // reads them back to the same value.
    return WriteFormatted(key, "%d", static_cast<int>(value));
}

bool KepIniParser::WriteString(const char* key, const char* text)
{
    // Escaped into a local array, since WriteFormatted fills m_valueBuffer. The quotes added below
    // keep blanks and semicolons through CleanLine, and count toward the length limit too.
    char escaped[ValueSize];
    if (!EscapeText(text ? text : "", escaped, sizeof(escaped)))
        return false;
    return WriteFormatted(key, "\"%s\"", escaped);
}

IKepIniParser* IKepIniParserFactory::OpenFromFile(const char* path, int allowDuplicateSections)
{
    KepIniParser* parser = new (std::nothrow) KepIniParser;
    if (parser == nullptr)
        return nullptr;
    // Fails for a file that cannot be opened, but not for a duplicate section, which OpenFile
    // tolerates.
    if (!parser->OpenFile(path, allowDuplicateSections))
    {
        delete parser;
        return nullptr;
    }
    return parser;
}

IKepIniParser* IKepIniParserFactory::OpenFromStream(IKepStream* stream, int allowDuplicateSections)
{
    KepIniParser* parser = new (std::nothrow) KepIniParser;
    if (parser == nullptr)
        return nullptr;
    // A refused duplicate fails here. Deleting the parser leaves the stream alone, since it was
    // never owned.
    if (!parser->OpenStream(stream, allowDuplicateSections, 0))
    {
        delete parser;
        return nullptr;
    }
    return parser;
}

IKepIniParserFactory& IKepIniParserFactory::operator=(const IKepIniParserFactory&)
{
    return *this;
}
