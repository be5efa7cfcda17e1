/*
 * Reads and writes ini text through KepIniParser and checks the dialect it follows. A text or file
 * is split into lines, CleanLine strips each of them, and a section has to be selected before its
 * keys can be looked up, so the tests select first and query after. Names are compared without
 * case, and over-long parts are split, cut or dropped by fixed limits. The writing tests close the
 * circle: what the writer puts out must come back unchanged through the reader. A parser opened
 * from a stream must not outlive that stream.
 */
#include "engine/foundation/parsers/KepIniParser.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ScopedResources.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

const std::string g_fixtures = DataFixturesPath();

// The text is copied straight into the stream's own memory block, not written through the stream,
// so reading starts at its first byte. If no stream can be made the result is null, and the parser
// opened on it is null too.
std::unique_ptr<IKepStream> TextStream(const std::string& text)
{
    unsigned char* data = nullptr;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenWithNewMemory(static_cast<unsigned>(text.size()), &data));
    if (stream && !text.empty())
        std::memcpy(data, text.data(), text.size());
    return stream;
}

// A parser over a text; the stream is declared first so that it outlives the parser.
struct ParsedText
{
    // Order matters at construction as well: the parser's initialiser uses stream.get(), and
    // members are initialised in the order they are declared.
    std::unique_ptr<IKepStream> stream;
    std::unique_ptr<IKepIniParser> parser;

    ParsedText(const std::string& text, int allowDuplicates)
        : stream(TextStream(text)), parser(IKepIniParserFactory::OpenFromStream(stream.get(), allowDuplicates))
    {
    }
    // Hands on a null pointer when the text was refused, so check parser before using the arrow.
    IKepIniParser* operator->() const { return parser.get(); }
};

// Looks in the selected section. The marker keeps a missing key apart from a key whose value is
// empty.
std::string Value(IKepIniParser* parser, const char* key)
{
    const char* value = parser->FindValue(key);
    return value ? value : "(missing)";
}

}

TEST(KepIniParser, DuplicateSectionsAreWalkedByIndexOrRefused)
{
    const std::string text = "[A]\r\nx = 1\r\n[A]\r\nx = 2\r\n";
    ParsedText allowed(text, 1);
    ASSERT_NE(nullptr, allowed.parser);
    EXPECT_EQ(2, allowed->GetSectionCount());
    // Selecting by name takes the first of the two sections, in any case of letters; the second
    // can only be reached by its index.
    ASSERT_TRUE(allowed->SelectSection("a"));
    EXPECT_EQ("1", Value(allowed.parser.get(), "x"));
    ASSERT_TRUE(allowed->SelectSectionByIndex(1));
    EXPECT_EQ("2", Value(allowed.parser.get(), "X"));
    EXPECT_FALSE(allowed->SelectSectionByIndex(2));
    EXPECT_FALSE(allowed->SelectSectionByIndex(-1));

    // From a stream, one duplicate refuses the whole text.
    ParsedText refused(text, 0);
    EXPECT_EQ(nullptr, refused.parser);

    // The file form keeps what came before the refused duplicate, and nothing after it.
    TempDirectory temp;
    temp.WriteFile("Dup.ini", "[B]\r\ny = 0\r\n" + text + "[C]\r\nz = 3\r\n");
    std::unique_ptr<IKepIniParser> fromFile(IKepIniParserFactory::OpenFromFile(temp.Join("Dup.ini").c_str(), 0));
    ASSERT_NE(nullptr, fromFile);
    // The file holds B, A, A and C. Reading stops at the second A, so B and the first A remain: x
    // is still 1 and C is unknown.
    EXPECT_EQ(2, fromFile->GetSectionCount());
    ASSERT_TRUE(fromFile->SelectSection("A"));
    EXPECT_EQ(1, fromFile->GetKeyCount());
    EXPECT_EQ("1", Value(fromFile.get(), "x"));
    ASSERT_TRUE(fromFile->SelectSection("B"));
    EXPECT_EQ("0", Value(fromFile.get(), "y"));
    EXPECT_FALSE(fromFile->SelectSection("C"));
    KepIniParser parser;
    // OpenFile reports success although it stopped early; the section count is what shows it.
    EXPECT_TRUE(parser.OpenFile(temp.Join("Dup.ini").c_str(), 0));
    EXPECT_EQ(2, parser.GetSectionCount());
    fromFile.reset(IKepIniParserFactory::OpenFromFile(temp.Join("Dup.ini").c_str(), 1));
    ASSERT_NE(nullptr, fromFile);
    EXPECT_EQ(4, fromFile->GetSectionCount());
    EXPECT_EQ(nullptr, IKepIniParserFactory::OpenFromFile(temp.Join("Missing.ini").c_str(), 1));
    EXPECT_EQ(nullptr, IKepIniParserFactory::OpenFromStream(nullptr, 1));
}

