/*
 * Loads text tables from XML lists and from paired key and text files, then checks what the
 * lookups return and who owns the table afterwards. A loader takes an existing table or null and
 * returns the table to use from then on, so calls can be chained; many tests turn on what becomes
 * of the passed table when a load fails. The fixture-based tests need the data key, string pool
 * and resource manager set up first, while the others work on loose files, memory streams or a
 * temporary folder. The last tests hold the table's own text conversion and list reading to the
 * answers of the XML parser.
 */
#include "engine/foundation/parsers/KepTextTable.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <random>
#include <string>

namespace
{

// Fetched during static initialisation, before a test changes the current directory.
const std::string g_fixtures = DataFixturesPath();
// These paths are relative, so they resolve only while the current directory or the search path
// leads to the installed fixture tree.
const char* const kGui = "Res/Script/Text/Text_Gui.xml";
const char* const kHelp = "Res/Script/Text/Text_Help.xml";
const char* const kTutorial = "Res/Script/Text/Text_Tutorial.xml";

// A table that counts its deletions: the factory deletes a passed table when its load fails.
struct CountedTable : KepTextTable
{
    // Static because it is read after the table is gone. The destructor overrides a virtual one,
    // so a delete through the interface pointer is counted too.
    static int s_deleted;
    ~CountedTable() override { ++s_deleted; }
};
int CountedTable::s_deleted = 0;

// The installed fixture tree on the search path, as the client has it at start-up.
class KepTextTableTest : public testing::Test
{
protected:
    // As a member this is constructed before SetUp and destroyed after TearDown, so relative paths
    // mean the same thing through both.
    ScopedCurrentDirectory cwd{ g_fixtures + "/Install" };

    void SetUp() override
    {
        // The key must be in place before a test opens an encrypted file. TearDown undoes the
        // steps in reverse, taking down the resource manager before the string pool.
        KepSetDataKey(kDataFixturesKey);
        KepStringPool::Create();
        KepResourceManager::Create();
        const char* names[] = { "Res" };
        // A failure here skips the test body, but googletest still runs TearDown, so the
        // singletons do not leak into the next test.
        ASSERT_TRUE(KepResourceManager::GetInstance()->SetSearchPaths(names, 1));
    }

    void TearDown() override
    {
        KepResourceManager::Destroy();
        KepStringPool::Destroy();
        KepSetDataKey(nullptr);
    }

