/*
 * The engine's basic file formats are read here from sound or altered bytes: packs, encrypted
 * files, ini, XML and text tables. Make functions build the valid samples, and the matching Read
 * functions load an input from a memory stream or from a file they write first, turn the result
 * into a summary and record a broken rule as a fault. Limits are derived from the input's size, so
 * that a small input cannot yield an unbounded amount of data. FoundationMutationReaders lists the
 * pairs with the summary each sample must give.
 */
#include "tests/mutation/MutationReaders.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/foundation/KepZipDirectory.h"
#include "engine/foundation/parsers/KepIniParser.h"
#include "engine/foundation/parsers/KepTextTable.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/ZipWriter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Deflate expands at most about 1032 times.
const size_t kInflateRatio = 1032;

// The stream provides its own buffer of the requested size and the bytes are copied into it, so
// the string need not outlive the stream. An empty input skips the copy, as there may be no buffer
// then.
std::unique_ptr<IKepStream> MemoryStream(const std::string& bytes)
{
    unsigned char* data = nullptr;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenWithNewMemory(static_cast<unsigned>(bytes.size()), &data));
    if (stream && !bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return stream;
}

// Reads a stream to its end in pieces; the fault names a stream that hands out more than its size.
std::string ReadStream(IKepStream* stream, size_t limit, std::string* fault)
{
    const unsigned size = stream->GetSize();
    std::string bytes;
    char piece[4096];
    while (bytes.size() < size)
    {
        // A request never goes past the announced size: a stream of 5000 bytes is read as 4096 and
        // then 904. A failed read is therefore not just the normal end of the stream.
        const unsigned want = static_cast<unsigned>(std::min<size_t>(sizeof(piece), size - bytes.size()));
        if (!stream->Read(want, piece))
            return bytes + "(read failed)";
        bytes.append(piece, want);
        // The limit is checked after each piece, so a stream announcing an enormous size is given
        // up at most one piece beyond the limit.
        if (bytes.size() > limit)
        {
            *fault = CheckAtMost("bytes read from one stream", bytes.size(), limit);
            return bytes;
        }
    }
    return bytes;
}

// The stream from its start again, a few bytes at a time as the readers of records take it.
std::string ReadStreamInFields(IKepStream* stream, size_t limit, std::string* fault)
{
    const unsigned size = stream->GetSize();
    std::string bytes;
    // Seven does not divide a power of two, so some reads run across the border of a block: the
    // field starting at byte 4095 covers both sides of 4096.
    char field[7];
    while (bytes.size() < size)
    {
        const unsigned want = static_cast<unsigned>(std::min<size_t>(sizeof(field), size - bytes.size()));
        if (!stream->Read(want, field))
            return bytes + "(read failed)";
        bytes.append(field, want);
        if (bytes.size() > limit)
        {
            *fault = CheckAtMost("bytes read from one stream", bytes.size(), limit);
            return bytes;
        }
    }
    return bytes;
}

// The entries cover both ways of storing, both kinds of slash, an empty file and a folder. The
// backslash name is expected back with a forward slash, and the folder does not appear in the
// expected summary.
std::string MakePack()
{
    ZipWriter zip;
    zip.AddStored("Menu\\Top.xml", "<top/>");
    zip.AddDeflated("Menu/Big.txt", std::string(3000, 'b') + "end");
    zip.AddStored("Menu/Empty.txt", "");
    zip.AddDeflated("Sound/List.txt", "ZOP_STUDIO\nVERSION 1\n");
    zip.AddFolder("Menu/Sub/");
    return zip.Build();
}