TEST(KepIniParser, LinesAreCleanedOfBlanksQuotesAndComments)
{
    struct Case
    {
        const char* line;
        const char* cleaned;
    };
    // Blanks go wherever they stand outside quotes and brackets, and an outside semicolon ends the
    // line. Escapes work inside quotes only: there \n becomes a line feed, while the path
    // C:\Games\Korvel, unquoted, keeps its backslashes.
    const Case cases[] = {
        { "  Key  =  \"two words\"  ; comment", "Key=two words" },
        { "Key = \"a ; b\"", "Key=a ; b" },
        { "Key = a ; b", "Key=a" },
        { "[ Spaced Name ]", "[ Spaced Name ]" },
        { "Key = \"say \\\"hi\\\" \\\\ there\"", "Key=say \"hi\" \\ there" },
        { "Key = \"line\\nfeed\"", "Key=line\nfeed" },
        { "Path = C:\\Games\\Korvel", "Path=C:\\Games\\Korvel" },
        { "\tTabbed\t=\t1\r", "Tabbed=1" },
    };
    for (const Case& c : cases)
    {
        char out[KepIniParser::LineSize];
        KepIniParser::CleanLine(c.line, out);
        EXPECT_STREQ(c.cleaned, out) << c.line;
    }
}

TEST(KepIniParser, BracketsSwitchTheirModeInsideQuotesTooAndQuotesInsideThemAreText)
{
    struct Case
    {
        const char* line;
        const char* cleaned;
        const char* why;
    };
    // Quotes and brackets are two separate modes, and blanks are dropped and a semicolon cuts only
    // while both are off. In bracket mode a quote is plain text, so after an unmatched [ the
    // closing quote can no longer end the value. That is why the writer has to escape [ in the
    // values it quotes.
    const Case cases[] = {
        { "Key = \"a [b] c\" ; x", "Key=a [b] c", "a balanced pair leaves the quotes to end the value" },
        { "Key = \"an [ open\" ; comment", "Key=an [ open\" ; comment",
          "an unmatched [ keeps the closing quote and the comment as text" },
        { "Key = \"a ] b\" ; x", "Key=a ] b", "an unmatched ] switches nothing off" },
        { "[Quote\"In]", "[Quote\"In]", "a quote inside brackets is copied" },
        { "[A \"b c\" d]", "[A \"b c\" d]", "quotes inside brackets neither toggle nor drop the blanks" },
        { "Key = [a ; b", "Key=[a ; b", "an open bracket keeps blanks and the semicolon" },
        { "Key = a] ; b", "Key=a]", "a closing bracket alone is text" },
        { "Key = [a] \"b c\"", "Key=[a]b c", "after the brackets close, quotes toggle again" },
        { "Key = \"\\[x\" ; c", "Key=[x", "an escaped bracket inside quotes switches nothing" },
        { "Key = \"[\\\"x\" ; y", "Key=[\"x\" ; y", "inside quotes and brackets a backslash still escapes" },
        { "Key = \\[x] ; c", "Key=\\[x]", "outside quotes a backslash is text and escapes nothing" },
    };
    for (const Case& c : cases)
    {
        char out[KepIniParser::LineSize];
        KepIniParser::CleanLine(c.line, out);
        EXPECT_STREQ(c.cleaned, out) << c.line << ": " << c.why;
    }
}

