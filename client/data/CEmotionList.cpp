/*
 * Loads an XML list that maps chat texts to emotion types and answers lookups from it. Load turns
 * each type name into a number through a fixed table, and GetEmotionMotion uses that number to
 * find the motion in the same table. The number is a table position plus one, so reordering the
 * table changes every type.
 */
#include "client/data/CEmotionList.h"

#include "client/config/PathHelpers.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"
#include <tinyxml.h>

#include <cstring>
#include <memory>

namespace
{
struct EmotionType
{
    const wchar_t* m_name;
    const char* m_motion;
};

// Index + 1 is the emotion type.
const EmotionType kEmotionTypes[] = {
    { L"FUN", "MT_Fun" },           { L"ANGRY", "MT_Angry" },       { L"CONFUSE", "MT_Confuse" },
    { L"CRY", "MT_Cry" },           { L"SURPRISE", "MT_Surprise" }, { L"TAIBOW", "MT_QVM_EMO_TAI_BOW" },
    { L"LOVE", "MT_QVM_EMO_LOVE" },
};
const int kEmotionTypeCount = int(sizeof(kEmotionTypes) / sizeof(kEmotionTypes[0]));
// Counted in bytes, as handed to QueryWString; the arrays divide it by the size of wchar_t.
const int kAttributeBytes = 512;
const int kPathBytes = 260;
}

CEmotionList* CEmotionList::GetInstance()
{
    static CEmotionList s_list;
    return &s_list;
}

CEmotionList::CEmotionList() = default;

CEmotionList::~CEmotionList() = default;

// Entries are added to those already held, so call Clear first when an old list must go.
bool CEmotionList::Load(const char* path, const char* languageSuffix)
{
    if (path == nullptr)
        return false;
    char fileName[kPathBytes];
    if (!InsertBeforeExtension(fileName, sizeof(fileName), path, languageSuffix))
        return false;
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(fileName, "set"));
    if (!parser)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), "EmotionList");
    if (list == nullptr)
        return false;
    for (TiXmlElement* emotion = list->FirstChildElement("Emotion"); emotion != nullptr;
         emotion = emotion->NextSiblingElement("Emotion"))
    {
        // Zeroed anew for each element, so an attribute that is absent cannot show the text of the
        // element before.
        wchar_t text[kAttributeBytes / sizeof(wchar_t)] = {};
        wchar_t type[kAttributeBytes / sizeof(wchar_t)] = {};
        parser->SetCurrentNode(emotion);
        parser->QueryWString("Text", text, kAttributeBytes);
        parser->QueryWString("Type", type, kAttributeBytes);
        // A later element with the same text replaces the earlier one.
        m_emoticons[text] = ParseType(type);
    }
    return true;
}

// The comparison is exact, case included. CRY stands at index 3 and gives 4; null or an unknown
// name gives 0, which means no emotion.
int CEmotionList::ParseType(const wchar_t* typeText)
{
    if (typeText == nullptr)
        return 0;
    for (int i = 0; i < kEmotionTypeCount; ++i)
    {
        if (std::wcscmp(typeText, kEmotionTypes[i].m_name) == 0)
            return i + 1;
    }
    return 0;
}

int CEmotionList::GetEmotionType(const wchar_t* text) const
{
    if (text == nullptr)
        return 0;
    std::map<std::wstring, int>::const_iterator found = m_emoticons.find(text);
    return found != m_emoticons.end() ? found->second : 0;
}

const char* CEmotionList::GetEmotionMotion(const wchar_t* text) const
{
    const int type = GetEmotionType(text);
    // Type 0, for a text that is not listed, ends here; type 4 reads index 3, MT_Cry.
    if (type <= 0 || type > kEmotionTypeCount)
        return nullptr;
    return kEmotionTypes[type - 1].m_motion;
}
