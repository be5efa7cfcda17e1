/*
 * Exercises the XML parser wrapper through its readers, which take an attribute of the current
 * element and convert it to a string, number, flag, array or enum. A test has to choose that
 * element with SetCurrentNode first; without one the readers answer false or zero. The Query
 * readers only report failure, while the Get readers also store a default. The remaining tests
 * open documents from memory, from plain files and from encrypted files, and check the error
 * report's message box.
 */
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ScopedResources.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace
{

const std::string g_fixtures = DataFixturesPath();

// A parser whose current element is the root element of text.
std::unique_ptr<IKepXmlParser> ParseElement(std::string text)
{
    // Parsing needs a writable buffer, hence the copy taken by value. That copy is gone once this
    // function returns, so the parser may not depend on it afterwards.
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromMemory(&text[0]));
    if (parser)
        parser->SetCurrentNode(parser->GetDocument()->FirstChildElement());
    return parser;
}

}

TEST(KepXmlParser, WideStringsUnescapeLineFeedsAndBackslashes)
{
    struct Case
    {
        const char* attribute;
        bool ok;
        const wchar_t* expected;
    };
    // A refused escape still leaves the text before it: "a\tb", with a literal backslash, fails
    // with "a" in the buffer. Line breaks written as &#10; and &#13; are decoded first and then
    // dropped, so only the two-character escape gives a line feed.
    const Case cases[] = {
        { "a\\nb", true, L"a\nb" },
        { "a\\Nb", true, L"a\nb" },
        { "a\\\\b", true, L"a\\b" },
        { "a\\tb", false, L"a" },
        { "end\\", false, L"end" },
        { "\xed\x95\x9c\xea\xb8\x80", true, L"\xd55c\xae00" },
        { "raw&#10;break&#13;", true, L"rawbreak" },
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IKepXmlParser> xml = ParseElement(std::string("<E T=\"") + c.attribute + "\"/>");
        ASSERT_NE(nullptr, xml) << c.attribute;
        wchar_t out[32] = {};
        EXPECT_EQ(c.ok, xml->QueryWString("T", out, sizeof(out))) << c.attribute;
        EXPECT_STREQ(c.expected, out) << c.attribute;
    }
    std::unique_ptr<IKepXmlParser> xml = ParseElement("<E T=\"abcdef\"/>");
    // Room for three characters and the terminator. The six-letter value is refused, while the
    // default is cut to "def"; false then means that the attribute was missing.
    wchar_t small[4];
    EXPECT_FALSE(xml->QueryWString("T", small, sizeof(small))) << "does not fit";
    EXPECT_FALSE(xml->GetWString("Missing", L"default text", small, sizeof(small)));
    EXPECT_STREQ(L"def", small);
}

TEST(KepXmlParser, NarrowAndNumericReaders)
{
    std::unique_ptr<IKepXmlParser> xml = ParseElement("<E Text=\"abcdef\" Hex=\"0x10\" Number=\"42\" Real=\"2.5\" "
                                                      "yes=\"yes\" No=\"No\" one=\"1\" zero=\"0\" two=\"2\"/>");
    ASSERT_NE(nullptr, xml);
    EXPECT_TRUE(xml->HasAttribute("Text"));
    EXPECT_FALSE(xml->HasAttribute("text")) << "attribute names compare with case";
    char out[8] = "#######";
    // Unlike the wide reader, the narrow one cuts a long value to fit and still answers true: four
    // bytes hold "abc" and the terminator.
    EXPECT_TRUE(xml->QueryString("Text", out, 4));
    EXPECT_STREQ("abc", out);
    EXPECT_FALSE(xml->QueryString("Text", out, 0));
    EXPECT_FALSE(xml->QueryString("Text", out, -1));
    EXPECT_FALSE(xml->GetString("Missing", "fallback", out, sizeof(out)));
    // "fallback" needs nine bytes with its terminator and the buffer has eight, so the last byte
    // must be the terminator.
    EXPECT_STREQ("fallba", std::string(out).substr(0, 6).c_str());
    EXPECT_EQ('\0', out[7]);

    int number = 0;
    // Reading stops at the x, so the value is 0 and the call still succeeds. The array reader
    // further down accepts the prefix and gets 16 from the same attribute.
    EXPECT_TRUE(xml->QueryInt("Hex", &number));
    EXPECT_EQ(0, number) << "decimal only";
    EXPECT_TRUE(xml->GetInt("Number", 0, &number));
    EXPECT_EQ(42, number);
    EXPECT_FALSE(xml->GetInt("Missing", 7, &number));
    EXPECT_EQ(7, number);
    float real = 0;
    EXPECT_TRUE(xml->GetFloat("Real", 0, &real));
    EXPECT_FLOAT_EQ(2.5f, real);
    int values[2] = {};
    EXPECT_EQ(1, xml->QueryIntArray("Hex", values, 2, ','));
    EXPECT_EQ(16, values[0]);

    struct Case
    {
        const char* name;
        bool ok;
        bool value;
    };
    for (const Case& c : { Case{ "yes", true, true }, Case{ "No", true, false }, Case{ "one", true, true },
                           Case{ "zero", true, false }, Case{ "two", false, true } })
    {
        // Starts as true so that "No" and "zero" prove a write, and the refused "two" proves that
        // the variable keeps its old value.
        bool value = true;
        EXPECT_EQ(c.ok, xml->QueryBool(c.name, &value)) << c.name;
        EXPECT_EQ(c.value, value) << c.name << " (left alone when refused)";
    }
}