    // The three files chained into one table, as the client loads them.
    static IKepTextTable* LoadChain(const char* language)
    {
        // Each call may delete the table it is given and return null, so the result must replace
        // the pointer. Once it is null the remaining files are skipped; otherwise the next call
        // would start a fresh table and hide the failure.
        IKepTextTable* table = KepTextTableFactory::CreateFromXML(nullptr, kGui, language);
        for (const char* path : { kHelp, kTutorial })
        {
            if (table != nullptr)
                table = KepTextTableFactory::CreateFromXML(table, path, language);
        }
        return table;
    }
};

std::wstring Text(IKepTextTable* table, const char* label)
{
    // A missing label becomes a visible marker, because building a std::wstring from a null
    // pointer is undefined. A failed comparison then prints "(missing)" instead of crashing.
    const wchar_t* text = table->GetText(label);
    return text ? text : L"(missing)";
}

std::unique_ptr<IKepStream> BytesStream(const std::string& bytes)
{
    unsigned char* data = nullptr;
    // The stream supplies the buffer and hands its address back through data; the bytes are copied
    // in afterwards, without moving the read position.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenWithNewMemory(static_cast<unsigned>(bytes.size()), &data));
    if (stream && !bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return stream;
}

std::string Utf16(const std::wstring& text)
{
    // Takes two bytes for each wchar_t in memory order, which gives little-endian UTF-16 only
    // where wchar_t is 16 bits wide, as on Windows.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

}

TEST_F(KepTextTableTest, ThreeFilesChainIntoOneTableInEitherLanguage)
{
    struct Case
    {
        const char* language;
        const wchar_t* ok;
        const wchar_t* twoLines;
        const wchar_t* backslash;
        const wchar_t* help;
        const wchar_t* hit;
    };
    // In the Korean strings a space, a backslash or a new escape has to follow each \x sequence,
    // since a wide hex escape swallows every hex digit after it.
    const Case cases[] = {
        { "EN", L"OK", L"First line\nSecond line", L"a\\b",
          L"Press the button to serve.\nHold it longer for a stronger serve.", L"Hit!" },
        { "KR", L"\xd655\xc778", L"\xccab\xc9f8 \xc904\n\xb458\xc9f8 \xc904", L"\xac00\\\xb098",
          L"\xc11c\xbe0c\n\xbc84\xd2bc", L"\xce58\xae30!" },
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IKepTextTable> table(LoadChain(c.language));
        ASSERT_NE(nullptr, table) << c.language;
        // Eight is the total over all three files, so a file that replaced the table's contents
        // instead of adding to them would show up here.
        EXPECT_EQ(8, table->GetCount());
        EXPECT_EQ(c.ok, Text(table.get(), "GUI_OK"));
        EXPECT_EQ(c.twoLines, Text(table.get(), "GUI_TWO_LINES"));
        EXPECT_EQ(c.backslash, Text(table.get(), "GUI_BACKSLASH"));
        EXPECT_EQ(c.help, Text(table.get(), "HELP_SERVE")) << "raw line breaks are dropped";
        EXPECT_EQ(c.hit, Text(table.get(), "TUTORIAL_HIT"));
    }
}

TEST_F(KepTextTableTest, IndicesCountInByteOrderOfTheLabels)
{
    std::unique_ptr<IKepTextTable> table(LoadChain("EN"));
    ASSERT_NE(nullptr, table);
    // Byte order puts capitals before small letters: "ABC" starts with 0x41 and comes first, "abc"
    // starts with 0x61 and comes last, after the labels in T (0x54).
    const char* const order[] = { "ABC",        "GUI_BACKSLASH", "GUI_OK",        "GUI_TWO_LINES",
                                  "HELP_SERVE", "TUTORIAL_HIT",  "TUTORIAL_MOVE", "abc" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_STREQ(order[i], table->GetLabelAt(i)) << i;
        EXPECT_EQ(i, table->GetIndex(order[i])) << order[i];
        EXPECT_EQ(Text(table.get(), order[i]), table->GetTextAt(i)) << i;
    }
    EXPECT_EQ(L"upper", Text(table.get(), "ABC"));
    EXPECT_EQ(L"lower", Text(table.get(), "abc"));
    // The count itself is the first index past the end, here 8 with valid indices 0 to 7. Both
    // ends answer null rather than reading outside the table.
    for (int outside : { -1, table->GetCount() })
    {
        EXPECT_EQ(nullptr, table->GetTextAt(outside)) << outside;
        EXPECT_EQ(nullptr, table->GetLabelAt(outside)) << outside;
    }
    // Differs from "ABC" and "abc" only in case, so finding either of them would mean that labels
    // are compared without case.
    EXPECT_EQ(-1, table->GetIndex("Abc"));
    EXPECT_EQ(nullptr, table->GetText("Abc"));
    EXPECT_EQ(nullptr, table->GetText(nullptr));
}

TEST_F(KepTextTableTest, FailedLoadsDeleteTheTableTheCallerPassed)
{
    struct Case
    {
        const char* path;
        const char* language;
        // Tells a file that is bad in itself from one that only clashes with labels already
        // loaded. The first case is the clash: it loads into a new table but not on top of
        // Text_Gui.
        bool failsAlone;
    };
    const Case cases[] = {
        { "Res/Script/Text/Text_Duplicate.xml", "EN", false }, // a label of Text_Gui, after a new one
        { "Res/Script/Text/Text_SameTwice.xml", "EN", true },
        { "Res/Script/Text/Text_BadEscape.xml", "EN", true },
        { "Res/Script/Text/Text_NoList.xml", "EN", true },
        { "Res/Script/Text/Text_Missing.xml", "EN", true },
        { kTutorial, "FR", true }, // no attribute for that language
        { kTutorial, "A_LANGUAGE_CODE_OF_SIXTY_CHARACTERS_IS_LONGER_THAN_ANY_REAL_ONE", true },
    };
    for (const Case& c : cases)
    {
        // Restarts the count for each case, so the expected 0 and 1 do not depend on the cases
        // before.
        ScopedValue<int> deleted(CountedTable::s_deleted, 0);
        // Held as a raw pointer on purpose: the failing call below deletes the table, and a smart
        // pointer would delete it a second time.
        IKepTextTable* table = KepTextTableFactory::CreateFromXML(new CountedTable, kGui, "EN");
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(0, CountedTable::s_deleted) << c.path;
        // The caller takes the null in its table's place: nothing is left to leak or delete twice.
        EXPECT_EQ(nullptr, KepTextTableFactory::CreateFromXML(table, c.path, c.language)) << c.path;
        EXPECT_EQ(1, CountedTable::s_deleted) << c.path;
        // The same file without a passed table. The unique_ptr frees the result where the load
        // succeeds, as it does for the first case.
        std::unique_ptr<IKepTextTable> alone(KepTextTableFactory::CreateFromXML(nullptr, c.path, c.language));
        EXPECT_EQ(c.failsAlone, alone == nullptr) << c.path;
    }
}

TEST_F(KepTextTableTest, AListWithoutItemsLoadsEmpty)
{
    std::unique_ptr<IKepTextTable> table(
        KepTextTableFactory::CreateFromXML(nullptr, "Res/Script/Text/Text_Empty.xml", "EN"));
    // An empty list is a success: the caller gets a table with no entries, not the null that
    // stands for a failed load.
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(0, table->GetCount());
    EXPECT_EQ(nullptr, table->GetLabelAt(0));
}

TEST(KepTextTable, PairFilesLoadInStep)
{
    // Loose encrypted files outside any search path: read from the disk, without resources.
    ScopedCurrentDirectory cwd(g_fixtures + "/Install");
    ScopedDataKey key(kDataFixturesKey);
    std::unique_ptr<IKepTextTable> table(
        KepTextTableFactory::Create(nullptr, "Loose/PairKeys.txt", "Loose/PairTexts.txt", "_EN"));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(3, table->GetCount());
    EXPECT_EQ(L"One", Text(table.get(), "PAIR_ONE"));
    EXPECT_EQ(L"Two\nlines", Text(table.get(), "PAIR_TWO"));
    EXPECT_EQ(L"Three \\ slash", Text(table.get(), "PAIR_THREE"));

    // Files that do not open leave a passed table alone; a failed load deletes it.
    EXPECT_EQ(nullptr, KepTextTableFactory::Create(table.get(), "Loose/PairKeys.txt", "Loose/PairTexts.txt", "_FR"));
    EXPECT_EQ(nullptr, KepTextTableFactory::Create(table.get(), "Loose/Missing.txt", "Loose/PairTexts.txt", "_EN"));
    EXPECT_EQ(3, table->GetCount());
    ScopedValue<int> deleted(CountedTable::s_deleted, 0);
    // This table is handed over for good, so no unique_ptr holds it. The next call loads the same
    // pair again, meets a label it already has, and deletes it.
    IKepTextTable* counted =
        KepTextTableFactory::Create(new CountedTable, "Loose/PairKeys.txt", "Loose/PairTexts.txt", "_EN");
    ASSERT_NE(nullptr, counted);
    EXPECT_EQ(nullptr, KepTextTableFactory::Create(counted, "Loose/PairKeys.txt", "Loose/PairTexts.txt", "_EN"));
    EXPECT_EQ(1, CountedTable::s_deleted) << "a duplicate label";
}

TEST(KepTextTable, PairStreamsMustStayInStep)
{
    // The bytes FF FE mark little-endian UTF-16, matching what Utf16 produces.
    const std::string bom = "\xff\xfe";
    struct Case
    {
        const char* name;
        std::string keys;
        std::string texts;
        bool ok;
        int count;
    };
    // A line end after the last line does not open another line: "A\nB\n" gives two keys, not
    // three. A refused load must leave the count at 0, so pairs read before the mismatch are not
    // kept; with keys A, B, C and texts a, b, the first two pairs are dropped as well.
    const Case cases[] = {
        { "last lines without line end", "A\r\nB", bom + Utf16(L"a\r\nb"), true, 2 },
        { "both end with a line end", "A\nB\n", bom + Utf16(L"a\nb\n"), true, 2 },
        { "escapes", "A", bom + Utf16(L"x\\ny\\\\z\\q"), true, 1 },
        { "three keys, two texts", "A\nB\nC", bom + Utf16(L"a\nb"), false, 0 },
        { "two keys, three texts", "A\nB", bom + Utf16(L"a\nb\nc"), false, 0 },
        { "empty key line", "A\n\nC", bom + Utf16(L"a\nb\nc"), false, 0 },
        { "duplicate key", "A\nA", bom + Utf16(L"a\nb"), false, 0 },
        { "no byte-order mark", "A", Utf16(L"a"), false, 0 },
        { "big-endian mark", "A", "\xfe\xff" + Utf16(L"a"), false, 0 },
    };
    for (const Case& c : cases)
    {
        KepTextTable table;
        std::unique_ptr<IKepStream> keys = BytesStream(c.keys);
        std::unique_ptr<IKepStream> texts = BytesStream(c.texts);
        EXPECT_EQ(c.ok, table.LoadFromStreams(keys.get(), texts.get())) << c.name;
        EXPECT_EQ(c.count, table.GetCount()) << c.name;
    }
    // Repeats the escape case to look at the text, since the loop compares only counts. An unknown
    // escape loses its backslash here, so \q becomes q, whereas the XML lists refuse it.
    KepTextTable table;
    std::unique_ptr<IKepStream> keys = BytesStream("A");
    std::unique_ptr<IKepStream> texts = BytesStream(bom + Utf16(L"x\\ny\\\\z\\q"));
    ASSERT_TRUE(table.LoadFromStreams(keys.get(), texts.get()));
    EXPECT_STREQ(L"x\ny\\zq", table.GetText("A"));
}

TEST(KepTextTable, LanguageGoesBeforeTheFileNamesExtension)
{
    struct Case
    {
        const char* path;
        const char* language;
        const char* expected;
    };
    // Only a dot after the last slash starts an extension, so the one in "Text.d" does not count
    // and the suffix goes at the end. With several dots in the file name the last one decides:
    // "Texts.a.txt" becomes "Texts.aEN.txt".
    const Case cases[] = {
        { "Res/Text/Texts.txt", "_en", "Res/Text/Texts_en.txt" },
        { "Res/Text/Texts", "_en", "Res/Text/Texts_en" },
        { "Res/Text.d/Texts", "_en", "Res/Text.d/Texts_en" },
        { "Texts.a.txt", "EN", "Texts.aEN.txt" },
    };
    for (const Case& c : cases)
    {
        char out[260];
        ASSERT_TRUE(KepInsertLanguageSuffix(out, sizeof(out), c.path, c.language)) << c.path;
        EXPECT_STREQ(c.expected, out) << c.path;
    }
    char out[260];
    // The result would need 250 + 9 + 4 = 263 characters and a terminator, more than the 260 bytes
    // available. It is refused whole, leaving an empty string instead of a cut path.
    EXPECT_FALSE(KepInsertLanguageSuffix(out, sizeof(out), (std::string(250, 'p') + ".txt").c_str(), "_language"));
    EXPECT_STREQ("", out);
}

// The table converts its texts itself, in one pass; for every text it must give what the XML
// parser's QueryWString gives, and refuse what it refuses.
TEST(KepTextTableText, ConvertsAsTheXmlParserDoes)
{
    // The long cases sit on both sides of 2047 UTF-16 units. The four-byte character takes two
    // units, so with 2046 letters it makes 2048 and with 2045 it makes 2047.
    const std::string longText(2047, 'a');
    const std::string astral = "\xF0\x9F\x8E\xBE";
    const std::string cases[] = {
        "",
        "plain words",
        "a\\nb\\Nc\\\\d",
        "line\r\nbreaks\rdropped\n",
        "\xEC\x84\x9C\xEB\xB8\x8C \xC3\xA9 " + astral,
        "bad \\q escape",
        "escape at the end \\",
        "escaped line break \\\r",
        "escaped \\" + astral,
        longText,
        longText + "b",
        longText.substr(1) + astral,
        longText.substr(2) + astral,
        longText + "\\n",
        // Not well-formed: overlong, a surrogate, a lone continuation byte, a cut sequence.
        "over\xC0\xAFlong",
        "surrogate \xED\xA0\x80",
        "lone \x80 byte",
        "cut \xE3\x81",
        "\xF4\x90\x80\x80 above the range",
    };
    int leftToParser = 0;
    for (const std::string& value : cases)
    {
        // The attribute is set directly rather than parsed from markup, so raw line breaks and
        // malformed bytes reach both converters unchanged. Declared before the parser, the element
        // also outlives the parser that points to it.
        TiXmlElement element("Item");
        element.SetAttribute("Text", value.c_str());
        // The document serves only to get a parser object; its current node is replaced by the
        // element above.
        std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromMemory(const_cast<char*>("<TextList/>")));
        ASSERT_TRUE(parser);
        parser->SetCurrentNode(&element);
        wchar_t expected[KepTextTable::TextUnits];
        // Takes the buffer size in bytes, while KepConvertTableText below takes it in wchar_t
        // units.
        bool parsed = parser->QueryWString("Text", expected, sizeof(expected));

        wchar_t converted[KepTextTable::TextUnits];
        size_t length = 0;
        KepTextConversion conversion =
            KepConvertTableText(element.Attribute("Text"), converted, KepTextTable::TextUnits, &length);
        // The converter gives no verdict on malformed UTF-8, so there is nothing to compare. The
        // cases are counted, so that well-formed text slipping into this branch fails the test at
        // the end.
        if (conversion == TextNotWellFormed)
        {
            ++leftToParser;
            continue;
        }
        EXPECT_EQ(parsed, conversion == TextConverted) << value;
        if (parsed && conversion == TextConverted)
        {
            EXPECT_EQ(std::wstring(expected), std::wstring(converted)) << value;
            // The reported length leaves out the terminator.
            EXPECT_EQ(std::wcslen(expected), length) << value;
        }
    }
    // Only the five texts that are not well-formed UTF-8 are left to the parser.
    EXPECT_EQ(5, leftToParser);
}

namespace
{

const char* const kListKey = "text list key";

// Every label and text of the table, or "failed".
std::string Summary(IKepTextTable* table)
{
    // A failed load gives "failed" and an empty table gives "", so the two cannot be confused.
    if (table == nullptr)
        return "failed";
    std::string summary;
    for (int index = 0; index < table->GetCount(); ++index)
    {
        summary += table->GetLabelAt(index);
        summary += "=";
        // Units outside ASCII are written as decimal numbers despite the U+ prefix: the Korean
        // character 0xC11C appears as U+49436.
        for (const wchar_t* unit = table->GetTextAt(index); *unit != L'\0'; ++unit)
            summary += *unit < 0x80 ? std::string(1, static_cast<char>(*unit)) : "U+" + std::to_string(*unit);
        summary += ";";
    }
    return summary;
}

// The list's text written as an encrypted file and loaded in English.
std::string LoadListText(const TempDirectory& folder, const std::string& text)
{
    // The file is written as List.set but requested below as List.xml. Each call reuses the same
    // name, so a folder holds one list at a time.
    if (!folder.WriteFile("List.set", EncryptSetFile(text, kListKey)))
        return "not written";
    std::unique_ptr<IKepTextTable> table(
        KepTextTableFactory::CreateFromXML(nullptr, folder.Join("List.xml").c_str(), "EN"));
    return Summary(table.get());
}

}

// Lists in the usual shape are read without a document tree; anything else goes to the XML parser.
// Either way a list must load as TinyXML reads it.
TEST(KepTextTableXml, ListsLoadAsTheXmlParserReadsThem)
{
    // Must be the key that LoadListText encrypts with, or the written lists could not be read
    // back.
    ScopedDataKey key(kListKey);
    TempDirectory folder;
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Expected strings follow the table's label order, not the file's: the first list holds B
    // before A and must give A first. The comment named TextList gives "" rather than "failed",
    // because it is accepted as a list that has no items.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TextList>\r\n\t<Item Label=\"B\" TextEN=\"b\" "
          "TextKR=\"k\"/>\r\n"
          "\t<Item Label=\"A\" TextEN=\"a\\nz\"/>\r\n</TextList>\r\n",
          "A=a\nz;B=b;" },
        { "\xEF\xBB\xBF<TextList><Item Label='A' TextEN='it''s'/></TextList>", "failed" },
        { "\xEF\xBB\xBF<TextList><Item Label='A' TextEN='x &quot;y&quot; &apos;z&apos;'/></TextList>",
          "A=x \"y\" 'z';" },
        { "<TextList><Item Label=\"&lt;&amp;&gt;\" TextEN=\"1 &lt; 2\"/></TextList>", "<&>=1 < 2;" },
        // The parser drops the '&' of an unknown entity and decodes numeric ones.
        { "<TextList><Item Label=\"A\" TextEN=\"&nbsp;&#65;&#x42;\"/></TextList>", "A=nbsp;AB;" },
        { "<TextList><Item Label = \"A\"\r\n TextEN\t=\t\"a\" ></Item ><Item Label=\"B\" TextEN=\"b\"/></TextList >",
          "A=a;B=b;" },
        { "<TextList><Item Label=\"A\" TextEN=\"a\"/><Other Label=\"B\" TextEN=\"b\"/>text<Item Label=\"C\" "
          "TextEN=\"c\"/></TextList>",
          "A=a;C=c;" },
        { "<!-- texts --><TextList><!-- one --><Item Label=\"A\" TextEN=\"a\"/><!-- <Item Label=\"B\"/> "
          "--></TextList><!-- end -->",
          "A=a;" },
        // The parser takes a top-level comment for the list when its text is the list's name.
        { "<!--TextList--><TextList><Item Label=\"A\" TextEN=\"a\"/></TextList>", "" },
        { "<TextList><Item Label=\"A\" Label=\"B\" TextEN=\"a\"/></TextList>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=\"a\"/></textlist>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=\"a\"/>", "failed" },
        { "<TextList><Item Label=\"A\"/></TextList>", "failed" },
        { "<TextList><Item TextEN=\"a\"/></TextList>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=\"a\"/><Item Label=\"A\" TextEN=\"b\"/></TextList>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=\"bad \\q\"/></TextList>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=a/></TextList>", "A=a;" },
        { "<TextList><Item Label=\"A\" TextEN=\"\xEC\x84\x9C\"/></TextList>", "A=U+49436;" },
        // Not well-formed UTF-8: the parser's own conversion.
        { "<TextList><Item Label=\"A\" TextEN=\"x\xC3\"/></TextList>", "failed" },
        { "<TextList><Item Label=\"A\" TextEN=\"a\"/></TextList>trailing text", "A=a;" },
        { "<TextList></TextList>", "" },
        { "<Other/>", "failed" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LoadListText(folder, c.text)) << c.text;
}

