#include "engine/foundation/parsers/KepTextTable.h"

#include "engine/foundation/crypto/KepEncryptedFile.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

namespace
{

const size_t kPathSize = 260;

// One line of the UTF-16 texts file: CR dropped, LF ends it, '\' escapes the next unit (\n and
// \N make a line feed). Units beyond the buffer are read and dropped, so the two files stay in
// step. False when the stream ended before a LF.
bool ReadTextLine(IKepStream* texts, wchar_t* out, int size)
{
    int used = 0;
    bool escaped = false;
    for (;;)
    {
        unsigned short unit = 0;
        if (!texts->ReadUInt16(&unit))
        {
            out[used] = L'\0';
            return false;
        }
        wchar_t value = static_cast<wchar_t>(unit);
        if (escaped)
        {
            escaped = false;
            if (value == L'n' || value == L'N')
                value = L'\n';
        }
        else if (value == L'\r')
            continue;
        else if (value == L'\n')
            break;
        else if (value == L'\\')
        {
            escaped = true;
            continue;
        }
        if (used < size - 1)
            out[used++] = value;
    }
    out[used] = L'\0';
    return true;
}

// The length of the well-formed UTF-8 sequence at text, or 0; *codePoint gets its value.
int DecodeUtf8(const unsigned char* text, unsigned* codePoint)
{
    unsigned char lead = text[0];
    int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0)
        return 0;
    // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (text[1] < low || text[1] > high)
        return 0;
    unsigned value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (text[i] & 0x3F);
    }
    *codePoint = value;
    return length;
}

}

