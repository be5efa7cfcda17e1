/*
 * Loads an XML text, plain or encrypted, into a TinyXML document and converts the attributes of
 * one selected element to typed values. OpenFromFile reads the whole text, parses it and frees its
 * buffer; a caller then walks the nodes, passes one to SetCurrentNode and calls the readers, which
 * look attributes up through FindAttribute. The Query forms report whether a value was read, and
 * the Get forms other than GetEnum build on them. Node pointers belong to the document and end
 * with Close.
 */
#include "engine/foundation/parsers/KepXmlParser.h"

#include "engine/foundation/crypto/KepEncryptedFile.h"
#include "engine/foundation/parsers/KepTokenizer.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

const int kLastEnumTextSize = 1024;
const int kArrayTextSize = 256;

// Shared by every parser: the text of the last GetEnum that matched no name.
char g_lastEnumText[kLastEnumTextSize];

}

KepXmlParser::KepXmlParser() : m_document(nullptr), m_currentNode(nullptr), m_currentElement(nullptr)
{
}

KepXmlParser::~KepXmlParser()
{
    Close();
}

bool KepXmlParser::Parse(const char* text)
{
    // The old document goes first, so even a failed parse leaves no node of it selected.
    Close();
    if (text == nullptr)
        return false;
    m_document = new (std::nothrow) TiXmlDocument;
    if (m_document == nullptr)
        return false;
    m_document->Parse(text, nullptr, TIXML_ENCODING_UTF8);
    // After an error the document stays until Close or the next Parse; the factory functions
    // delete the whole parser instead.
    return !m_document->Error();
}

const char* KepXmlParser::GetLastEnumText()
{
    return g_lastEnumText;
}

void KepXmlParser::Close()
{
    delete m_document;
    m_document = nullptr;
    // Both pointers lead into the deleted document, so they are cleared with it; a later reader
    // then finds no element instead of freed memory.
    m_currentNode = nullptr;
    m_currentElement = nullptr;
}

TiXmlDocument* KepXmlParser::GetDocument()
{
    return m_document;
}

TiXmlNode* KepXmlParser::GetFirstNode()
{
    return m_document ? m_document->FirstChild() : nullptr;
}

TiXmlNode* KepXmlParser::FindChild(TiXmlNode* parent, const char* name)
{
    if (parent == nullptr || name == nullptr)
        return nullptr;
    return parent->FirstChild(name);
}

void KepXmlParser::SetCurrentNode(TiXmlNode* node)
{
    m_currentNode = node;
    // ToElement gives null for a comment or text node: such a node becomes current, but the
    // attribute readers fail on it.
    m_currentElement = node ? node->ToElement() : nullptr;
}

TiXmlNode* KepXmlParser::GetCurrentNode()
{
    return m_currentNode;
}

const char* KepXmlParser::FindAttribute(const char* name) const
{
    if (m_currentElement == nullptr || name == nullptr)
        return nullptr;
    return m_currentElement->Attribute(name);
}

bool KepXmlParser::HasAttribute(const char* name)
{
    return FindAttribute(name) != nullptr;
}

bool KepXmlParser::GetWString(const char* name, const wchar_t* defaultValue, wchar_t* out, unsigned outBytes)
{
    if (QueryWString(name, out, outBytes))
        return true;
    // A refused text may have left its beginning in out, and the default overwrites it. The size
    // is in bytes: 64 bytes hold 32 units, terminating zero included.
    if (out != nullptr && outBytes / 2 > 0)
        KepCopyTextW(out, outBytes / 2, defaultValue);
    return false;
}

bool KepXmlParser::GetString(const char* name, const char* defaultValue, char* out, int outSize)
{
    if (QueryString(name, out, outSize))
        return true;
    if (out != nullptr && outSize > 0)
        KepCopyText(out, static_cast<size_t>(outSize), defaultValue);
    return false;
}

bool KepXmlParser::GetInt(const char* name, int defaultValue, int* out)
{
    // The query runs first and stores into out. The default serves a missing attribute, not a text
    // without a number, which atoi turns into 0 with success.
    return KepValueOrDefault(QueryInt(name, out), defaultValue, out);
}

bool KepXmlParser::GetFloat(const char* name, float defaultValue, float* out)
{
    return KepValueOrDefault(QueryFloat(name, out), defaultValue, out);
}

