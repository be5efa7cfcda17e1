/*
 * Fills a table of quest talk lines from one XML file through the shared map-table loader, which
 * is handed ReadTalk to turn each Talk element into a record. The client's language picks the text
 * attribute, so it must be settled before LoadTalkList runs. The table owns its records: a pointer
 * from a lookup dies at the next Clear or load.
 */
#include "client/MapMgr/talk/TalkInfoRes.h"

#include "client/MapMgr/tables/MapTableXml.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemXmlReader.h"

namespace
{

const char* const kPath = "Res/Script/Text/Text_Quest.xml";
const char* const kSource = "TalkInfoRes";
const int kTextChars = 1023;

bool ReadTalk(IKepXmlParser* parser, TiXmlElement* element, TalkInfo* talk)
{
    const ItemXmlReader reader(parser, kPath, element);
    const std::string text = std::string("Text") + g_clientContext.GetLanguageSuffix(true);
    // The reads are chained, so the first one that fails skips the rest and makes the whole talk
    // fail.
    return reader.Int(kSource, "INDEX", &talk->m_index) && reader.Text(kSource, "LABEL", kTextChars, &talk->m_label) &&
           reader.Ints(kSource, { { "LEFT_IMG", &talk->m_leftImg },
                                  { "MIDDLE_IMG", &talk->m_middleImg },
                                  { "RIGHT_IMG", &talk->m_rightImg } }) &&
           reader.WideText(kSource, text.c_str(), kTextChars, &talk->m_text);
}

}

TalkInfoRes* TalkInfoRes::GetInstance()
{
    static TalkInfoRes s_table;
    return &s_table;
}

bool TalkInfoRes::LoadTalkList()
{
    Clear();
    return LoadMapTableXml(kPath, "TalkList", "Talk", &m_records, ReadTalk);
}

void TalkInfoRes::Clear()
{
    m_records.clear();
}

const TalkInfo* TalkInfoRes::GetRecord(int n) const
{
    return RecordAt(m_records, n);
}

const TalkInfo* TalkInfoRes::FindByLabel(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (const std::unique_ptr<TalkInfo>& talk : m_records)
    {
        if (talk->m_label == label)
            return talk.get();
    }
    return nullptr;
}