namespace
{

// KepConvertTableText over the bytes up to end (or the first zero).
KepTextConversion ConvertTableText(const unsigned char* read, const unsigned char* end, wchar_t* out, size_t units,
                                   size_t* length)
{
    size_t converted = 0;
    wchar_t* write = out;
    bool escaped = false;
    bool refused = false;
    while (read != end && *read != 0)
    {
        unsigned codePoint = *read;
        int sequence = 1;
        if (codePoint >= 0x80 && (sequence = DecodeUtf8(read, &codePoint)) == 0)
            return TextNotWellFormed;
        read += sequence;
        converted += codePoint >= 0x10000 ? 2 : 1;
        if (converted >= units)
            return TextRefused;
        if (escaped)
        {
            escaped = false;
            if (codePoint == 'n' || codePoint == 'N')
                *write++ = L'\n';
            else if (codePoint == '\\')
                *write++ = L'\\';
            else
                refused = true;
        }
        else if (codePoint == '\\')
            escaped = true;
        else if (codePoint == '\r' || codePoint == '\n')
            continue;
        else if (codePoint >= 0x10000)
        {
            *write++ = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            *write++ = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
            *write++ = static_cast<wchar_t>(codePoint);
    }
    *write = L'\0';
    *length = static_cast<size_t>(write - out);
    // An escape at the very end escapes nothing.
    return refused || escaped ? TextRefused : TextConverted;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The five named entities, the only ones a quick read decodes.
const struct
{
    const char* name;
    char value;
} kEntities[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };

// A text list in the one shape the game's files have (declaration, comments, a "TextList" of
// "Item" elements with quoted attributes), read straight from the deciphered text without a
// document tree. It accepts only what TinyXML reads the same way: anything else (a numeric
// entity, malformed UTF-8, another element, text between items, a repeated attribute ...) makes
// Scan answer false, and the load goes through the XML parser as before.
class TextListScanner
{
public:
    struct Value
    {
        const char* begin;
        const char* end;
        bool entities;
    };

    TextListScanner(const char* text, const char* attribute) : m_p(text), m_attribute(attribute) {}

    // visit(label, text) for every Item in file order; false (visit not called again) for a text
    // outside the shape or an item without one of the two attributes.
    template <typename Visit>
    bool Scan(Visit visit)
    {
        if (StartsWith(m_p, "\xEF\xBB\xBF"))
            m_p += 3;
        SkipSpace();
        if (StartsWith(m_p, "<?xml") && !SkipDeclaration())
            return false;
        // The parser finds the list as the first top-level node named so: a comment could be.
        if (!SkipComments(true) || !StartsWith(m_p, "<TextList"))
            return false;
        m_p += 9;
        SkipSpace();
        if (*m_p != '>')
            return false;
        ++m_p;
        for (;;)
        {
            if (!SkipComments(false))
                return false;
            if (StartsWith(m_p, "</TextList"))
                break;
            Value label;
            Value text;
            if (!StartsWith(m_p, "<Item") || !ReadItem(&label, &text) || !visit(label, text))
                return false;
        }
        m_p += 10;
        SkipSpace();
        if (*m_p != '>')
            return false;
        ++m_p;
        return SkipComments(false) && *m_p == '\0';
    }

    // value with its entities decoded.
    static void Decode(const Value& value, std::string* out)
    {
        out->clear();
        for (const char* p = value.begin; p != value.end;)
        {
            if (*p != '&')
            {
                out->push_back(*p++);
                continue;
            }
            // ReadValue let no other '&' through; one would stay as it stands.
            size_t taken = 1;
            char decoded = '&';
            for (const auto& entity : kEntities)
            {
                if (StartsWith(p, entity.name))
                {
                    decoded = entity.value;
                    taken = std::strlen(entity.name);
                    break;
                }
            }
            out->push_back(decoded);
            p += taken;
        }
    }

private:
    void SkipSpace()
    {
        while (IsSpace(*m_p))
            ++m_p;
    }

    // Spaces and comments; a comment reading "TextList" refused where the list is looked for.
    bool SkipComments(bool beforeList)
    {
        for (;;)
        {
            SkipSpace();
            if (!StartsWith(m_p, "<!--"))
                return true;
            const char* body = m_p + 4;
            const char* close = std::strstr(body, "-->");
            if (close == nullptr || (beforeList && close - body == 8 && StartsWith(body, "TextList")))
                return false;
            m_p = close + 3;
        }
    }

    // <?xml name="value" ... ?> with plain ASCII values holding no '<', '>' or '&'.
    bool SkipDeclaration()
    {
        m_p += 5;
        for (;;)
        {
            const char* before = m_p;
            SkipSpace();
            if (StartsWith(m_p, "?>"))
            {
                m_p += 2;
                return true;
            }
            if (m_p == before || !IsNameStart(*m_p))
                return false;
            while (IsNameChar(*m_p))
                ++m_p;
            if (m_p[0] != '=' || m_p[1] != '"')
                return false;
            m_p += 2;
            while (*m_p >= ' ' && *m_p < 0x7F && *m_p != '"' && *m_p != '<' && *m_p != '>' && *m_p != '&')
                ++m_p;
            if (*m_p != '"')
                return false;
            ++m_p;
        }
    }

    // A quoted value: well-formed UTF-8, no zero, only the named entities.
    bool ReadValue(Value* value)
    {
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            return false;
        value->begin = ++m_p;
        value->entities = false;
        while (*m_p != quote)
        {
            const unsigned char byte = static_cast<unsigned char>(*m_p);
            if (byte == 0)
                return false;
            if (byte >= 0x80)
            {
                unsigned codePoint = 0;
                const int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(m_p), &codePoint);
                if (length == 0)
                    return false;
                m_p += length;
                continue;
            }
            if (byte == '&')
            {
                bool named = false;
                for (const auto& entity : kEntities)
                    named = named || StartsWith(m_p, entity.name);
                if (!named)
                    return false;
                value->entities = true;
            }
            ++m_p;
        }
        value->end = m_p++;
        return true;
    }

    // <Item name="value" ... /> or <Item ...></Item>, at "<Item".
    bool ReadItem(Value* label, Value* text)
    {
        m_p += 5;
        if (!IsSpace(*m_p) && *m_p != '/' && *m_p != '>')
            return false;
        const int kMaxAttributes = 16;
        const char* names[kMaxAttributes];
        size_t lengths[kMaxAttributes];
        int count = 0;
        label->begin = nullptr;
        text->begin = nullptr;
        const size_t attributeLength = std::strlen(m_attribute);
        for (;;)
        {
            SkipSpace();
            if (m_p[0] == '/' && m_p[1] == '>')
            {
                m_p += 2;
                break;
            }
            if (m_p[0] == '>')
            {
                ++m_p;
                SkipSpace();
                if (!StartsWith(m_p, "</Item"))
                    return false;
                m_p += 6;
                SkipSpace();
                if (*m_p != '>')
                    return false;
                ++m_p;
                break;
            }
            if (!IsNameStart(*m_p) || count == kMaxAttributes)
                return false;
            const char* name = m_p;
            while (IsNameChar(*m_p))
                ++m_p;
            const size_t length = static_cast<size_t>(m_p - name);
            for (int i = 0; i < count; ++i)
            {
                if (lengths[i] == length && std::strncmp(names[i], name, length) == 0)
                    return false;
            }
            names[count] = name;
            lengths[count++] = length;
            SkipSpace();
            if (*m_p != '=')
                return false;
            ++m_p;
            SkipSpace();
            Value value;
            if (!ReadValue(&value))
                return false;
            if (length == 5 && std::strncmp(name, "Label", 5) == 0)
                *label = value;
            else if (length == attributeLength && std::strncmp(name, m_attribute, length) == 0)
                *text = value;
        }
        return label->begin != nullptr && text->begin != nullptr;
    }

    const char* m_p;
    const char* m_attribute;
};

// The deciphered "set" file beside path, with a terminating zero; null when it does not read.
std::unique_ptr<char[]> ReadSetText(const char* path)
{
    char setPath[kPathSize];
    if (!KepReplaceExtension(setPath, sizeof(setPath), path, "set"))
        return nullptr;
    char* text = nullptr;
    KepPlainAllocator allocate = [](unsigned plainLength, void* context) -> char*
    {
        char* block = plainLength < 0x7FFFFFFFu ? new (std::nothrow) char[plainLength + 1] : nullptr;
        if (block != nullptr)
            block[plainLength] = '\0';
        *static_cast<char**>(context) = block;
        return block;
    };
    const bool read = KepDecryptFile(setPath, nullptr, allocate, &text);
    std::unique_ptr<char[]> owned(text);
    return read ? std::move(owned) : nullptr;
}

}

KepTextConversion KepConvertTableText(const char* text, wchar_t* out, size_t units, size_t* length)
{
    return ConvertTableText(reinterpret_cast<const unsigned char*>(text), nullptr, out, units, length);
}

bool KepInsertLanguageSuffix(char* out, size_t size, const char* path, const char* language)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    if (path == nullptr)
        return false;
    if (language == nullptr)
        language = "";
    const char* dot = KepFindExtensionDot(path);
    size_t stemLength = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t languageLength = std::strlen(language);
    size_t tailLength = dot ? std::strlen(dot) : 0;
    if (stemLength + languageLength + tailLength + 1 > size)
        return false;
    std::memcpy(out, path, stemLength);
    std::memcpy(out + stemLength, language, languageLength);
    std::memcpy(out + stemLength + languageLength, path + stemLength, tailLength + 1);
    return true;
}