// The pack registered through the search path, and every entry its directory lists read whole,
// then again from its start a few bytes at a time, which must read the same or fail the same.
MutationOutcome ReadPack(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Data/Ui.res", input);
    // The string pool is created before the manager and destroyed after it. The pack is already on
    // disk when SetSearchPaths names its folder.
    KepStringPool::Create();
    KepResourceManager::Create();
    KepResourceManager* manager = KepResourceManager::GetInstance();
    const char* names[] = { "Data" };
    manager->SetSearchPaths(names, 1);
    KepZipDirectory directory;
    outcome.opened = directory.Open("Data/Ui.res");
    // Even a fully compressed pack cannot expand beyond this: 1000 bytes allow 1032064. The 64
    // leaves some room for very small inputs.
    const size_t limit = input.size() * kInflateRatio + 64;
    for (int index = 0; outcome.opened && index < directory.GetEntryCount() && outcome.fault.empty(); ++index)
    {
        const KepZipDirEntry& entry = directory.GetEntry(index);
        // An entry may have no directory, and a null pointer must not go into the string.
        const std::string path = std::string(entry.directory ? entry.directory : "") + "/" + entry.name;
        std::unique_ptr<IKepStream> stream(manager->OpenFile(path.c_str()));
        // The placeholder counts like content, so an entry that cannot be opened shows as "=9".
        const std::string bytes = stream ? ReadStream(stream.get(), limit, &outcome.fault) : "(missing)";
        // The marker that ReadStream appends tells a failed read, which gets a "!" in the summary.
        // Its 13 characters are included in the size printed there.
        const bool failed = bytes.find("(read failed)") != std::string::npos;
        outcome.summary += path + "=" + std::to_string(bytes.size()) + (failed ? "!" : "") + ";";
        if (stream && outcome.fault.empty() && stream->Seek(0))
        {
            const std::string fields = ReadStreamInFields(stream.get(), limit, &outcome.fault);
            const bool fieldsFailed = fields.find("(read failed)") != std::string::npos;
            // When both passes fail, their bytes are not compared, because pieces of different
            // sizes may stop at different places. One pass failing alone, or two complete passes
            // that differ, is a fault.
            if (outcome.fault.empty() && (fieldsFailed != failed || (!failed && fields != bytes)))
                outcome.fault = path + " reads otherwise a few bytes at a time";
        }
    }
    // The directory object outlives both Destroy calls below, so its entries are released here
    // while the string pool still exists.
    directory.ClearEntries();
    KepResourceManager::Destroy();
    KepStringPool::Destroy();
    return outcome;
}

std::string MakeEncrypted()
{
    return EncryptSetFile("Twenty-one bytes here\r\nand a second line of the set file", kMutationDataKey);
}

// Here the encrypted bytes themselves are altered, unlike in ReadXmlTable, which encrypts its
// input afterwards.
MutationOutcome ReadEncrypted(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Plain.set", input);
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFile("Plain.set", nullptr));
    outcome.opened = stream != nullptr;
    if (!stream)
        return outcome;
    // The plain text must be at least one byte shorter than the encrypted file. An empty input is
    // handled apart, as 0 - 1 would wrap round to a huge limit.
    const size_t plainLimit = input.empty() ? 0 : input.size() - 1;
    const std::string bytes = ReadStream(stream.get(), plainLimit, &outcome.fault);
    outcome.summary = bytes;
    return outcome;
}

// A section header is a whole piece of a line: the line reader cuts a line of more than
// LineSize - 1 characters (carriage returns not counted) into pieces of that many, and each piece
// is a line. A section starts where a piece ends, or at the end of the input.
std::string CheckHeaderLine(const std::string& input, unsigned position)
{
    // This check also makes the loop below end: the cursor stops at the input's end and would
    // never reach a position beyond it.
    if (position > input.size())
        return "a section begins past the end of the input";
    size_t cursor = 0;
    while (cursor < position)
    {
        int characters = 0;
        // For "[A]\nx=1\n" the pieces end at 4 and 8. Position 4 is accepted, while for position 6
        // the cursor jumps from 4 to 8 and the position counts as inside a line.
        while (characters < KepIniParser::LineSize - 1 && cursor < input.size())
        {
            const char unit = input[cursor++];
            if (unit == '\n')
                break;
            characters += unit != '\r' ? 1 : 0;
        }
        if (cursor == position)
            return std::string();
    }
    // Position 0 never enters the loop, so it is accepted only for an empty input.
    return position == input.size() ? std::string() : "a section header was read from inside a line";
}

