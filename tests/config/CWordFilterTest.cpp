/*
 * Checks word masking in two layers: the trie with words added by hand, and the filter singleton
 * with the lists loaded for a language. The lists load in the order chat, rooms, names, and the
 * later checks include the earlier lists: a room name is held against chat and room words, a
 * character name against all three. The filter outlives a test, so TearDown clears it.
 */
#include "client/config/CWordFilter.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class WordFilter : public ShellFixtureTreeTest
{
protected:
    void TearDown() override
    {
        CWordFilter::GetInstance()->Clear();
        ShellFixtureTreeTest::TearDown();
    }

    // The fixture lists of a language: _en holds "bad", "ab", "abc" and "Ärger" for chat,
    // "cheat" for rooms and "admin" for names.
    static bool LoadLists(int languageIndex)
    {
        // The key and the language come before Load, which picks its lists by the language.
        KepSetDataKey(kShellFixturesKey);
        g_clientContext.SetLanguage(languageIndex);
        return CWordFilter::GetInstance()->Load();
    }
};

}

TEST(WordTrie, MasksListedWordsAcrossSkippedCharactersAndCase)
{
    CWordTrie trie;
    for (const wchar_t* word : { L"bad", L"ab", L"abc", L"\u00c4rger", L"x.y", L"" })
        trie.AddWord(word);
    struct Case
    {
        const wchar_t* text;
        const wchar_t* masked;
    };
    // Skipped characters inside a match are masked with it, so "b.a-d" gives five stars, while the
    // dot before ".bad" stays. The shorter word wins: "abc" becomes "**c" because "ab" already
    // matches. Case is ignored for ASCII letters but not for the umlaut. The listed "x.y" does not
    // match its own text, as the dot there is passed over.
    const Case cases[] = {
        { L"b.a-d", L"*****" },      { L"BaD", L"***" },     { L"xbad", L"x***" }, { L".bad", L".***" },
        { L"abc", L"**c" },          { L"a b c", L"*** c" }, { L"good", L"good" }, { L"\u00e4rger", L"\u00e4rger" },
        { L"\u00c4RGER", L"*****" }, { L"x.y", L"x.y" },     { L"ba", L"ba" },     { L"", L"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.masked), trie.Replace(c.text)) << std::string(c.text, c.text + std::wcslen(c.text));
    EXPECT_TRUE(trie.Contains(L"so bad"));
    EXPECT_FALSE(trie.Contains(L"fine"));
    // A match has to begin at the first character, so the leading space gives 0. The length counts
    // skipped characters too, hence 6 for "b - ad".
    EXPECT_EQ(0u, trie.MatchAt(L" bad", 4));
    EXPECT_EQ(6u, trie.MatchAt(L"b - ad", 6));
}

TEST_F(WordFilter, LoadsTheListsOfTheLanguage)
{
    ASSERT_TRUE(LoadLists(3));
    CWordFilter* filter = CWordFilter::GetInstance();
    std::wstring out;
    filter->FilterChatText(&out, L"that was b.a.d");
    EXPECT_EQ(L"that was *****", out);
    filter->FilterChatText(&out, L"\u00c4rger");
    EXPECT_EQ(L"*****", out);
    EXPECT_FALSE(filter->IsChatTextClean(L"bad"));
    EXPECT_TRUE(filter->IsChatTextClean(L"good"));
    EXPECT_FALSE(filter->IsRoomNameValid(L"No Cheat here"));
    EXPECT_FALSE(filter->IsRoomNameValid(L"bad room"));
    EXPECT_TRUE(filter->IsRoomNameValid(L"Sunday tennis"));
    struct Case
    {
        const wchar_t* name;
        bool valid;
    };
    // An underscore, a space or an umlaut makes a name invalid without any listed word. Listed
    // words count inside longer ones, so "Badger" fails through "bad".
    const Case names[] = { { L"Xyz1", true },         { L"Xyz_1", false },   { L"Abc1", false },
                           { L"Admin7", false },      { L"Cheater", false }, { L"Badger", false },
                           { L"J\u00fcrgen", false }, { L"Player 1", false } };
    for (const Case& c : names)
        EXPECT_EQ(c.valid, filter->IsCharacterNameValid(c.name));
}

TEST_F(WordFilter, AFailingListLeavesItAndTheLaterOnesEmpty)
{
    // French: the chat list starts with the big-endian mark FE FF.
    EXPECT_FALSE(LoadLists(6));
    CWordFilter* filter = CWordFilter::GetInstance();
    EXPECT_TRUE(filter->IsChatTextClean(L"bad"));
    EXPECT_TRUE(filter->IsCharacterNameValid(L"admin"));
    // German: the chat list loads, the room list is missing.
    EXPECT_FALSE(LoadLists(2));
    EXPECT_FALSE(filter->IsChatTextClean(L"bad"));
    EXPECT_TRUE(filter->IsRoomNameValid(L"cheat"));
    EXPECT_TRUE(filter->IsCharacterNameValid(L"admin"));
    // Without a load nothing is filtered.
    filter->Clear();
    std::wstring out;
    filter->FilterChatText(&out, L"bad");
    EXPECT_EQ(L"bad", out);
}
