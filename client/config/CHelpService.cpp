/*
 * Reads the help index into a map from keyword to topic and finds topics in it. A topic holds text
 * keys rather than text; GetPageText looks the text up through g_clientContext when it is asked
 * for. Load already uses that lookup to drop empty pages at the end, so the text table has to be
 * filled before Load runs.
 */
#include "client/config/CHelpService.h"

#include "client/config/CClientContext.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <memory>

namespace
{

const char* const kSourceName = "CHelpService.cpp";
// Kept: the report names the lines the data tools have always pointed authors to.
const int kKeywordLine = 60;
const int kTitleLine = 62;
const int kContentLine = 74;
const int kPageLine = 86;
const int kKeyUnits = 256;

// Reports a missing attribute with the given line number and answers false, which makes Load stop
// at that item.
bool ReadAttribute(IKepXmlParser* parser, const char* name, int line, char* out)
{
    if (parser->QueryString(name, out, kKeyUnits))
        return true;
    KepXmlErrorReport(true, "%s (%d) : Failed to find %s. \"%s\".\n", kSourceName, line, "attribute", name);
    return false;
}

}

// Pages count from 0: n = 0 is the text at the content key itself, and the last page is n =
// m_pageCount - 1.
const wchar_t* CHelpItem::GetPageText(int n) const
{
    return g_clientContext.GetTextByIndex(m_contentKey.c_str(), n);
}

CHelpService* CHelpService::GetInstance()
{
    static CHelpService instance;
    return &instance;
}

bool CHelpService::Load(const char* path)
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser || parser->GetDocument() == nullptr)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), "HelpList");
    if (list == nullptr)
        return false;
    for (TiXmlElement* element = list->FirstChildElement("Item"); element != nullptr;
         element = element->NextSiblingElement("Item"))
    {
        // The attribute queries below read from the parser's current node, so it has to be moved
        // to each item first.
        parser->SetCurrentNode(element);
        char keyword[kKeyUnits];
        char title[kKeyUnits];
        char content[kKeyUnits];
        if (!ReadAttribute(parser.get(), "Keyword", kKeywordLine, keyword) ||
            !ReadAttribute(parser.get(), "Title", kTitleLine, title) ||
            !ReadAttribute(parser.get(), "Content", kContentLine, content))
            return false;
        int pages = 0;
        if (!parser->QueryInt("Page", &pages))
        {
            KepXmlErrorReport(true, "%s (%d) : Failed to find %s. \"%s\".\n", kSourceName, kPageLine, "attribute",
                              "Page");
            return false;
        }
        if (pages < 1)
            return false;
        CHelpItem item;
        item.m_pageCount = pages;
        item.m_titleKey = title;
        item.m_contentKey = content;
        // Drops pages without text from the end. With 4 pages whose offsets 3 and 2 are empty and
        // offset 1 is not, the count goes from 4 to 2. The first page stays even without text, so
        // the count never falls below 1.
        while (item.m_pageCount > 1)
        {
            const wchar_t* last = item.GetPageText(item.m_pageCount - 1);
            if (last != nullptr && last[0] != L'\0')
                break;
            --item.m_pageCount;
        }
        // A keyword that is already present, from this file or an earlier Load, takes the new
        // item.
        m_items[keyword] = item;
    }
    return true;
}

const CHelpItem* CHelpService::FindItem(const char* keyword) const
{
    if (keyword == nullptr)
        return nullptr;
    auto found = m_items.find(keyword);
    return found != m_items.end() ? &found->second : nullptr;
}
