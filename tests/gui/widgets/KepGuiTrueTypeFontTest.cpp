/*
 * Checks how KepGuiTrueTypeFont wraps text, draws it and follows its device, with a recording font
 * in place of the D3DX one. The fixed advance of 10 pixels makes each line break a matter of
 * simple division. Drawing is judged by the shared log, and device changes by which recording font
 * is the newest. The last test covers the plain WrapText of the base class, which needs no device.
 */
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"
#include "tests/support/platform/RecordingD3DXFactory.h"
#include "tests/support/platform/ScriptedDirect3D.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A TrueType font whose D3DX font is a recording one: every character 10 pixels wide.
class TrueTypeFont : public testing::Test
{
protected:
    void SetUp() override
    {
        d3dx.d3dx.advance = 10;
        font.Init("Default", L"NanumGothic", 16, 400, &direct3d.Device());
        ASSERT_NE(nullptr, font.GetD3DXFont());
    }

    // The newest font made, so the answer changes when the device is created again. A test that
    // needs the former font must keep its pointer first.
    RecordingFont* Recording() { return d3dx.d3dx.Fonts().back().get(); }

    // The font is declared last and therefore destroyed first, while the device and the factory it
    // was made with still exist.
    ScriptedDirect3D direct3d;
    RecordingD3DXFactory d3dx;
    KepGuiTrueTypeFont font;
};

}

TEST_F(TrueTypeFont, WrapsWordsOrCharactersToTheWidth)
{
    struct Case
    {
        const char* why;
        std::wstring text;
        // Zero means the whole text.
        int length;
        int width;
        bool wordWrap;
        // Counts the terminator too: four places hold three characters.
        int outCount;
        std::wstring wrapped;
        // Source characters from the start of the last line to the end of the text, including
        // those the buffer had no room for. For abcdef cut to ab, a break and c, it is 4, for
        // cdef.
        int lastLine;
    };
    // In the first case five characters fill the 50 pixels with "ab cd", so the space before "ef"
    // is replaced by the break.
    const Case cases[] = {
        { "a word that does not fit moves down", L"ab cd ef", 0, 50, true, 64, L"ab cd\nef", 2 },
        { "without word wrap the break comes before the character", L"ab cd ef", 0, 50, false, 64, L"ab cd \nef", 2 },
        { "a word wider than the line breaks between characters", L"abcdefgh", 0, 30, true, 64, L"abc\ndef\ngh", 2 },
        { "a space at the end of a full line becomes the break", L"abcd efgh", 0, 40, true, 64, L"abcd\nefgh", 4 },
        { "line feeds start new lines", L"abcd\nabcd", 0, 40, true, 64, L"abcd\nabcd", 4 },
        { "a character wider than the line stays alone on it", L"ab", 0, 5, true, 64, L"a\nb", 1 },
        { "the given length", L"abcdef", 3, 100, true, 64, L"abc", 3 },
        { "a full buffer stops the text", L"abcdef", 0, 100, true, 4, L"abc", 6 },
        { "a full buffer stops after an inserted break", L"abcdef", 0, 20, false, 5, L"ab\nc", 4 },
        { "nothing fits into one character", L"abc", 0, 100, true, 1, L"", 3 },
    };
    for (const Case& c : cases)
    {
        wchar_t out[64];
        // The filler makes a missing terminator visible, as the comparison would then run on into
        // the # signs.
        wmemset(out, L'#', 64);
        const int lastLine = font.WrapText(out, c.outCount, c.text.c_str(), c.length, c.width, c.wordWrap);
        EXPECT_EQ(c.wrapped, std::wstring(out)) << c.why;
        EXPECT_EQ(c.lastLine, lastLine) << c.why;
    }
    // Measuring is never drawing.
    EXPECT_TRUE(d3dx.log.Of("font.DrawTextW").empty());
    EXPECT_GT(Recording()->measureCount, 0);
}

TEST_F(TrueTypeFont, AFailedMeasurementEndsTheWrapping)
{
    Recording()->failText = true;
    wchar_t out[16];
    font.WrapText(out, 16, L"ab cd", 0, 100, true);
    EXPECT_EQ(std::wstring(L""), out);

    KepGuiTrueTypeFont withoutDevice;
    // With no device there is no font to measure with, so wrapping stops at the first word. The
    // spaces before it are already copied and stay.
    withoutDevice.Init("Default", L"Arial", 12, 400, nullptr);
    withoutDevice.WrapText(out, 16, L"  ab", 0, 100, true);
    EXPECT_EQ(std::wstring(L"  "), out);
}

TEST_F(TrueTypeFont, DrawsThroughTheD3DXFontAndFollowsTheDevice)
{
    // A made-up address that is only compared with the one in the log, so no sprite has to exist.
    ID3DXSprite* sprite = reinterpret_cast<ID3DXSprite*>(0x1234);
    RECT rect = { 1, 2, 300, 40 };
    EXPECT_EQ(16, font.DrawTextW(sprite, L"Ag", -1, &rect, DT_CENTER, 0xFF102030));
    const std::vector<DrawLogEntry> drawn = d3dx.log.Of("font.DrawTextW");
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(std::wstring(L"Ag"), drawn[0].text);
    EXPECT_EQ(sprite, drawn[0].sprite);
    EXPECT_EQ(static_cast<DWORD>(DT_CENTER), drawn[0].format);
    EXPECT_EQ(0xFF102030, drawn[0].colour);
    EXPECT_EQ(300, drawn[0].rect.right);

    // Kept before the device is created again, because Recording() then returns the new font.
    RecordingFont* first = Recording();
    EXPECT_EQ(S_OK, font.OnCreateDevice(&direct3d.Device()));
    EXPECT_TRUE(first->IsReleased());
    EXPECT_EQ(Recording(), font.GetD3DXFont());
    font.OnDestroyDevice();
    EXPECT_EQ(nullptr, font.GetD3DXFont());
    EXPECT_EQ(0, font.DrawTextW(nullptr, L"Ag", -1, &rect, 0, 0xFFFFFFFF));
    EXPECT_EQ(nullptr, font.GetDC());
}

// The base class ignores the width, here 1, and the word wrap flag. It copies up to the given
// length, the terminator or the last free place, whichever comes first, and returns the number
// copied: a length of 10 for "ab" still gives 2.
TEST(KepGuiFontNode, BaseWrappingCopiesTheTextCutToTheBuffer)
{
    struct Case
    {
        std::wstring text;
        int length;
        int outCount;
        std::wstring copied;
    };
    for (const Case& c : { Case{ L"abc def", 0, 64, L"abc def" }, Case{ L"abcdef", 2, 64, L"ab" },
                           Case{ L"abcdef", 0, 3, L"ab" }, Case{ L"ab", 10, 64, L"ab" } })
    {
        class PlainFont : public KepGuiFontNode
        {
        public:
            PlainFont() : KepGuiFontNode(KindBitmap) {}
            int DrawTextW(ID3DXSprite*, const wchar_t*, int, RECT*, DWORD, D3DCOLOR) override { return 0; }
        } plain;
        wchar_t out[64];
        EXPECT_EQ(static_cast<int>(c.copied.size()),
                  plain.WrapText(out, c.outCount, c.text.c_str(), c.length, 1, true));
        EXPECT_EQ(c.copied, std::wstring(out));
    }
}
