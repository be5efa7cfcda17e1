/*
 * Checks the edit box's text buffer: how its storage grows, which indices and lengths it refuses,
 * how a password is masked, and how positions, words and x coordinates are matched. Growth and
 * limits need no font. The other tests use FixedTextServices, where every character has the same
 * advance, so that expected coordinates can be worked out by hand. A buffer without a font still
 * answers, but with fallback values.
 */
#include "client/gui/widgets/text/KepGuiUniBuffer.h"

#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "tests/support/platform/FixedTextServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A font the fixed text services measure; it draws nothing.
class MeasuredFont : public KepGuiFontNode
{
public:
    MeasuredFont() : KepGuiFontNode(KindTrueType) {}
    int DrawTextW(ID3DXSprite*, const wchar_t*, int, RECT*, DWORD, D3DCOLOR) override { return 0; }
};

}

TEST(KepGuiUniBuffer, CapacityDoublesFromTwoAsCharactersAreTypedAndStopsAtTheLimit)
{
    std::vector<int> expected;
    // Gives 2, 4 and so on up to 32768. The next doubling, 65536, would pass the limit, so the
    // limit itself is the last capacity.
    for (int capacity = 2; capacity < 0xFFFF; capacity *= 2)
        expected.push_back(capacity);
    expected.push_back(0xFFFF);
    // A maximum above the buffer's own limit does not lift it.
    for (int maxLength : { -1, 100000 })
    {
        KepGuiUniBuffer buffer(1);
        buffer.SetMaxLength(maxLength);
        // A buffer asked for one place already starts with two, the first expected entry.
        std::vector<int> capacities = { buffer.GetCapacity() };
        int typed = 0;
        // Typing goes on until the buffer refuses, so the loop itself finds the limit. Capacity is
        // noted only when it changes, which leaves one entry for each growth.
        while (buffer.InsertCharacter(buffer.GetLength(), L'x'))
        {
            ++typed;
            if (buffer.GetCapacity() != capacities.back())
                capacities.push_back(buffer.GetCapacity());
        }
        EXPECT_EQ(expected, capacities) << maxLength;
        EXPECT_EQ(0xFFFE, typed) << "the terminator keeps the last place, maximum " << maxLength;
        EXPECT_FALSE(buffer.InsertText(0, L"y", -1)) << maxLength;
        EXPECT_FALSE(buffer.Grow(-1)) << maxLength;
    }
}

TEST(KepGuiUniBuffer, LimitsAndIndicesAreChecked)
{
    KepGuiUniBuffer buffer(1);
    buffer.SetMaxLength(12);
    // Eleven characters, one below the maximum of 12. The refused text after it has twelve, and
    // the typed s then fills that twelfth place.
    EXPECT_TRUE(buffer.Assign(L"eleven char"));
    EXPECT_FALSE(buffer.Assign(L"twelve chars")) << "kept: an assigned text holds one less than the maximum";
    EXPECT_TRUE(buffer.InsertCharacter(11, L's')) << "typing reaches the maximum";
    EXPECT_FALSE(buffer.InsertCharacter(12, L'!'));
    EXPECT_EQ(std::wstring(L"eleven chars"), buffer.GetText());

    buffer.SetMaxLength(-1);
    struct Case
    {
        const char* what;
        bool result;
    };
    // The calls run in order while the array is being filled, all on the same twelve characters,
    // whose valid indices are 0 to 11. None may change the text, which is compared again after the
    // loop.
    const Case cases[] = {
        { "insert before the text", buffer.InsertCharacter(-1, L'a') },
        { "insert past the text", buffer.InsertCharacter(13, L'a') },
        { "insert text past the text", buffer.InsertText(13, L"a", -1) },
        { "insert a negative count", buffer.InsertText(0, L"a", -2) },
        { "insert no text", buffer.InsertText(0, nullptr, -1) },
        { "remove at the end", buffer.RemoveCharacter(12) },
        { "remove before the text", buffer.RemoveCharacter(-1) },
        { "write past the text", buffer.GetWritableChar(12) != nullptr },
    };
    for (const Case& test : cases)
        EXPECT_FALSE(test.result) << test.what;
    EXPECT_EQ(std::wstring(L"eleven chars"), buffer.GetText());
    // Takes only two of the three marks, as the count is smaller than the text, and puts them at
    // index 6, right behind "eleven".
    EXPECT_TRUE(buffer.InsertText(6, L"!!!", 2));
    EXPECT_EQ(std::wstring(L"eleven!! chars"), buffer.GetText());
    buffer.Clear();
    EXPECT_FALSE(buffer.RemoveCharacter(0));
}