TEST(KepIniParser, TypedValuesFollowTheDialect)
{
    ParsedText ini("[S]\r\n"
                   "yes = yes\r\ntrue = true\r\ntwo = 2\r\nnope = Nope\r\nfalse = false\r\nzero = 0\r\nabc = abc\r\n"
                   "hex = 0x10\r\noctal = 010\r\nnegative = -1\r\nbig = 4294967295\r\nreal = 2.5\r\n",
                   0);
    ASSERT_NE(nullptr, ini.parser);
    ASSERT_TRUE(ini->SelectSection("s"));
    struct BoolCase
    {
        const char* key;
        bool expected;
    };
    for (const BoolCase& c :
         { BoolCase{ "yes", true }, BoolCase{ "true", true }, BoolCase{ "two", true }, BoolCase{ "nope", false },
           BoolCase{ "false", false }, BoolCase{ "zero", false }, BoolCase{ "abc", false } })
    {
        // Starts as the opposite of what is expected, so a query that stores nothing is caught.
        // The query succeeds for "abc" too: the key exists, and text that means nothing as a bool
        // counts as false.
        bool value = !c.expected;
        EXPECT_TRUE(ini->QueryBool(c.key, &value)) << c.key;
        EXPECT_EQ(c.expected, value) << c.key;
    }
    struct IntCase
    {
        const char* key;
        int expected;
    };
    // Numbers follow the C prefixes, so 0x10 is 16 and 010 is 8, not 10. The words yes and nope
    // are accepted as 1 and 0.
    for (const IntCase& c : { IntCase{ "hex", 16 }, IntCase{ "octal", 8 }, IntCase{ "yes", 1 }, IntCase{ "nope", 0 },
                              IntCase{ "negative", -1 } })
    {
        int value = 99;
        EXPECT_TRUE(ini->QueryInt(c.key, &value)) << c.key;
        EXPECT_EQ(c.expected, value) << c.key;
    }
    unsigned big = 0;
    EXPECT_TRUE(ini->QueryUInt("big", &big));
    EXPECT_EQ(4294967295u, big);
    // -1 wraps to 4294967295 when read as unsigned; WriteUInt depends on this, since it writes
    // large values as negative ones.
    EXPECT_TRUE(ini->QueryUInt("negative", &big));
    EXPECT_EQ(4294967295u, big);
    double real = 0;
    EXPECT_TRUE(ini->GetDouble("real", 1.0, &real));
    EXPECT_DOUBLE_EQ(2.5, real);
    float realFloat = 0;
    EXPECT_TRUE(ini->GetFloat("REAL", 1.0f, &realFloat));
    EXPECT_FLOAT_EQ(2.5f, realFloat);

    // Missing keys: Get stores the default, Query leaves the output alone.
    int number = 5;
    EXPECT_FALSE(ini->QueryInt("missing", &number));
    EXPECT_EQ(5, number);
    EXPECT_FALSE(ini->GetInt("missing", 7, &number));
    EXPECT_EQ(7, number);
    bool flag = false;
    EXPECT_FALSE(ini->GetBool("missing", true, &flag));
    EXPECT_TRUE(flag);
}