bool KepXmlParser::GetBool(const char* name, bool defaultValue, bool* out)
{
    return KepValueOrDefault(QueryBool(name, out), defaultValue, out);
}

bool KepXmlParser::QueryWString(const char* name, wchar_t* out, unsigned outBytes)
{
    const char* text = FindAttribute(name);
    unsigned units = outBytes / 2;
    if (text == nullptr || out == nullptr || units == 0 || units > 0x7FFFFFFFu)
        return false;
    // Length -1 converts the terminating zero too, so the text must fit together with it. A failed
    // call may leave units without a zero behind, hence the emptied out.
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, out, static_cast<int>(units)) <= 0)
    {
        out[0] = L'\0';
        return false;
    }
    // Raw line breaks are layout of the file; only the escape makes a line feed.
    wchar_t* write = out;
    // The rewrite happens inside out itself: write never gets ahead of read, as each step stores
    // at most one unit for the one or two it reads. The four characters a, \, n, b become a, line
    // feed, b.
    for (const wchar_t* read = out; *read != L'\0'; ++read)
    {
        if (*read == L'\r' || *read == L'\n')
            continue;
        if (*read != L'\\')
        {
            *write++ = *read;
            continue;
        }
        // A backslash at the very end brings read to the terminating zero, which lands in the
        // refusal below, so the loop cannot step past it. What was converted before a bad escape
        // stays in out, terminated.
        ++read;
        if (*read == L'n' || *read == L'N')
            *write++ = L'\n';
        else if (*read == L'\\')
            *write++ = L'\\';
        else
        {
            *write = L'\0';
            return false;
        }
    }
    *write = L'\0';
    return true;
}

bool KepXmlParser::QueryString(const char* name, char* out, int outSize)
{
    const char* text = FindAttribute(name);
    if (text == nullptr || out == nullptr || outSize <= 0)
        return false;
    KepCopyText(out, static_cast<size_t>(outSize), text);
    return true;
}

bool KepXmlParser::QueryInt(const char* name, int* out)
{
    const char* text = FindAttribute(name);
    if (text == nullptr || out == nullptr)
        return false;
    *out = std::atoi(text);
    return true;
}

bool KepXmlParser::QueryFloat(const char* name, float* out)
{
    const char* text = FindAttribute(name);
    if (text == nullptr || out == nullptr)
        return false;
    *out = static_cast<float>(std::atof(text));
    return true;
}

bool KepXmlParser::QueryBool(const char* name, bool* out)
{
    const char* text = FindAttribute(name);
    if (text == nullptr || out == nullptr)
        return false;
    // For letters the first character decides, so "yes" and "Y" are both true; a digit must be the
    // whole text, so "10" is refused. A refusal leaves out alone.
    switch (text[0])
    {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        *out = true;
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        *out = false;
        return true;
    }
    if (std::strcmp(text, "1") == 0 || std::strcmp(text, "0") == 0)
    {
        *out = text[0] == '1';
        return true;
    }
    return false;
}

int KepXmlParser::GetFloatArray(const char* name, const float* defaults, float* out, int count, char separator)
{
    int stored = QueryFloatArray(name, out, count, separator, 1);
    // stored is also the first slot left to fill: count 4 and the text "1,2" split at ',' give
    // stored 2, and slots 2 and 3 come from the same places in defaults.
    for (int i = stored; out != nullptr && defaults != nullptr && i < count; ++i)
        out[i] = defaults[i];
    return stored;
}

int KepXmlParser::GetIntArray(const char* name, const int* defaults, int* out, int count, char separator)
{
    int stored = QueryIntArray(name, out, count, separator, 1);
    for (int i = stored; out != nullptr && defaults != nullptr && i < count; ++i)
        out[i] = defaults[i];
    return stored;
}

int KepXmlParser::GetFloatArrayFill(const char* name, float defaultValue, float* out, int count, char separator)
{
    int stored = QueryFloatArray(name, out, count, separator, 1);
    // A missing attribute gives stored 0, so the one value then fills the whole array.
    for (int i = stored; out != nullptr && i < count; ++i)
        out[i] = defaultValue;
    return stored;
}

int KepXmlParser::GetIntArrayFill(const char* name, int defaultValue, int* out, int count, char separator)
{
    int stored = QueryIntArray(name, out, count, separator, 1);
    for (int i = stored; out != nullptr && i < count; ++i)
        out[i] = defaultValue;
    return stored;
}

