#pragma once

#include <map>
#include <string>

// One node of a word trie: children by UTF-16 unit, owned.
class CWordTrieNode
{
public:
    CWordTrieNode() : m_isEnd(false) {}
    ~CWordTrieNode();

    bool m_isEnd;
    std::map<wchar_t, CWordTrieNode*> m_children;

private:
    CWordTrieNode(const CWordTrieNode&) = delete;
    CWordTrieNode& operator=(const CWordTrieNode&) = delete;
};

// A list of forbidden words. Matching skips punctuation and spaces inside a word and folds ASCII
// letter case; it stops at the shortest listed word.
class CWordTrie
{
public:
    CWordTrie() {}

    void AddWord(const std::wstring& word);
    // Units of the shortest listed word starting at text[0] (skipped characters counted), or 0.
    size_t MatchAt(const wchar_t* text, size_t length) const;
    bool Contains(const std::wstring& text) const;
    // The text with every match overwritten by as many '*'.
    std::wstring Replace(const std::wstring& text) const;
    // Reads the encrypted list path (with the language suffix before its extension): UTF-16LE
    // text after the mark FF FE, one word a line. False when it cannot be opened or has no mark.
    bool Load(const char* path, const char* languageSuffix);

    static bool IsSkipped(wchar_t unit);

private:
    CWordTrie(const CWordTrie&) = delete;
    CWordTrie& operator=(const CWordTrie&) = delete;

    CWordTrieNode m_root;
};

// The chat, room-name and character-name word lists.
class CWordFilter
{
public:
    virtual ~CWordFilter();

    static CWordFilter* GetInstance();

    // Loads the three lists of the client's language in that order, stopping at the first that
    // fails (the later ones stay empty); true when all three loaded.
    bool Load();
    void Clear();

    void FilterChatText(std::wstring* out, const std::wstring& text) const;
    bool IsChatTextClean(const std::wstring& text) const;
    bool IsRoomNameValid(const std::wstring& text) const;
    // Also only ASCII letters and digits.
    bool IsCharacterNameValid(const std::wstring& text) const;

    CWordTrie* GetChatTrie() const { return m_chatTrie; }
    CWordTrie* GetRoomTrie() const { return m_roomTrie; }
    CWordTrie* GetNameTrie() const { return m_nameTrie; }

private:
    CWordFilter() : m_chatTrie(nullptr), m_roomTrie(nullptr), m_nameTrie(nullptr) {}
    CWordFilter(const CWordFilter&) = delete;
    CWordFilter& operator=(const CWordFilter&) = delete;

    CWordTrie* m_chatTrie;
    CWordTrie* m_roomTrie;
    CWordTrie* m_nameTrie;
};