// The sample holds escaped quotes, spaces around list items, a trailing comment, a section without
// keys and a last line without a line break. The expected summary shows the quotes unescaped and
// the spaces and comment gone.
std::string MakeIni()
{
    return "; comment\r\n[Default]\r\nName = \"Korvel \\\"quoted\\\"\"\r\nCount=3\r\nList = 1,2 , 3\r\n\r\n"
           "[Sound]\r\nVolume = 75 ; trailing comment\r\nEnabled=T\r\n[Empty]\r\n[Last]\r\nKey=Value";
}

MutationOutcome ReadIni(const std::string& input)
{
    MutationOutcome outcome;
    // The parser is opened on this stream, which is declared first so that it is destroyed after
    // it.
    std::unique_ptr<IKepStream> stream = MemoryStream(input);
    std::unique_ptr<IKepIniParser> parser(IKepIniParserFactory::OpenFromStream(stream.get(), 0));
    outcome.opened = parser != nullptr;
    if (!parser)
        return outcome;
    const int sections = parser->GetSectionCount();
    // A header such as "[A]" takes three bytes, which bounds the number of sections an input can
    // hold.
    outcome.fault = CheckAtMost("sections", static_cast<size_t>(sections), input.size() / 3);
    for (int section = 0; section < sections && outcome.fault.empty(); ++section)
        outcome.fault = CheckHeaderLine(input, parser->GetSection(section)->m_position);
    for (int section = 0; section < sections; ++section)
    {
        // The key count, the keys and the two queries below refer to the selected section, so the
        // selection comes first.
        parser->SelectSectionByIndex(section);
        outcome.summary += std::string("[") + parser->GetCurrentSectionName() + "]";
        for (int key = 0; key < parser->GetKeyCount(); ++key)
        {
            const KepIniKey* pair = parser->GetKey(key);
            // A text whose length reaches the size of its array has no terminator inside it.
            if (std::strlen(pair->m_key) >= sizeof(pair->m_key) || std::strlen(pair->m_value) >= sizeof(pair->m_value))
                outcome.fault = "a key or value fills its whole buffer";
            outcome.summary += std::string(pair->m_key) + "=" + pair->m_value + ";";
        }
        // Both queries run in every section, also where List or Volume is missing. Their results
        // are dropped; they are there to run the number conversions on altered text. The four
        // slots are more than the sample's three items need.
        int values[4] = {};
        parser->QueryIntArray("List", values, 4, ',');
        float number = 0;
        parser->GetFloat("Volume", 0, &number);
    }
    return outcome;
}

// Writes each element's opening tag before those of its children and no closing tags, so the
// nesting does not show in the summary. Elements 64 levels down or deeper are left out, which
// bounds the recursion.
void WalkXml(IKepXmlParser* parser, TiXmlNode* node, int depth, std::string* summary)
{
    for (TiXmlElement* element = node->FirstChildElement(); element != nullptr && depth < 64;
         element = element->NextSiblingElement())
    {
        // The queries below look attributes up in the parser's current node. The recursive call
        // moves that node, so it is set anew for each sibling.
        parser->SetCurrentNode(element);
        *summary += std::string("<") + element->Value();
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next())
        {
            // Each attribute is read as every type, whether or not it fits, such as Scale="x" as a
            // number. Only the plain text reaches the summary, and the small buffers make long
            // values meet the size limit.
            char text[64];
            wchar_t wide[32];
            int number = 0;
            float real = 0;
            int list[4] = {};
            parser->GetString(attribute->Name(), "", text, sizeof(text));
            parser->GetWString(attribute->Name(), L"", wide, sizeof(wide));
            parser->GetInt(attribute->Name(), 0, &number);
            parser->GetFloat(attribute->Name(), 0, &real);
            parser->QueryIntArray(attribute->Name(), list, 4, ',');
            *summary += std::string(" ") + attribute->Name() + "=" + text;
        }
        *summary += ">";
        WalkXml(parser, element, depth + 1, summary);
    }
}