TEST(KepGuiUniBuffer, PasswordModeMasksAndMeasuresEveryCharacterAsTheMask)
{
    FixedTextServices services;
    MeasuredFont font;
    KepGuiUniBuffer buffer(1);
    buffer.Assign(L"secret");
    buffer.SetPasswordMode(true);
    EXPECT_EQ(std::wstring(6, wchar_t(0x25CF)), buffer.GetShownText());
    // Removes from the real text, not from the mask: once password mode is off, "ecret" is left.
    buffer.RemoveCharacter(0);
    EXPECT_EQ(std::wstring(5, wchar_t(0x25CF)), buffer.GetShownText());
    int x = -1;
    buffer.IndexToX(3, false, &x);
    EXPECT_EQ(0, x) << "no font measured yet: the mask is 0 wide";
    buffer.SetFont(&font);
    buffer.IndexToX(3, false, &x);
    // The left edge of character 3 lies behind three masks, whatever the letters under them are.
    EXPECT_EQ(3 * FixedTextServices::kAdvance, x);
    buffer.SetPasswordMode(false);
    EXPECT_EQ(std::wstring(L"ecret"), buffer.GetShownText());
}

TEST(KepGuiUniBuffer, WordJumpsStopAtWordStartsAndTheEnds)
{
    FixedTextServices services;
    MeasuredFont font;
    KepGuiUniBuffer buffer(1);
    buffer.SetFont(&font);
    // The words start at 0, 7 and 11, and the text ends at 16. From 8, inside "big", back gives 7
    // and on gives 11. From 7, already a start, back goes on to 0.
    buffer.Assign(L"hello  big world");
    struct Case
    {
        int from;
        int previous;
        int next;
    };
    const Case cases[] = { { 16, 11, 16 }, { 11, 7, 16 }, { 8, 7, 11 }, { 7, 0, 11 }, { 3, 0, 7 }, { 0, 0, 7 } };
    for (const Case& test : cases)
    {
        int result = -1;
        buffer.PrevWordStart(test.from, &result);
        EXPECT_EQ(test.previous, result) << "back from " << test.from;
        buffer.NextWordStart(test.from, &result);
        EXPECT_EQ(test.next, result) << "on from " << test.from;
    }
}

TEST(KepGuiUniBuffer, HitsOutsideTheTextLandOnItsEnds)
{
    FixedTextServices services;
    MeasuredFont font;
    KepGuiUniBuffer buffer(1);
    buffer.SetFont(&font);
    buffer.Assign(L"abc");
    struct Case
    {
        int x;
        int cp;
        bool trailing;
    };
    // Left of the text gives the leading edge of character 0. An x of 13 lies in the right half of
    // character 1. Far to the right the index is 3, equal to the length, so a caller must not read
    // a character there.
    const Case cases[] = { { -5, 0, false }, { 0, 0, false }, { 13, 1, true }, { 100, 3, true } };
    for (const Case& test : cases)
    {
        int cp = -1;
        bool trailing = false;
        ASSERT_TRUE(SUCCEEDED(buffer.XToIndex(test.x, &cp, &trailing))) << test.x;
        EXPECT_EQ(test.cp, cp) << test.x;
        EXPECT_EQ(test.trailing, trailing) << test.x;
    }
}

TEST(KepGuiUniBuffer, WithoutAFontNothingIsAnalysedAndWordJumpsStay)
{
    FixedTextServices services;
    MeasuredFont font;
    KepGuiUniBuffer buffer(1);
    buffer.Assign(L"two words");
    int cp = -1;
    bool trailing = true;
    EXPECT_TRUE(FAILED(buffer.XToIndex(20, &cp, &trailing)));
    // The index is set even though the call fails, so the -1 from above does not survive.
    EXPECT_EQ(0, cp);
    int result = -1;
    buffer.PrevWordStart(9, &result);
    // The jump returns the position it was given when there is no analysis to search for word
    // starts.
    EXPECT_EQ(9, result);
    EXPECT_EQ(0, services.analyses);
}