TEST(KepIniParser, ArraysSplitAtTheSeparator)
{
    ParsedText ini("[S]\r\nrgb = 255, 128\r\ngap = 1,,2\r\nlead = ,5\r\nfloats = 0.5|1.5\r\nhex = 0x10\r\n", 0);
    ASSERT_NE(nullptr, ini.parser);
    ASSERT_TRUE(ini->SelectSection("S"));
    struct Case
    {
        const char* key;
        int count;
        int stored;
        int expected[3];
    };
    // The result is the number of elements read from the text; the places after them get the fill
    // value 7. In "1,,2" the empty piece is skipped and gives 1 and 2, but a separator at the very
    // start gives a 0 first, so ",5" is 0 and 5. A count of 1 stops after 255, and the zeros in
    // that row are not compared.
    const Case cases[] = {
        { "rgb", 3, 2, { 255, 128, 7 } }, { "gap", 3, 2, { 1, 2, 7 } },   { "lead", 3, 2, { 0, 5, 7 } },
        { "hex", 3, 1, { 16, 7, 7 } },    { "rgb", 1, 1, { 255, 0, 0 } }, { "missing", 3, 0, { 7, 7, 7 } },
    };
    for (const Case& c : cases)
    {
        int out[3] = {};
        EXPECT_EQ(c.stored, ini->GetIntArrayFill(c.key, 7, out, c.count, ',')) << c.key;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(c.expected[i], out[i]) << c.key << " " << i;
    }
    const int defaults[3] = { 9, 8, 7 };
    int ints[3] = {};
    // Defaults are taken by position: the text fills places 0 and 1, so place 2 gets defaults[2],
    // which is 7.
    EXPECT_EQ(2, ini->GetIntArray("rgb", defaults, ints, 3, ','));
    EXPECT_EQ(7, ints[2]);
    const float floatDefaults[3] = { 9.0f, 8.0f, 7.0f };
    float floats[3] = {};
    EXPECT_EQ(2, ini->GetFloatArray("floats", floatDefaults, floats, 3, '|'));
    EXPECT_FLOAT_EQ(0.5f, floats[0]);
    EXPECT_FLOAT_EQ(1.5f, floats[1]);
    EXPECT_FLOAT_EQ(7.0f, floats[2]);
    EXPECT_EQ(0, ini->QueryFloatArray("missing", floats, 3, '|'));
}

TEST(KepIniParser, EnumsMatchWithoutCase)
{
    ParsedText ini("[S]\r\nhand = right\r\nodd = Up\r\n", 0);
    ASSERT_TRUE(ini->SelectSection("S"));
    const char* names[] = { "Left", "Right" };
    int out = 9;
    // The arguments are the names, the default, the output and the number of names. A match stores
    // its index, here 1.
    EXPECT_TRUE(ini->GetEnum("hand", names, 5, &out, 2));
    EXPECT_EQ(1, out);
    // Both failures return false, and the output tells them apart: a value that is not among the
    // names gives -1, a missing key gives the default 5.
    EXPECT_FALSE(ini->GetEnum("odd", names, 5, &out, 2));
    EXPECT_EQ(-1, out);
    EXPECT_FALSE(ini->GetEnum("missing", names, 5, &out, 2));
    EXPECT_EQ(5, out);
}

TEST(KepIniParser, StringsNeverOverrunTheCallersBuffer)
{
    // The lengths sit on either side of two limits: 63 characters for a key and 255 for a value. A
    // pair beyond either limit is dropped whole and not cut, so the lookup finds nothing, and the
    // trace says "over-long".
    const std::string value255(255, 'v');
    const std::string value256(256, 'w');
    const std::string key63(63, 'k');
    const std::string key64(64, 'K');
    ParsedText ini("[S]\r\n" + key63 + " = 1\r\n" + key64 + " = 2\r\nlong = " + value255 + "\r\ntoolong = " + value256 +
                       "\r\nshort = abc\r\n",
                   0);
    ASSERT_TRUE(ini->SelectSection("S"));
    EXPECT_EQ("1", Value(ini.parser.get(), key63.c_str()));
    EXPECT_EQ("(missing)", Value(ini.parser.get(), key64.c_str()));
    EXPECT_EQ("(missing)", Value(ini.parser.get(), "toolong"));
    EXPECT_NE(std::string::npos, std::string(KepGetTraceMsgA()).find("over-long"));

    char out[300];
    // 255 characters need 256 bytes with the terminator, so a buffer of 255 is refused.
    EXPECT_FALSE(ini->QueryString("long", out, 255));
    EXPECT_TRUE(ini->QueryString("long", out, 256));
    EXPECT_EQ(value255, out);

    struct Case
    {
        int outSize;
        bool found;
        const char* stored;
    };
    // A guard byte after the buffer shows that nothing is written past outSize.
    for (const Case& c : { Case{ 4, true, "abc" }, Case{ 3, false, "de" }, Case{ 1, false, "" }, Case{ 0, false, "#" },
                           Case{ -1, false, "#" } })
    {
        char buffer[8];
        std::memset(buffer, '#', sizeof(buffer));
        // With 3 bytes "abc" does not fit, so the call fails and stores the default instead, cut
        // to "de" and a terminator. One byte holds only the terminator. At zero or below nothing
        // is written and the # stays.
        EXPECT_EQ(c.found, ini->GetString("short", "def", buffer, c.outSize)) << c.outSize;
        EXPECT_EQ(std::string(c.stored), std::string(buffer, std::strlen(c.stored))) << c.outSize;
        // A negative size counts as 0, which makes the first byte the guard.
        int size = c.outSize > 0 ? c.outSize : 0;
        EXPECT_EQ('#', buffer[size]) << c.outSize;
        EXPECT_FALSE(ini->QueryString("short", buffer, -1));
    }
}