std::string MakeXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ItemList Version=\"2\">\n"
           "\t<Item Id=\"7\" Name=\"Racket &amp; ball\" Scale=\"1.5\" Slots=\"1,2,3\"/>\n"
           "\t<Item Id=\"-3\" Name=\"\xED\x95\x9C\xEA\xB8\x80\" Scale=\"x\"><Part Mesh=\"a.mesh\"/></Item>\n"
           "\t<!-- comment --><Empty/>\n</ItemList>\n";
}

MutationOutcome ReadXml(const std::string& input)
{
    MutationOutcome outcome;
    std::vector<char> text(input.begin(), input.end());
    // OpenFromMemory gets a pointer without a length, so the text must carry its own terminator.
    text.push_back('\0');
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromMemory(text.data()));
    outcome.opened = parser != nullptr && parser->GetDocument() != nullptr;
    if (outcome.opened)
        WalkXml(parser.get(), parser->GetDocument(), 0, &outcome.summary);
    return outcome;
}

// Line n of this list labels line n of MakeTextTexts. The table returns the labels in alphabetical
// order, so EMPTY comes first in the expected summary although it is last here.
const char* const kTextKeys = "GUI_OK\r\nGUI_CANCEL\r\nHELP_1\r\nEMPTY\r\n";

// The byte order mark comes first and each unit has its low byte first, so \xD55C is written as 5C
// D5.
std::string Utf16File(const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t unit : text)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

// The file holds a backslash and an "n" as two characters, and the table is expected to turn them
// into a line break. The fourth line is empty and belongs to the label EMPTY.
std::string MakeTextTexts()
{
    return Utf16File(L"OK\r\nCancel \\n twice\r\n\xD55C\xAE00 help\r\n\r\n");
}

std::string SummariseTable(IKepTextTable* table)
{
    std::string summary;
    for (int index = 0; index < table->GetCount(); ++index)
        summary += std::string(table->GetLabelAt(index)) + "=" + Utf8Of(table->GetTextAt(index)) + ";";
    return summary;
}

// Shared by ReadTextKeys and ReadTextTexts, which each alter one of the two files and keep the
// other valid, so that a result can be traced to one side.
MutationOutcome ReadTextTable(const std::string& keys, const std::string& texts)
{
    MutationOutcome outcome;
    std::unique_ptr<IKepStream> keyStream = MemoryStream(keys);
    std::unique_ptr<IKepStream> textStream = MemoryStream(texts);
    KepTextTable table;
    outcome.opened = table.LoadFromStreams(keyStream.get(), textStream.get());
    if (!outcome.opened && table.GetCount() != 0)
        outcome.fault = "a failed load left labels behind";
    // The message is appended, not assigned, so the one about a failed load is kept. There can be
    // no more labels than bytes in the key file.
    outcome.fault += CheckAtMost("labels", static_cast<size_t>(table.GetCount()), keys.size());
    outcome.summary = SummariseTable(&table);
    return outcome;
}

MutationOutcome ReadTextKeys(const std::string& input)
{
    return ReadTextTable(input, MakeTextTexts());
}

std::string MakeTextKeys()
{
    return kTextKeys;
}

MutationOutcome ReadTextTexts(const std::string& input)
{
    return ReadTextTable(kTextKeys, input);
}

// Each name matches the end of an attribute in MakeXmlTable, such as TextEN for "EN".
const char* const kTableLanguages[] = { "EN", "KR", "DE", "FR", "ES", "IT" };

// Besides plain text the items hold an escaped line break, a doubled backslash expected back as a
// single one, and a text that is just "=", which prints as "GUI_SAME==".
std::string MakeXmlTable()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextList>\n"
           "\t<Item Label=\"GUI_OK\" TextEN=\"OK\" TextKR=\"\xED\x99\x95\xEC\x9D\xB8\" TextDE=\"Gut\" "
           "TextFR=\"D'accord\" TextES=\"Vale\" TextIT=\"Va bene\"/>\n"
           "\t<Item Label=\"GUI_TWO\" TextEN=\"One\\nTwo\" TextKR=\"a\\\\b\" TextDE=\"Eins\" TextFR=\"Un\" "
           "TextES=\"Uno\" TextIT=\"Uno\"/>\n"
           "\t<Item Label=\"GUI_SAME\" TextEN=\"=\" TextKR=\"=\" TextDE=\"=\" TextFR=\"=\" TextES=\"=\" "
           "TextIT=\"=\"/>\n</TextList>\n";
}