KepTextTable::KepTextTable()
{
}

KepTextTable::~KepTextTable()
{
}

KepTextTable::Mark KepTextTable::BeginLoad() const
{
    Mark mark = { m_labels.size(), m_texts.size(), m_entries.size() };
    return mark;
}

void KepTextTable::Append(const char* label, const wchar_t* text)
{
    Append(label, std::strlen(label), text, std::wcslen(text));
}

void KepTextTable::Append(const char* label, size_t labelLength, const wchar_t* text, size_t textLength)
{
    Entry entry = { m_labels.size(), m_texts.size() };
    m_labels.insert(m_labels.end(), label, label + labelLength);
    m_labels.push_back('\0');
    m_texts.insert(m_texts.end(), text, text + textLength + 1);
    m_entries.push_back(entry);
}

bool KepTextTable::AppendItem(IKepXmlParser* parser, TiXmlElement* item, const char* attribute, wchar_t* text)
{
    const char* itemLabel = item->Attribute("Label");
    const char* itemText = item->Attribute(attribute);
    if (itemLabel == nullptr || itemText == nullptr)
        return false;
    // Cut as the 256-byte label buffer of the file format cuts it.
    size_t labelLength = std::strlen(itemLabel);
    if (labelLength > LabelSize - 1)
        labelLength = LabelSize - 1;
    size_t textLength = 0;
    KepTextConversion conversion = KepConvertTableText(itemText, text, TextUnits, &textLength);
    if (conversion == TextNotWellFormed)
    {
        parser->SetCurrentNode(item);
        if (!parser->QueryWString(attribute, text, TextUnits * sizeof(wchar_t)))
            return false;
        textLength = std::wcslen(text);
    }
    else if (conversion == TextRefused)
        return false;
    Append(itemLabel, labelLength, text, textLength);
    return true;
}

bool KepTextTable::CommitLoad(const Mark& mark)
{
    // strcmp compares as unsigned bytes: the label order of the table.
    auto less = [this](const Entry& a, const Entry& b) { return std::strcmp(LabelOf(a), LabelOf(b)) < 0; };
    std::vector<Entry>::iterator added = m_entries.begin() + static_cast<std::ptrdiff_t>(mark.entries);
    std::sort(added, m_entries.end(), less);
    std::inplace_merge(m_entries.begin(), added, m_entries.end(), less);
    for (size_t i = 1; i < m_entries.size(); ++i)
    {
        if (std::strcmp(LabelOf(m_entries[i - 1]), LabelOf(m_entries[i])) == 0)
        {
            KepTraceA("KepTextTable: label %s defined twice\n", LabelOf(m_entries[i]));
            Rollback(mark);
            return false;
        }
    }
    return true;
}