TEST(KepIniParser, LongSectionNamesAreCutAndStillDelimitTheirKeys)
{
    // A long key is dropped, but a long section name is cut, from 70 to 63 characters. Dropping
    // the header instead would put b into the section First.
    const std::string longName(70, 'n');
    ParsedText ini("[First]\r\na = 1\r\n[" + longName + "]\r\nb = 2\r\n", 0);
    ASSERT_NE(nullptr, ini.parser);
    ASSERT_EQ(2, ini->GetSectionCount());
    EXPECT_EQ(std::string(63, 'n'), ini->GetSection(1)->m_name);
    ASSERT_TRUE(ini->SelectSection("First"));
    EXPECT_EQ("(missing)", Value(ini.parser.get(), "b"));
    ASSERT_TRUE(ini->SelectSectionByIndex(1));
    EXPECT_EQ("2", Value(ini.parser.get(), "b"));
}

TEST(KepIniParser, AnOverLongLineIsSplitIntoPiecesThatAreReadAsLines)
{
    // Pieces of at most 1023 characters; the character at a split starts the next piece.
    const std::string filler(1023 - std::strlen("note = x ;"), 'c');
    // 7 + 1016 characters make 1023. That value is far over the limit of 255; what counts is that
    // b, on the line after it, is still found.
    const std::string exact(1023 - std::strlen("full = "), 'v');
    ParsedText ini("[One]\r\nnote = x ;" + filler + "[Piece]\r\na = 1\r\nfull = " + exact + "\r\nb = 2\r\nlast = y ;" +
                       filler + "c = 3",
                   0);
    ASSERT_NE(nullptr, ini.parser);
    ASSERT_EQ(2, ini->GetSectionCount());
    EXPECT_EQ(1, ini->GetSectionIndex("Piece")) << "the tail of the first long line is a header";
    ASSERT_TRUE(ini->SelectSection("One"));
    // Only note: the header found in the tail of the long line already ends this section.
    EXPECT_EQ(1, ini->GetKeyCount());
    EXPECT_EQ("x", Value(ini.parser.get(), "note"));
    ASSERT_TRUE(ini->SelectSection("Piece"));
    EXPECT_EQ("1", Value(ini.parser.get(), "a"));
    // A line of exactly 1023 characters leaves only its line end, an empty line, behind.
    EXPECT_EQ("2", Value(ini.parser.get(), "b"));
    EXPECT_EQ("y", Value(ini.parser.get(), "last"));
    EXPECT_EQ("3", Value(ini.parser.get(), "c")) << "the tail of the last long line is a key";
}

TEST(KepIniParser, SelectionReadsOnlyItsOwnSection)
{
    // The line before the first header belongs to no section. "not a pair" has no equals sign and
    // "=novalue" has no key, so neither counts and One has a single key.
    ParsedText ini("orphan = 1\r\n\r\n[One]\r\na = 1\r\n\r\nnot a pair\r\n=novalue\r\n[Two]\r\nb = 2", 0);
    ASSERT_NE(nullptr, ini.parser);
    EXPECT_EQ(2, ini->GetSectionCount());
    EXPECT_EQ(1, ini->GetSectionIndex("two"));
    EXPECT_EQ(-1, ini->GetSectionIndex("three"));
    EXPECT_EQ(nullptr, ini->GetSection(2));
    ASSERT_TRUE(ini->SelectSection("One"));
    EXPECT_STREQ("One", ini->GetCurrentSectionName());
    EXPECT_EQ(1, ini->GetKeyCount());
    EXPECT_EQ(nullptr, ini->GetKey(1));
    EXPECT_EQ("(missing)", Value(ini.parser.get(), "orphan"));
    // The last line has no line end.
    ASSERT_TRUE(ini->SelectSection("Two"));
    EXPECT_EQ("2", Value(ini.parser.get(), "b"));
    // A failed selection also clears the previous one, so the current name is empty and Two is no
    // longer selected.
    EXPECT_FALSE(ini->SelectSection("Three"));
    EXPECT_STREQ("", ini->GetCurrentSectionName());
}