// The encrypted file read in each of six languages, into a table that already holds a label.
MutationOutcome ReadXmlTable(const std::string& input)
{
    // The input counts as opened when at least one language loads. A new table for each language
    // keeps the texts of one from showing in the next.
    MutationOutcome outcome;
    WriteInputFile("Text.set", EncryptSetFile(input, kMutationDataKey));
    for (const char* language : kTableLanguages)
    {
        std::unique_ptr<KepTextTable> table(new KepTextTable);
        std::unique_ptr<IKepStream> keys = MemoryStream("KEPT\r\n");
        std::unique_ptr<IKepStream> texts = MemoryStream(Utf16File(L"kept\r\n"));
        // The label KEPT shows what LoadFromXml does to earlier content: a successful load adds to
        // it, so KEPT=kept stays in the expected summary, and a failed load must leave it as the
        // only label.
        table->LoadFromStreams(keys.get(), texts.get());
        const bool loaded = table->LoadFromXml("Text.xml", language);
        outcome.opened = outcome.opened || loaded;
        if (!loaded && SummariseTable(table.get()) != "KEPT=kept;")
            outcome.fault = std::string("a failed load in ") + language + " changed the table";
        outcome.summary += std::string(language) + ":" + (loaded ? SummariseTable(table.get()) : "failed") + "|";
    }
    return outcome;
}
}

// Each text is what the reader must give for the unaltered sample, so it has to follow changes to
// the Make functions. No entry needs start or stop functions, because ReadPack creates and
// destroys its shared objects itself on each run.
const std::vector<MutationReader>& FoundationMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "pack", 101, MakePack, ReadPack,
          "Data/Ui/Menu/Top.xml=6;Data/Ui/Menu/Big.txt=3003;Data/Ui/Menu/Empty.txt=0;Data/Ui/Sound/List.txt=21;" },
        { "encrypted_file", 102, MakeEncrypted, ReadEncrypted,
          "Twenty-one bytes here\r\nand a second line of the set file" },
        { "ini", 103, MakeIni, ReadIni,
          "[Default]Name=Korvel \"quoted\";Count=3;List=1,2,3;[Sound]Volume=75;Enabled=T;[Empty][Last]Key=Value;" },
        { "xml", 104, MakeXml, ReadXml,
          "<ItemList Version=2><Item Id=7 Name=Racket & ball Scale=1.5 Slots=1,2,3><Item Id=-3 "
          "Name=\xED\x95\x9C\xEA\xB8\x80 "
          "Scale=x><Part Mesh=a.mesh><Empty>" },
        { "text_table_keys", 105, MakeTextKeys, ReadTextKeys,
          "EMPTY=;GUI_CANCEL=Cancel \n twice;GUI_OK=OK;HELP_1=\xED\x95\x9C\xEA\xB8\x80 help;" },
        { "text_table_texts", 106, MakeTextTexts, ReadTextTexts,
          "EMPTY=;GUI_CANCEL=Cancel \n twice;GUI_OK=OK;HELP_1=\xED\x95\x9C\xEA\xB8\x80 help;" },
        { "text_table_xml", 107, MakeXmlTable, ReadXmlTable,
          "EN:GUI_OK=OK;GUI_SAME==;GUI_TWO=One\nTwo;KEPT=kept;|KR:GUI_OK=\xED\x99\x95\xEC\x9D\xB8;GUI_SAME==;GUI_TWO="
          "a\\b;KEPT=kept;|"
          "DE:GUI_OK=Gut;GUI_SAME==;GUI_TWO=Eins;KEPT=kept;|FR:GUI_OK=D'accord;GUI_SAME==;GUI_TWO=Un;KEPT=kept;|"
          "ES:GUI_OK=Vale;GUI_SAME==;GUI_TWO=Uno;KEPT=kept;|IT:GUI_OK=Va bene;GUI_SAME==;GUI_TWO=Uno;KEPT=kept;|" },
    };
    return readers;
}
