/*
 * Runs the Uniscribe wrapper once with its library unloaded and once with the system's own,
 * measuring on a real memory DC. Whether the library is loaded is shared by all wrappers and not
 * kept per object, so a test that unloads it affects the next one unless it is loaded again.
 */
#include "client/gui/widgets/text/KepGuiUniscribe.h"

#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <gtest/gtest.h>

namespace
{

// A font measured on a memory DC with the system's font, as the GUI's fonts are on D3DX's DC.
class SystemFont : public KepGuiFontNode
{
public:
    // A null argument gives a memory DC compatible with the screen. This object owns it and
    // deletes it in the destructor.
    SystemFont() : KepGuiFontNode(KindTrueType), m_dc(CreateCompatibleDC(nullptr)) {}
    ~SystemFont() override { DeleteDC(m_dc); }
    HDC GetDC() override { return m_dc; }
    int DrawTextW(ID3DXSprite*, const wchar_t*, int, RECT*, DWORD, D3DCOLOR) override { return 0; }

private:
    HDC m_dc;
};

// Puts the library back as the GUI found it: loaded by the first text buffer.
class GuiUniscribe : public testing::Test
{
protected:
    // Runs after a failed test as well, so an unloaded library does not reach later tests.
    void TearDown() override { KepGuiUniscribe::Load(); }

    KepGuiUniscribe uniscribe;
    SystemFont font;
};

}

TEST_F(GuiUniscribe, WithoutTheLibraryEveryAnalysisCallAnswersNotImplemented)
{
    KepGuiUniscribe::Unload();
    EXPECT_FALSE(KepGuiUniscribe::IsLoaded());
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    // The length 10 is the nine characters and the terminator.
    EXPECT_EQ(E_NOTIMPL, uniscribe.Analyse(&font, L"two words", 10, &analysis));
    int x = 0;
    int cp = 0;
    int trailing = 0;
    EXPECT_EQ(E_NOTIMPL, uniscribe.CPtoX(analysis, 1, FALSE, &x));
    EXPECT_EQ(E_NOTIMPL, uniscribe.XtoCP(analysis, 5, &cp, &trailing));
    EXPECT_EQ(E_NOTIMPL, uniscribe.Free(&analysis));
    EXPECT_EQ(nullptr, uniscribe.LogAttr(analysis));
    EXPECT_EQ(nullptr, uniscribe.OutChars(analysis));
    SIZE size = {};
    EXPECT_TRUE(uniscribe.TextExtent(&font, L"two", 3, &size)) << "GDI still measures";
    EXPECT_GT(size.cx, 0);
}

TEST_F(GuiUniscribe, TheSystemLibraryAnalysesOnTheFontsDeviceContext)
{
    KepGuiUniscribe::Load();
    ASSERT_TRUE(KepGuiUniscribe::IsLoaded());
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    EXPECT_EQ(E_FAIL, uniscribe.Analyse(nullptr, L"two words", 10, &analysis));
    ASSERT_EQ(S_OK, uniscribe.Analyse(&font, L"two words", 10, &analysis));
    ASSERT_NE(nullptr, uniscribe.OutChars(analysis));
    EXPECT_EQ(10, *uniscribe.OutChars(analysis));
    const SCRIPT_LOGATTR* attributes = uniscribe.LogAttr(analysis);
    ASSERT_NE(nullptr, attributes);
    // Index 3 is the space and index 4 the w that starts the second word.
    EXPECT_TRUE(attributes[3].fWhiteSpace);
    EXPECT_TRUE(attributes[4].fWordStop);
    int leading = -1;
    int trailing = -1;
    // The two edges of the same character, which must be a positive width apart.
    EXPECT_EQ(S_OK, uniscribe.CPtoX(analysis, 4, FALSE, &leading));
    EXPECT_EQ(S_OK, uniscribe.CPtoX(analysis, 4, TRUE, &trailing));
    EXPECT_LT(leading, trailing);
    int cp = -1;
    int trail = -1;
    // One pixel to the right of the leading edge is still inside character 4, so the index must
    // come back unchanged.
    EXPECT_EQ(S_OK, uniscribe.XtoCP(analysis, leading + 1, &cp, &trail));
    EXPECT_EQ(4, cp);
    EXPECT_EQ(S_OK, uniscribe.Free(&analysis));
}