TEST(KepIniParser, WrittenValuesReadBackTheSame)
{
    TempDirectory temp;
    const std::string path = temp.Join("Written.ini");
    // Each text holds something the reader would otherwise strip or take as syntax: quotes,
    // backslashes, line feeds, semicolons, outer blanks or brackets. The empty text must come back
    // as a key with an empty value, not as a missing key.
    const char* const texts[] = {
        "say \"hi\"", "back\\slash",   "two\nlines", "a ; b",        "  padded  ", "",     "[bracket",       "bracket]",
        "[Fake]",     "a [b] \"c\" d", "\"[\"",      "back\\[slash", "\\",         "[\n]", "] [ \\ \" \n ;",
    };
    const int textCount = static_cast<int>(sizeof(texts) / sizeof(texts[0]));
    {
        // The inner scope destroys the writer before the file is read back; no other call here
        // closes the file.
        KepIniParser writer;
        ASSERT_TRUE(writer.CreateForWriting(path.c_str()));
        EXPECT_TRUE(writer.WriteSection("Written"));
        for (int i = 0; i < textCount; ++i)
            EXPECT_TRUE(writer.WriteString(("text" + std::to_string(i)).c_str(), texts[i])) << i;
        EXPECT_TRUE(writer.WriteInt("negative", -3));
        EXPECT_TRUE(writer.WriteBool("flag", true));
        EXPECT_TRUE(writer.WriteFloat("float", 0.25f));
        EXPECT_TRUE(writer.WriteDouble("double", -1.5));
        // What does not fit is refused, not cut.
        EXPECT_FALSE(writer.WriteString("huge", std::string(255, 'x').append("\"").c_str()));
        EXPECT_FALSE(writer.WriteFormatted("huger", "%s", std::string(600, 'y').c_str()));
        // A key of 64 characters is one over the limit, and the next line does the same for a
        // value of 256. The reader would drop such pairs, so they are refused on writing.
        EXPECT_FALSE(writer.WriteFormatted(std::string(64, 'k').c_str(), "%d", 1));
        EXPECT_FALSE(writer.WriteFormatted("wide", "%s", std::string(256, 'w').c_str()));
        // Without a key the text is written as a whole line, and the limit of 255 for values does
        // not apply. The reader takes this line as a comment, as it starts with a semicolon.
        EXPECT_TRUE(writer.WriteFormatted(nullptr, "%s", std::string(300, ';').c_str())) << "a line of its own";
    }
    const std::string file = TempDirectory::ReadFile(path);
    // Position 0 means that the file begins with exactly this text: a blank line follows the
    // header and the entry, and the inner quotes are escaped.
    EXPECT_EQ(0u, file.find("[Written]\r\n\r\ntext0 = \"say \\\"hi\\\"\"\r\n\r\n"));
    EXPECT_NE(std::string::npos, file.find("text6 = \"\\[bracket\"\r\n"));
    // A refused entry leaves nothing behind, not even its key; the search would find "huger" as
    // well.
    EXPECT_EQ(std::string::npos, file.find("huge"));

    std::unique_ptr<IKepIniParser> reader(IKepIniParserFactory::OpenFromFile(path.c_str(), 0));
    ASSERT_NE(nullptr, reader);
    ASSERT_TRUE(reader->SelectSection("Written"));
    for (int i = 0; i < textCount; ++i)
        EXPECT_EQ(texts[i], Value(reader.get(), ("text" + std::to_string(i)).c_str())) << i;
    int negative = 0;
    EXPECT_TRUE(reader->GetInt("negative", 0, &negative));
    EXPECT_EQ(-3, negative);
    bool flag = false;
    EXPECT_TRUE(reader->GetBool("flag", false, &flag));
    EXPECT_TRUE(flag);
    float value = 0;
    EXPECT_TRUE(reader->GetFloat("float", 0, &value));
    EXPECT_FLOAT_EQ(0.25f, value);
    double number = 0;
    EXPECT_TRUE(reader->GetDouble("double", 0, &number));
    EXPECT_DOUBLE_EQ(-1.5, number);
}