void KepTextTable::Rollback(const Mark& mark)
{
    // The entries that were there before are still in label order among themselves.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&mark](const Entry& entry) { return entry.label >= mark.labels; }),
                    m_entries.end());
    m_labels.resize(mark.labels);
    m_texts.resize(mark.texts);
}

size_t KepTextTable::LowerBound(const char* label) const
{
    std::vector<Entry>::const_iterator found =
        std::lower_bound(m_entries.begin(), m_entries.end(), label,
                         [this](const Entry& entry, const char* key) { return std::strcmp(LabelOf(entry), key) < 0; });
    return static_cast<size_t>(found - m_entries.begin());
}

bool KepTextTable::LoadFromXml(const char* path, const char* language)
{
    if (language == nullptr)
        language = "";
    if (std::strlen(language) >= LanguageSize || path == nullptr)
        return false;
    std::unique_ptr<char[]> text = ReadSetText(path);
    if (!text)
        return false;
    char attribute[4 + LanguageSize];
    std::strcpy(attribute, "Text");
    std::strcat(attribute, language);
    bool loaded = false;
    if (LoadFromListText(text.get(), attribute, &loaded))
        return loaded;
    // Outside the quick reader's shape: the XML parser reads the same text.
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromMemory(text.get()));
    text.reset();
    if (!parser)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), "TextList");
    if (list == nullptr)
        return false;

    // Room for the whole file at once: growing the pools step by step would copy them over
    // and over (a UTF-8 text never needs more UTF-16 units than it has bytes).
    size_t labelBytes = 0;
    size_t textUnits = 0;
    size_t itemCount = 0;
    for (TiXmlElement* item = list->FirstChildElement("Item"); item != nullptr; item = item->NextSiblingElement("Item"))
    {
        const char* itemLabel = item->Attribute("Label");
        const char* itemText = item->Attribute(attribute);
        labelBytes += (itemLabel ? std::strlen(itemLabel) : 0) + 1;
        textUnits += (itemText ? std::strlen(itemText) : 0) + 1;
        ++itemCount;
    }
    m_labels.reserve(m_labels.size() + labelBytes);
    m_texts.reserve(m_texts.size() + textUnits);
    m_entries.reserve(m_entries.size() + itemCount);

    Mark mark = BeginLoad();
    wchar_t converted[TextUnits];
    bool complete = true;
    for (TiXmlElement* item = list->FirstChildElement("Item"); item != nullptr && complete;
         item = item->NextSiblingElement("Item"))
        complete = AppendItem(parser.get(), item, attribute, converted);
    parser.reset();
    if (!complete)
    {
        Rollback(mark);
        return false;
    }
    return CommitLoad(mark);
}

bool KepTextTable::LoadFromListText(const char* text, const char* attribute, bool* loaded)
{
    // First the whole text is checked and measured, so that a text outside the shape has added
    // nothing when the parser takes over.
    size_t labelBytes = 0;
    size_t textUnits = 0;
    size_t itemCount = 0;
    const auto measure = [&](const TextListScanner::Value& label, const TextListScanner::Value& itemText)
    {
        labelBytes += static_cast<size_t>(label.end - label.begin) + 1;
        textUnits += static_cast<size_t>(itemText.end - itemText.begin) + 1;
        ++itemCount;
        return true;
    };
    if (!TextListScanner(text, attribute).Scan(measure))
        return false;
    m_labels.reserve(m_labels.size() + labelBytes);
    m_texts.reserve(m_texts.size() + textUnits);
    m_entries.reserve(m_entries.size() + itemCount);

    Mark mark = BeginLoad();
    wchar_t converted[TextUnits];
    std::string decoded;
    bool complete = true;
    const auto append = [&](const TextListScanner::Value& label, const TextListScanner::Value& itemText)
    {
        const char* labelBytesAt = label.begin;
        size_t labelLength = static_cast<size_t>(label.end - label.begin);
        std::string decodedLabel;
        if (label.entities)
        {
            TextListScanner::Decode(label, &decodedLabel);
            labelBytesAt = decodedLabel.c_str();
            labelLength = decodedLabel.size();
        }
        // Cut as the 256-byte label buffer of the file format cuts it.
        if (labelLength > LabelSize - 1)
            labelLength = LabelSize - 1;
        const unsigned char* from = reinterpret_cast<const unsigned char*>(itemText.begin);
        const unsigned char* to = reinterpret_cast<const unsigned char*>(itemText.end);
        if (itemText.entities)
        {
            TextListScanner::Decode(itemText, &decoded);
            from = reinterpret_cast<const unsigned char*>(decoded.c_str());
            to = from + decoded.size();
        }
        // The scanner took only well-formed UTF-8: refused is the one way to fail, as in AppendItem.
        size_t textLength = 0;
        complete = ConvertTableText(from, to, converted, TextUnits, &textLength) == TextConverted;
        if (complete)
            Append(labelBytesAt, labelLength, converted, textLength);
        return complete;
    };
    TextListScanner(text, attribute).Scan(append);
    if (!complete)
    {
        Rollback(mark);
        *loaded = false;
        return true;
    }
    *loaded = CommitLoad(mark);
    return true;
}