TEST(KepXmlParser, ArraysAndEnums)
{
    std::unique_ptr<IKepXmlParser> xml = ParseElement("<E Slots=\"1,2\" Scale=\"0.5 1.5\" Hand=\"right\" Dir=\"Up\"/>");
    ASSERT_NE(nullptr, xml);
    int slots[3] = {};
    // Returns how many values were read, not how many were stored: the attribute has two, and the
    // third slot takes the fill value 9.
    EXPECT_EQ(2, xml->GetIntArrayFill("Slots", 9, slots, 3, ','));
    EXPECT_EQ(9, slots[2]);
    const float defaults[3] = { 7, 8, 9 };
    float scale[3] = {};
    // Here defaults go by position, so the missing third value becomes defaults[2], which is 9,
    // and not the first default.
    EXPECT_EQ(2, xml->GetFloatArray("Scale", defaults, scale, 3, ' '));
    EXPECT_FLOAT_EQ(1.5f, scale[1]);
    EXPECT_FLOAT_EQ(9.0f, scale[2]);
    EXPECT_EQ(0, xml->GetFloatArrayFill("Missing", 4.0f, scale, 3, ' '));
    EXPECT_FLOAT_EQ(4.0f, scale[0]);

    const char* names[] = { "Left", "Right" };
    int out = 0;
    // "right" matches "Right", so enum names compare without case, unlike attribute and element
    // names.
    EXPECT_TRUE(xml->GetEnum("Hand", 5, &out, names, 2));
    EXPECT_EQ(1, out);
    // A text that is present but unknown gives -1 and is kept for the error message. The default 5
    // is used only when the attribute is missing, which also clears the kept text.
    EXPECT_FALSE(xml->GetEnum("Dir", 5, &out, names, 2));
    EXPECT_EQ(-1, out);
    EXPECT_STREQ("Up", xml->GetLastEnumText());
    EXPECT_FALSE(xml->GetEnum("Missing", 5, &out, names, 2));
    EXPECT_EQ(5, out);
    EXPECT_STREQ("", xml->GetLastEnumText());
}

TEST(KepXmlParser, ReadersWithoutACurrentElementAnswerFalse)
{
    std::string text = "<Root A=\"1\"><!-- a comment --></Root>";
    std::unique_ptr<IKepXmlParser> xml(IKepXmlParserFactory::OpenFromMemory(&text[0]));
    ASSERT_NE(nullptr, xml);
    TiXmlNode* comment = xml->GetFirstNode()->FirstChild();
    // Two ways to have no element: no node at all, and a node that is a comment and so carries no
    // attributes. The cast gives both list entries the same type.
    for (TiXmlNode* node : { static_cast<TiXmlNode*>(nullptr), comment })
    {
        xml->SetCurrentNode(node);
        int number = 3;
        char narrow[8] = "x";
        wchar_t wide[8] = L"x";
        bool flag = true;
        const char* names[] = { "A" };
        EXPECT_FALSE(xml->HasAttribute("A"));
        EXPECT_FALSE(xml->GetInt("A", 7, &number));
        EXPECT_EQ(7, number);
        EXPECT_FALSE(xml->QueryString("A", narrow, sizeof(narrow)));
        EXPECT_FALSE(xml->GetWString("A", L"d", wide, sizeof(wide)));
        EXPECT_STREQ(L"d", wide);
        EXPECT_FALSE(xml->QueryBool("A", &flag));
        EXPECT_EQ(0, xml->QueryIntArray("A", &number, 1, ','));
        EXPECT_FALSE(xml->GetEnum("A", 2, &number, names, 1));
    }
    EXPECT_EQ(nullptr, xml->FindChild(nullptr, "Root"));
    EXPECT_EQ(xml->GetFirstNode(), xml->FindChild(xml->GetDocument(), "Root"));
    EXPECT_EQ(nullptr, xml->FindChild(xml->GetDocument(), "root")) << "element names compare with case";
}

