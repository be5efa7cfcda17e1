/*
 * Checks and masks text against three lists of forbidden words, each held as a trie.
 * CWordFilter::Load builds the tries from the files of the current language, so the language has
 * to be chosen first. Chat text is masked with the chat list alone, while room names are tested
 * against the chat and room lists and character names against all three. A list that is not loaded
 * forbids nothing.
 */
#include "client/config/CWordFilter.h"

#include "client/config/PathHelpers.h"

#include "client/config/CClientContext.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace
{

const wchar_t kSkipped[] = L" `~!@#$%^&*()-_=+\\|[{]};:'\",<.>/?";
static_assert(sizeof(kSkipped) / sizeof(kSkipped[0]) == 34, "33 skipped characters");

const char* const kChatList = "Res/Script/Word/FilterChat.txt";
const char* const kRoomList = "Res/Script/Word/FilterRoom.txt";
const char* const kNameList = "Res/Script/Word/FilterName.txt";

// 1024 bytes of line buffer.
const int kLineUnits = 512;

// 0 means the unit has no other case, which ends the match in MatchAt.
wchar_t OtherCase(wchar_t unit)
{
    if (unit >= L'a' && unit <= L'z')
        return static_cast<wchar_t>(unit - L'a' + L'A');
    if (unit >= L'A' && unit <= L'Z')
        return static_cast<wchar_t>(unit - L'A' + L'a');
    return 0;
}

}

CWordTrieNode::~CWordTrieNode()
{
    for (auto& child : m_children)
        delete child.second;
}

bool CWordTrie::IsSkipped(wchar_t unit)
{
    // wcschr also finds the terminating zero, so without the first test a zero unit would count as
    // skipped.
    return unit != 0 && std::wcschr(kSkipped, unit) != nullptr;
}

void CWordTrie::AddWord(const std::wstring& word)
{
    if (word.empty())
        return;
    CWordTrieNode* node = &m_root;
    for (wchar_t unit : word)
    {
        // The reference lets a new node be stored straight into the map; words with the same
        // beginning share its nodes.
        CWordTrieNode*& child = node->m_children[unit];
        if (child == nullptr)
            child = new CWordTrieNode;
        node = child;
    }
    node->m_isEnd = true;
}

// Walks the trie from text[0], passing over skipped characters without moving to another node.
// With "bad" listed, "b.a d!" answers 5: three letters and the two characters between them. A
// skipped first character answers 0, so a match always begins on a letter of the word.
size_t CWordTrie::MatchAt(const wchar_t* text, size_t length) const
{
    if (text == nullptr || length == 0 || IsSkipped(text[0]))
        return 0;
    const CWordTrieNode* node = &m_root;
    for (size_t i = 0; i < length; ++i)
    {
        wchar_t unit = text[i];
        if (IsSkipped(unit))
            continue;
        auto found = node->m_children.find(unit);
        // The unit as written is tried first, and its other case only when the node has no such
        // child.
        if (found == node->m_children.end())
        {
            wchar_t other = OtherCase(unit);
            if (other == 0)
                return 0;
            found = node->m_children.find(other);
            if (found == node->m_children.end())
                return 0;
        }
        // The first word end reached wins, so with "bad" and "badge" listed, "badge" answers 3.
        if (found->second->m_isEnd)
            return i + 1;
        node = found->second;
    }
    return 0;
}

bool CWordTrie::Contains(const std::wstring& text) const
{
    // Every position is tried, so a listed word is also found in the middle of a longer one.
    for (size_t position = 0; position < text.size(); ++position)
    {
        if (MatchAt(text.c_str() + position, text.size() - position) != 0)
            return true;
    }
    return false;
}

std::wstring CWordTrie::Replace(const std::wstring& text) const
{
    std::wstring result = text;
    size_t position = 0;
    while (position < text.size())
    {
        size_t matched = MatchAt(text.c_str() + position, text.size() - position);
        if (matched == 0)
        {
            ++position;
            continue;
        }
        // As many stars go in as units come out, so positions in text and result stay the same.
        // Matching reads the untouched text, and the search goes on after the match, so matches
        // never overlap.
        result.replace(position, matched, matched, L'*');
        position += matched;
    }
    return result;
}

bool CWordTrie::Load(const char* path, const char* languageSuffix)
{
    char languagePath[MAX_PATH];
    if (path == nullptr || !InsertBeforeExtension(languagePath, sizeof(languagePath), path, languageSuffix))
        return false;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(languagePath, "set", nullptr));
    if (!stream)
        return false;
    unsigned short mark = 0;
    // The mark has to be consumed here, or it would become part of the first word.
    if (!stream->ReadUInt16(&mark) || mark != 0xFEFF)
        return false;
    wchar_t line[kLineUnits];
    for (;;)
    {
        // The last line may end without a line break: its text is there although the read fails.
        bool more = stream->ReadLineW(line, kLineUnits);
        if (line[0] != L'\0')
            AddWord(line);
        if (!more)
            break;
    }
    return true;
}

CWordFilter::~CWordFilter()
{
    Clear();
}

CWordFilter* CWordFilter::GetInstance()
{
    static CWordFilter instance;
    return &instance;
}

bool CWordFilter::Load()
{
    // Frees the old tries first, so pointers taken earlier from GetChatTrie and the other getters
    // are no longer valid.
    Clear();
    m_chatTrie = new CWordTrie;
    m_roomTrie = new CWordTrie;
    m_nameTrie = new CWordTrie;
    const char* suffix = g_clientContext.GetLanguageSuffix(true);
    if (!m_chatTrie->Load(kChatList, suffix) || !m_roomTrie->Load(kRoomList, suffix) ||
        !m_nameTrie->Load(kNameList, suffix))
    {
        KepTraceA("WordFilter: a word list of language %s could not be loaded\n", suffix);
        return false;
    }
    return true;
}

void CWordFilter::Clear()
{
    delete m_chatTrie;
    delete m_roomTrie;
    delete m_nameTrie;
    // Nulling the pointers lets Clear run again, as the destructor does, and makes the checks
    // treat the lists as absent.
    m_chatTrie = nullptr;
    m_roomTrie = nullptr;
    m_nameTrie = nullptr;
}

void CWordFilter::FilterChatText(std::wstring* out, const std::wstring& text) const
{
    // Replace builds a new string before the assignment, so out may point to text itself.
    if (out != nullptr)
        *out = m_chatTrie ? m_chatTrie->Replace(text) : text;
}

bool CWordFilter::IsChatTextClean(const std::wstring& text) const
{
    return m_chatTrie == nullptr || !m_chatTrie->Contains(text);
}

bool CWordFilter::IsRoomNameValid(const std::wstring& text) const
{
    return IsChatTextClean(text) && (m_roomTrie == nullptr || !m_roomTrie->Contains(text));
}

// The word lists are tested before the character set. An empty text passes both.
bool CWordFilter::IsCharacterNameValid(const std::wstring& text) const
{
    if (!IsRoomNameValid(text) || (m_nameTrie != nullptr && m_nameTrie->Contains(text)))
        return false;
    for (wchar_t unit : text)
    {
        bool alphanumeric =
            (unit >= L'0' && unit <= L'9') || (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
        if (!alphanumeric)
            return false;
    }
    return true;
}