// Damaged lists: each must load as the same list does behind a doctype, which only the XML parser
// reads, so the quick reader and the parser are held to one answer on whatever the damage makes.
TEST(KepTextTableXml, DamagedListsLoadAsTheXmlParserReadsThem)
{
    ScopedDataKey key(kListKey);
    TempDirectory folder;
    // The starting list mixes both quote styles, entities, an escape, a multi-byte character, a
    // comment and a separate closing tag, so that random edits can hit each of these forms.
    const std::string list =
        "<TextList>\r\n\t<Item Label=\"GUI_B\" TextEN=\"two &amp; \\n lines\" TextKR=\"\xEC\x84\x9C\"/>\r\n"
        "\t<Item Label='GUI_A' TextEN='a' />\r\n\t<!-- note -->\r\n"
        "\t<Item Label=\"GUI_C\" TextEN=\"&lt;c&gt;\"></Item>\r\n</TextList>\r\n";
    const char damage[] = { '<', '>', '/', '&',  '"',  '\'',   '=',    ' ',    '-',    '!',
                            ';', '#', 'x', '\\', '\0', '\x80', '\xC3', '\xE0', '\xEF', '\xBB' };
    // With a fixed seed std::mt19937 yields the same numbers everywhere, and taking remainders
    // avoids the library's distributions, whose results may differ. A failing round can therefore
    // be repeated.
    std::mt19937 random(104);
    int quick = 0;
    for (int round = 0; round < 250; ++round)
    {
        std::string text = list;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int edit = 0; edit < edits; ++edit)
        {
            // The text never shrinks, so its size is never zero here. About one edit in four
            // inserts a byte before this position; the others overwrite the byte there.
            const size_t at = random() % text.size();
            const char byte = damage[random() % sizeof(damage)];
            if (random() % 4 == 0)
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
            else
                text[at] = byte;
        }
        // A zero ends the text for both readers alike.
        const std::string asRead = text.substr(0, text.find('\0'));
        const std::string loaded = LoadListText(folder, asRead);
        EXPECT_EQ(LoadListText(folder, "<!DOCTYPE list>" + asRead), loaded) << asRead;
        // Counts the rounds whose list loaded at all, whichever reader handled it. If nearly every
        // round failed, the comparison above would only match "failed" with "failed".
        quick += loaded != "failed" ? 1 : 0;
    }
    // Enough rounds loaded for the comparison to mean something.
    EXPECT_GT(quick, 40);
}
