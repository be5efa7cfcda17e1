/*
 * Checks the narrow and the wide tokenizer, which cut a text in place and answer pointers into it.
 * The helpers therefore copy each text into a writable buffer with its own terminator, and copy
 * every token out before that buffer goes. One table of cases serves both character types.
 */
#include "client/config/CStrTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Every token until null, "(null)" closing the list.
std::vector<std::string> Tokens(std::string text, char separator)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CStrTokenizer tokenizer;
    tokenizer.SetText(buffer.data());
    std::vector<std::string> tokens;
    // Ends the loop should the tokenizer never answer null; the expected lists are much shorter
    // than 16, so such a run shows as a mismatch.
    for (int guard = 0; guard < 16; ++guard)
    {
        char* token = tokenizer.NextToken(separator);
        tokens.push_back(token ? token : "(null)");
        if (!token)
            break;
    }
    return tokens;
}

std::vector<std::wstring> WideTokens(std::wstring text, wchar_t separator)
{
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(L'\0');
    CWStrTokenizer tokenizer;
    tokenizer.SetText(buffer.data());
    std::vector<std::wstring> tokens;
    for (int guard = 0; guard < 16; ++guard)
    {
        wchar_t* token = tokenizer.NextToken(separator);
        tokens.push_back(token ? token : L"(null)");
        if (!token)
            break;
    }
    return tokens;
}

}

TEST(StrTokenizer, SplitsInPlaceAndSkipsRunsOfSeparators)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tokens;
    };
    // The two commas in "a,,b," count as one and its last comma adds nothing, but "a,," and ",a"
    // each give one empty token, so callers have to expect those.
    const Case cases[] = {
        { "a,,b,", { "a", "b", "(null)" } }, { "a,,", { "a", "", "(null)" } },
        { "a", { "a", "(null)" } },          { "", { "(null)" } },
        { ",a", { "", "a", "(null)" } },     { "one,two,three", { "one", "two", "three", "(null)" } },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.tokens, Tokens(c.text, ',')) << c.text;
        // Widening character by character is enough here because the cases are plain ASCII.
        std::vector<std::wstring> wide;
        for (const std::string& token : c.tokens)
            wide.push_back(std::wstring(token.begin(), token.end()));
        std::string text = c.text;
        EXPECT_EQ(wide, WideTokens(std::wstring(text.begin(), text.end()), L',')) << c.text;
    }
    CStrTokenizer tokenizer;
    tokenizer.SetText(nullptr);
    EXPECT_EQ(nullptr, tokenizer.NextToken(','));
}

TEST(StrTokenizer, SplitStopsAtTheMaximum)
{
    wchar_t text[] = L"x y z";
    wchar_t* tokens[3] = {};
    CWStrTokenizer tokenizer;
    EXPECT_EQ(2, tokenizer.Split(tokens, 2, L' ', text));
    EXPECT_EQ(std::wstring(L"x"), tokens[0]);
    EXPECT_EQ(std::wstring(L"y"), tokens[1]);
    EXPECT_EQ(nullptr, tokens[2]);
    // Offset 4 is the z: once the maximum of two is reached, the rest of the text and the third
    // slot stay untouched.
    EXPECT_EQ(std::wstring(L"z"), std::wstring(text + 4));
    wchar_t empty[] = L"";
    EXPECT_EQ(0, tokenizer.Split(tokens, 3, L' ', empty));
    wchar_t three[] = L"a  b c";
    EXPECT_EQ(3, tokenizer.Split(tokens, 8, L' ', three));
    EXPECT_EQ(std::wstring(L"c"), tokens[2]);
}