TEST(KepIniParser, UnsignedValuesAreWrittenSignedAndReadBackTheSame)
{
    struct Case
    {
        unsigned value;
        const char* written;
    };
    // From 2147483648 upwards the written number is the value minus 4294967296: 4000000000 becomes
    // -294967296, and the largest value becomes -1. Reading as unsigned wraps it back.
    const Case cases[] = {
        { 0u, "0" },
        { 2147483647u, "2147483647" },
        { 2147483648u, "-2147483648" },
        { 4000000000u, "-294967296" },
        { 4294967295u, "-1" },
    };
    TempDirectory temp;
    const std::string path = temp.Join("Unsigned.ini");
    {
        KepIniParser writer;
        ASSERT_TRUE(writer.CreateForWriting(path.c_str()));
        EXPECT_TRUE(writer.WriteSection("U"));
        for (const Case& c : cases)
            EXPECT_TRUE(writer.WriteUInt(("v" + std::to_string(c.value)).c_str(), c.value)) << c.value;
    }
    const std::string file = TempDirectory::ReadFile(path);
    std::unique_ptr<IKepIniParser> reader(IKepIniParserFactory::OpenFromFile(path.c_str(), 0));
    ASSERT_NE(nullptr, reader);
    ASSERT_TRUE(reader->SelectSection("U"));
    for (const Case& c : cases)
    {
        const std::string key = "v" + std::to_string(c.value);
        // The line end belongs to the search, so a longer number that only begins with the same
        // digits does not match.
        EXPECT_NE(std::string::npos, file.find(key + " = " + c.written + "\r\n")) << c.value;
        unsigned read = 7;
        EXPECT_TRUE(reader->GetUInt(key.c_str(), 0, &read)) << c.value;
        EXPECT_EQ(c.value, read);
    }
}

TEST(KepIniParser, WritingWithoutAFileFails)
{
    KepIniParser parser;
    EXPECT_FALSE(parser.WriteInt("x", 1));
    TempDirectory temp;
    // The folder does not exist and is not created. A failed create leaves the parser without a
    // file, so the write after it fails as well.
    EXPECT_FALSE(parser.CreateForWriting(temp.Join("no/such/folder.ini").c_str()));
    EXPECT_FALSE(parser.WriteInt("x", 1));
}

TEST(KepIniParser, EncryptedScriptFromAPackIsReadSectionBySection)
{
    ScopedCurrentDirectory cwd(g_fixtures + "/Install");
    // Keeps the data key for the whole test, since the script is opened with a null key.
    ScopedDataKey key(kDataFixturesKey);
    ScopedResources resources;
    const char* names[] = { "Res" };
    ASSERT_TRUE(resources.Get()->SetSearchPaths(names, 1));
    {
        // Declared in the inner scope, so the parser goes first, then the stream, and the
        // resources last.
        std::unique_ptr<IKepStream> stream(
            KepStreamFactory::OpenFromEncryptedFileExt("Res/Script/Effect.ini", "set", nullptr));
        ASSERT_NE(nullptr, stream);
        std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream.get(), 1));
        ASSERT_NE(nullptr, ini);
        ASSERT_EQ(2, ini->GetSectionCount());
        // Both sections have a key Count with different values, so a lookup that strayed into the
        // other section would show.
        const int counts[] = { 12, 30 };
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(ini->SelectSectionByIndex(i));
            int count = 0;
            EXPECT_TRUE(ini->GetInt("Count", 0, &count));
            EXPECT_EQ(counts[i], count);
        }
        int colour[3] = {};
        ASSERT_TRUE(ini->SelectSection("Spark"));
        // The text has two numbers for three places; the third gets the fill value 0.
        EXPECT_EQ(2, ini->GetIntArrayFill("Colour", 0, colour, 3, ','));
        EXPECT_EQ(128, colour[1]);
    }
}