int KepXmlParser::QueryFloatArray(const char* name, float* out, int count, char separator, int)
{
    // The tokenizer writes zeros into the text it splits, so it gets a local copy and the
    // document's attribute stays whole.
    char text[kArrayTextSize];
    if (out == nullptr || count <= 0 || !GetString(name, "", text, sizeof(text)))
        return 0;
    return KepTokenizer::QueryFloats(out, count, separator, text);
}

int KepXmlParser::QueryIntArray(const char* name, int* out, int count, char separator, int)
{
    char text[kArrayTextSize];
    if (out == nullptr || count <= 0 || !GetString(name, "", text, sizeof(text)))
        return 0;
    return KepTokenizer::QueryInts(out, count, separator, text);
}

bool KepXmlParser::GetEnum(const char* name, int defaultValue, int* out, const char* const* names, int count)
{
    if (out == nullptr)
        return false;
    const char* text = FindAttribute(name);
    if (text == nullptr)
    {
        // Cleared when the attribute is missing, so that an earlier mismatch is not taken for this
        // one.
        g_lastEnumText[0] = '\0';
        *out = defaultValue;
        return false;
    }
    // Case is ignored and the lowest index wins among equal names; a null entry is skipped but
    // still takes up its index.
    for (int i = 0; names != nullptr && i < count; ++i)
    {
        if (names[i] != nullptr && _stricmp(names[i], text) == 0)
        {
            *out = i;
            return true;
        }
    }
    // An unknown name stores -1, while defaultValue is kept for a missing attribute; both return
    // false.
    KepCopyText(g_lastEnumText, sizeof(g_lastEnumText), text);
    *out = -1;
    return false;
}

namespace
{

// The whole file as one zero-terminated text (delete[]), or null.
char* ReadPlainText(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path));
    if (!stream)
        return nullptr;
    unsigned size = stream->GetSize();
    // The bound keeps size + 1, the room for the terminating zero, from wrapping to 0.
    char* text = size < 0x7FFFFFFFu ? new (std::nothrow) char[size + 1] : nullptr;
    // An empty file skips the Read and becomes an empty text.
    if (text == nullptr || (size > 0 && !stream->Read(size, text)))
    {
        delete[] text;
        return nullptr;
    }
    text[size] = '\0';
    return text;
}

// Deciphered straight into the text block: large tables are not copied once more.
char* ReadEncryptedText(const char* path, const char* ext)
{
    char changedPath[260];
    if (!KepReplaceExtension(changedPath, sizeof(changedPath), path, ext))
        return nullptr;
    char* text = nullptr;
    // The block is reported through context as well as returned, so text names it whatever the
    // result is, and a failed decryption can still release it.
    KepPlainAllocator allocate = [](unsigned plainLength, void* context) -> char*
    {
        char* block = plainLength < 0x7FFFFFFFu ? new (std::nothrow) char[plainLength + 1] : nullptr;
        if (block != nullptr)
            block[plainLength] = '\0';
        *static_cast<char**>(context) = block;
        return block;
    };
    if (!KepDecryptFile(changedPath, nullptr, allocate, &text))
    {
        delete[] text;
        return nullptr;
    }
    return text;
}

}

IKepXmlParser* IKepXmlParserFactory::OpenFromFile(const char* path, const char* ext)
{
    if (path == nullptr)
        return nullptr;
    // A null ext reads path as it stands; otherwise the file with the replaced extension is
    // deciphered. Either way the text is owned here.
    char* text = ext ? ReadEncryptedText(path, ext) : ReadPlainText(path);
    if (text == nullptr)
        return nullptr;
    KepXmlParser* parser = new (std::nothrow) KepXmlParser;
    if (parser != nullptr && !parser->Parse(text))
    {
        delete parser;
        parser = nullptr;
    }
    // TinyXML keeps its own copies of names and values, so the text can go as soon as Parse has
    // returned.
    delete[] text;
    return parser;
}

// The text stays the caller's: it is not freed here, whether parsing succeeds or fails.
IKepXmlParser* IKepXmlParserFactory::OpenFromMemory(char* text)
{
    KepXmlParser* parser = new (std::nothrow) KepXmlParser;
    if (parser == nullptr)
        return nullptr;
    if (!parser->Parse(text))
    {
        delete parser;
        return nullptr;
    }
    return parser;
}

IKepXmlParserFactory& IKepXmlParserFactory::operator=(const IKepXmlParserFactory&)
{
    return *this;
}
