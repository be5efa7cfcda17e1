#pragma once

#include "engine/include/IKepTextTable.h"

class IKepXmlParser;
class TiXmlElement;

#include <cstddef>
#include <vector>

// The one text table: labels (bytes, compared with case) mapped to UTF-16 texts. A load either
// adds all of its file's labels or, when it fails, none. Labels and texts live in two pools and
// one array kept in label order, so a large table costs no allocation per text.
class KepTextTable : public IKepTextTable
{
public:
    enum
    {
        LabelSize = 256,
        TextUnits = 2048,
        LanguageSize = 60,
    };

    KepTextTable();
    ~KepTextTable() override;

    bool LoadFromStreams(IKepStream* keys, IKepStream* texts) override;
    bool LoadFromXml(const char* path, const char* language) override;
    int GetCount() override;
    const wchar_t* GetText(const char* label) override;
    const wchar_t* GetTextAt(int index) override;
    int GetIndex(const char* label) override;
    const char* GetLabelAt(int index) override;

private:
    struct Entry
    {
        size_t label;
        size_t text;
    };

    // Where a load began, to take back everything it added.
    struct Mark
    {
        size_t labels;
        size_t texts;
        size_t entries;
    };

    KepTextTable(const KepTextTable&) = delete;
    KepTextTable& operator=(const KepTextTable&) = delete;

    Mark BeginLoad() const;
    void Append(const char* label, const wchar_t* text);
    void Append(const char* label, size_t labelLength, const wchar_t* text, size_t textLength);
    // One "Item" of a text list, read as the parser's QueryString and QueryWString read it;
    // false when an attribute is missing or the text is refused. text is scratch of TextUnits.
    bool AppendItem(IKepXmlParser* parser, TiXmlElement* item, const char* attribute, wchar_t* text);
    // The deciphered text of a text list read without a document tree, when it has the one shape
    // the quick reader takes (true, *loaded the load's result); false, nothing added, otherwise.
    bool LoadFromListText(const char* text, const char* attribute, bool* loaded);
    // Puts the new entries in label order; false (and everything taken back) for a label that
    // occurs twice.
    bool CommitLoad(const Mark& mark);
    void Rollback(const Mark& mark);
    // The first entry whose label is not below label.
    size_t LowerBound(const char* label) const;
    const char* LabelOf(const Entry& entry) const { return &m_labels[entry.label]; }

    std::vector<char> m_labels;
    std::vector<wchar_t> m_texts;
    std::vector<Entry> m_entries;
};

// path with language inserted before the last '.' of its file name, or appended when it has
// none. False (out empty) when the result does not fit in size.
bool KepInsertLanguageSuffix(char* out, size_t size, const char* path, const char* language);

enum KepTextConversion
{
    TextConverted,
    TextRefused,
    // Not well-formed UTF-8: the XML parser's own conversion decides what it gives.
    TextNotWellFormed,
};

// A text attribute as IKepXmlParser::QueryWString gives it into units UTF-16 units (UTF-8
// converted whole, refused when it does not fit; then raw line breaks dropped and the escapes
// \n, \N and \\ applied, any other escape refused), in one pass without a system call. length
// gets the units written before the terminating zero.
KepTextConversion KepConvertTableText(const char* text, wchar_t* out, size_t units, size_t* length);