bool KepTextTable::LoadFromStreams(IKepStream* keys, IKepStream* texts)
{
    if (keys == nullptr || texts == nullptr)
        return false;
    unsigned short byteOrderMark = 0;
    if (!texts->ReadUInt16(&byteOrderMark) || byteOrderMark != 0xFEFF)
        return false;

    Mark mark = BeginLoad();
    char label[LabelSize];
    wchar_t text[TextUnits];
    for (;;)
    {
        bool keyLine = keys->ReadLine(label, sizeof(label));
        bool keysFailed = !keyLine && keys->GetStatus() != IKepStream::StreamEOS;
        bool textLine = ReadTextLine(texts, text, TextUnits);
        // Both files ended on this line: after a last pair without line end, or after the
        // final line end (nothing more to add).
        bool bothEnded = !keyLine && !textLine;
        if (keysFailed || keyLine != textLine || (bothEnded && label[0] == '\0' && text[0] != L'\0'))
        {
            Rollback(mark);
            return false;
        }
        if (bothEnded && label[0] == '\0')
            break;
        if (label[0] == '\0')
        {
            Rollback(mark);
            return false;
        }
        Append(label, text);
        if (bothEnded)
            break;
    }
    return CommitLoad(mark);
}

int KepTextTable::GetCount()
{
    return static_cast<int>(m_entries.size());
}

const wchar_t* KepTextTable::GetText(const char* label)
{
    int index = GetIndex(label);
    return index >= 0 ? &m_texts[m_entries[index].text] : nullptr;
}

const wchar_t* KepTextTable::GetTextAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_texts[m_entries[index].text];
}

int KepTextTable::GetIndex(const char* label)
{
    if (label == nullptr)
        return -1;
    size_t index = LowerBound(label);
    if (index == m_entries.size() || std::strcmp(LabelOf(m_entries[index]), label) != 0)
        return -1;
    return static_cast<int>(index);
}

const char* KepTextTable::GetLabelAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return LabelOf(m_entries[index]);
}

IKepTextTable* KepTextTableFactory::CreateFromXML(IKepTextTable* table, const char* path, const char* language)
{
    IKepTextTable* target = table ? table : new (std::nothrow) KepTextTable;
    if (target == nullptr)
        return nullptr;
    if (target->LoadFromXml(path, language))
        return target;
    // Also a table the caller passed in: callers take the result in its place.
    delete target;
    return nullptr;
}

IKepTextTable* KepTextTableFactory::Create(IKepTextTable* table, const char* keyPath, const char* textPath,
                                           const char* language)
{
    IKepStream* keys = KepStreamFactory::OpenFromEncryptedFileExt(keyPath, "set", nullptr);
    if (keys == nullptr)
        return nullptr;
    char languagePath[kPathSize];
    const char* textsPath = textPath;
    if (language != nullptr)
    {
        if (!KepInsertLanguageSuffix(languagePath, sizeof(languagePath), textPath, language))
        {
            delete keys;
            return nullptr;
        }
        textsPath = languagePath;
    }
    IKepStream* texts = KepStreamFactory::OpenFromEncryptedFileExt(textsPath, "set", nullptr);
    IKepTextTable* result = nullptr;
    // A texts file that does not open leaves a passed table alone; a failed load deletes it.
    if (texts != nullptr)
    {
        IKepTextTable* target = table ? table : new (std::nothrow) KepTextTable;
        if (target != nullptr && target->LoadFromStreams(keys, texts))
            result = target;
        else
            delete target;
    }
    delete texts;
    delete keys;
    return result;
}

KepTextTableFactory& KepTextTableFactory::operator=(const KepTextTableFactory&)
{
    return *this;
}