TEST(KepXmlParser, TextsThatDoNotParseGiveNoParser)
{
    for (const char* text : { "", "<Open>", "<A></B>", "no markup at all <" })
    {
        // For the empty text, &copy[0] points at the terminator, so the parser gets a valid empty
        // string. Null is a separate case below.
        std::string copy = text;
        EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromMemory(&copy[0])) << text;
    }
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromMemory(nullptr));
}

namespace
{

void ExpectRacket(IKepXmlParser* xml)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(nullptr, xml);
    TiXmlNode* list = xml->FindChild(xml->GetDocument(), "ItemList");
    ASSERT_NE(nullptr, list);
    // If the item is not found the current node becomes null and the readers below answer false,
    // so the test fails without a crash.
    xml->SetCurrentNode(xml->FindChild(list, "Item"));
    char name[16] = {};
    EXPECT_TRUE(xml->QueryString("Name", name, sizeof(name)));
    EXPECT_STREQ("Racket", name);
    int price = 0;
    EXPECT_TRUE(xml->QueryInt("Price", &price));
    EXPECT_EQ(1200, price);
}

}

TEST(KepXmlParser, PlainFilesOpenFromTheDisk)
{
    ScopedCurrentDirectory cwd(g_fixtures + "/Source");
    // With null as the second argument the plain file is read as it stands, so no data key or
    // resource manager is set up here.
    std::unique_ptr<IKepXmlParser> xml(IKepXmlParserFactory::OpenFromFile("Res/Script/Item.xml", nullptr));
    ExpectRacket(xml.get());
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromFile("Res/Script/Missing.xml", nullptr));
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromFile("Res/Script/Effect.ini", nullptr));
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromFile(nullptr, nullptr));
}

TEST(KepXmlParser, EncryptedFilesOpenThroughTheSearchPath)
{
    ScopedCurrentDirectory cwd(g_fixtures + "/Install");
    ScopedDataKey key(kDataFixturesKey);
    // Declared after the directory and the key, so it is torn down while both are still in effect.
    ScopedResources resources;
    const char* names[] = { "Res" };
    ASSERT_TRUE(resources.Get()->SetSearchPaths(names, 1));
    std::unique_ptr<IKepXmlParser> xml(IKepXmlParserFactory::OpenFromFile("Res/Script/Item.xml", "set"));
    ExpectRacket(xml.get());
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromFile("Res/Script/Missing.xml", "set"));
    // An INI script deciphers but does not parse as XML.
    EXPECT_EQ(nullptr, IKepXmlParserFactory::OpenFromFile("Res/Script/Effect.ini", "set"));
}

TEST(KepXmlErrorReport, ShowsTheFixedFormsInABoxOnlyWhenAsked)
{
    // Records the boxes instead of showing them, so the test does not wait for a click.
    MessageBoxRecorder boxes;
    KepXmlErrorReport(false, "%s (%d) : Failed to find %s. \"%s\".\n", "Item.xml", 12, "texture", "Ball");
    EXPECT_TRUE(boxes.Boxes().empty());
    KepXmlErrorReport(true, "%s (%d) : Error unknown %s. \"%s\".\n", "Item.xml", 3, "hand", "Up");
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(L"Error", boxes.Boxes()[0].caption);
    EXPECT_EQ(L"Item.xml (3) : Error unknown hand. \"Up\".\n", boxes.Boxes()[0].text);
    // The low four bits hold the button set; masking them leaves any icon flag out of the
    // comparison.
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Boxes()[0].type & 0xF);

    // Cut to the report's 1024 bytes, never overrun.
    KepXmlErrorReport(true, "%s", std::string(3000, 'z').c_str());
    ASSERT_EQ(2u, boxes.Boxes().size());
    // 1023 characters and the terminator fill the 1024 bytes.
    EXPECT_EQ(1023u, boxes.Boxes()[1].text.size());
}
