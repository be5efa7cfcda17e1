/*
 * Checks the recording font against sizes worked out by hand, both when it measures and when it
 * draws. Measuring must return the rectangle without leaving an entry in the log, while creating,
 * drawing and releasing each leave one.
 */
#include "tests/support/platform/RecordingD3DX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The recording font stands in for D3DX in every later GUI test: its measuring must be right.
TEST(RecordingFont, MeasuresWithFixedMetricsAndBreaksWordsAtSpaces)
{
    struct Case
    {
        std::wstring text;
        DWORD format;
        RECT rect;
        RECT measured;
        int height;
    };
    const Case cases[] = {
        { L"abc", DT_CALCRECT, { 0, 0, 0, 0 }, { 0, 0, 24, 16 }, 16 },
        { L"ab\ncdef", DT_CALCRECT, { 5, 5, 5, 5 }, { 5, 5, 37, 37 }, 32 },
        { L"ab cd ef", DT_CALCRECT | DT_WORDBREAK, { 0, 0, 40, 0 }, { 0, 0, 40, 32 }, 32 },
        { L"abcdefgh ij", DT_CALCRECT | DT_WORDBREAK, { 0, 0, 24, 0 }, { 0, 0, 64, 32 }, 32 },
        { L"ab cd ef", DT_CALCRECT, { 0, 0, 40, 0 }, { 0, 0, 64, 16 }, 16 },
    };
    DrawLog log;
    RecordingD3DX d3dx(&log);
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3D_OK, d3dx.CreateFontW(nullptr, 16, 0, 400, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, L"Face", &font));
    for (const Case& c : cases)
    {
        // A copy, because DT_CALCRECT writes the measured size into the rectangle.
        RECT rect = c.rect;
        EXPECT_EQ(c.height, font->DrawTextW(nullptr, c.text.c_str(), -1, &rect, c.format, 0));
        EXPECT_TRUE(rect.left == c.measured.left && rect.top == c.measured.top && rect.right == c.measured.right &&
                    rect.bottom == c.measured.bottom)
            << std::string(c.text.begin(), c.text.end()) << ": " << rect.right << " x " << rect.bottom;
    }
    EXPECT_EQ(std::vector<std::string>{ "font.Create" }, log.Sequence());

    RECT rect = { 1, 2, 3, 4 };
    // The count 2 cuts the text, so only "ab" may be logged.
    EXPECT_EQ(16, font->DrawTextW(nullptr, L"abcdef", 2, &rect, DT_CENTER, 0xFF00FF00));
    ASSERT_EQ(1u, log.Of("font.DrawTextW").size());
    EXPECT_EQ(std::wstring(L"ab"), log.Of("font.DrawTextW")[0].text);
    EXPECT_EQ(0, font->DrawTextW(nullptr, L"", -1, &rect, 0, 0));
    font->Release();
    // The factory keeps the font object after its release, so its state can still be asked.
    EXPECT_TRUE(d3dx.Fonts()[0]->IsReleased());
    EXPECT_EQ("font.Release", log.Sequence().back());
}
