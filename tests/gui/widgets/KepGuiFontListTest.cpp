/*
 * Exercises how a resource manager fills its font table from XML lists: the order and indices of
 * the fonts, lookup by name, the default face and height, and what remains after a list stops
 * partway. One fixture works over a scripted engine and a recording D3DX factory, so a created
 * font can be compared with its description. The other works in the sample data tree and must set
 * the data key from that tree's ini before it loads a list. Both fixtures read the recorded
 * reports to tell a quiet load from one that complained.
 */
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class FontList : public GuiFixtureTreeTest
{
protected:
    // Walks the table by index, so the names come back in table order. The position of a name here
    // is the index that FindFont should return for it.
    std::vector<std::string> FontNames() const
    {
        std::vector<std::string> names;
        for (int index = 0; index < manager.GetFontCount(); ++index)
            names.push_back(manager.GetFont(index)->GetName());
        return names;
    }

    // An index past the end yields a placeholder text, so a missing report shows up as a failed
    // comparison and not as a read beyond the vector.
    std::string ReportText(size_t index) const
    {
        return index < m_reports.Reports().size() ? m_reports.Reports()[index] : "(no report)";
    }

    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
    // Takes the address of the engine member, so it has to stay declared after it. Members are
    // destroyed in reverse order, which lets the manager go while the engine still exists.
    KepGuiResManager manager{ &engine.engine };
};

}

// The language can change the default font and the title font separately. With "en" the default
// stays Arial 12, as with no language, but the title grows from 20 to 22; with "kr" the title
// stays 20 and the default becomes NanumGothic 14.
TEST_F(FontList, TrueTypeFontsFollowTheFileAndTakeTheLanguagesFaceAndHeight)
{
    struct Case
    {
        const char* language;
        std::wstring defaultFace;
        int defaultHeight;
        int titleHeight;
    };
    for (const Case& c :
         { Case{ "kr", L"NanumGothic", 14, 20 }, Case{ "en", L"Arial", 12, 22 }, Case{ "", L"Arial", 12, 20 } })
    {
        KepGuiResManager fonts(&engine.engine);
        fonts.SetLanguage(c.language);
        ASSERT_TRUE(fonts.LoadFontList("Res/Script/Font/TTF_Lang.xml")) << c.language;
        // An ASSERT, because the lines below dereference the fonts at 0, 1 and 2.
        ASSERT_EQ(3, fonts.GetFontCount());
        EXPECT_EQ(c.defaultFace, fonts.GetDefaultFontFace()) << c.language;
        EXPECT_EQ(c.defaultHeight, fonts.GetDefaultFontHeight()) << c.language;
        EXPECT_EQ(c.titleHeight, fonts.GetFont(2)->GetHeight()) << c.language;
        EXPECT_EQ(400, fonts.GetFont(0)->AsTrueTypeFont()->GetWeight());
        EXPECT_EQ(700, fonts.GetFont(1)->AsTrueTypeFont()->GetWeight());
    }
    EXPECT_TRUE(m_reports.Reports().empty());
}

TEST_F(FontList, BitmapFontsComeAfterTheTrueTypeFontsAndNamesCompareWithoutCase)
{
    ASSERT_TRUE(manager.LoadFontList("Res/Script/Font/TTF_Lang.xml"));
    ASSERT_TRUE(manager.LoadBitmapFontList("Res/Script/Font/BTF.xml"));
    // The second list is appended: the true-type fonts keep 0 to 2, Digits becomes 3 and Layout 4.
    // Index 5 below is therefore the first one past the end.
    EXPECT_EQ((std::vector<std::string>{ "Default", "Bold", "Title", "Digits", "Layout" }), FontNames());
    EXPECT_EQ(3, manager.FindFont("digits"));
    EXPECT_EQ(1, manager.FindFont("BOLD"));
    // A prefix of "Bold" must not match; the whole name has to agree, apart from its case.
    EXPECT_EQ(-1, manager.FindFont("Bol"));
    EXPECT_EQ(-1, manager.FindFont(nullptr));
    EXPECT_EQ(nullptr, manager.GetFont(5));
    EXPECT_EQ(nullptr, manager.GetFont(-1));
    // The conversions double as a type test, giving null for a font of the other kind.
    EXPECT_NE(nullptr, manager.GetFont(3)->AsBitmapFont());
    EXPECT_EQ(nullptr, manager.GetFont(3)->AsTrueTypeFont());
    EXPECT_TRUE(m_reports.Reports().empty());
}

// With a bitmap font at index 0 the defaults are the same as in an empty manager: height 0 and a
// null face. Callers have to expect that null even when fonts are loaded.
TEST_F(FontList, ABitmapFontFirstGivesNoDefaultFace)
{
    ASSERT_TRUE(manager.LoadBitmapFontList("Res/Script/Font/BTF.xml"));
    EXPECT_EQ(0, manager.GetDefaultFontHeight());
    EXPECT_EQ(nullptr, manager.GetDefaultFontFace());
    KepGuiResManager empty(&engine.engine);
    EXPECT_EQ(0, empty.GetDefaultFontHeight());
    EXPECT_EQ(nullptr, empty.GetDefaultFontFace());
}

TEST_F(FontList, AMissingAttributeIsReportedAndStopsTheListKeepingEarlierFonts)
{
    // One list that must fail, with the loader to use, the names that survive and the report
    // expected.
    struct Case
    {
        const char* path;
        bool bitmap;
        std::vector<std::string> kept;
        std::string report; // empty: the list fails without a report
    };
    const Case cases[] = {
        { "Res/Script/Font/TTF_NoName.xml",
          false,
          { "First" },
          "KepGuiResManager (4) : Failed to find attribute. \"Name\".\n" },
        { "Res/Script/Font/TTF_NoBold.xml",
          false,
          { "First" },
          "KepGuiResManager (4) : Failed to find attribute. \"Bold\".\n" },
        { "Res/Script/Font/TTF_NoFace.xml",
          false,
          { "First" },
          "KepGuiResManager (4) : Failed to find attribute. \"Face\".\n" },
        { "Res/Script/Font/TTF_NoHeight.xml",
          false,
          { "First" },
          "KepGuiResManager (4) : Failed to find attribute. \"Height\".\n" },
        { "Res/Script/Font/TTF_NoList.xml", false, {}, "" },
        { "Res/Script/Font/TTF_Broken.xml", false, {}, "" },
        { "Res/Script/Font/Absent.xml", false, {}, "" },
        { "Res/Script/Font/BTF_NoPath.xml",
          true,
          { "Layout" },
          "KepGuiResManager (4) : Failed to find attribute. \"Path\".\n" },
        { "Res/Script/Font/BTF_BadIndex.xml", true, { "Layout" }, "KepGuiFont (5) : Error unknown Texture. \"1\".\n" },
        { "Res/Script/Font/BTF_MissingFile.xml", true, { "Layout" }, "" },
        { "Res/Script/Font/Absent.xml", true, {}, "" },
    };
    for (const Case& c : cases)
    {
        // The recorder runs through the whole table of cases, so the count before the load is also
        // the index of the first report this case adds.
        const size_t before = m_reports.Reports().size();
        KepGuiResManager fonts(&engine.engine);
        EXPECT_FALSE(c.bitmap ? fonts.LoadBitmapFontList(c.path) : fonts.LoadFontList(c.path)) << c.path;
        std::vector<std::string> kept;
        for (int index = 0; index < fonts.GetFontCount(); ++index)
            kept.push_back(fonts.GetFont(index)->GetName());
        EXPECT_EQ(c.kept, kept) << c.path;
        // Checks the exact number of new reports, so a second complaint about the same entry fails
        // as well.
        EXPECT_EQ(c.report.empty() ? 0u : 1u, m_reports.Reports().size() - before) << c.path;
        if (!c.report.empty())
        {
            EXPECT_EQ(c.report, ReportText(before)) << c.path;
        }
    }
}

// The device comes before the list here, so loading the three entries must make three D3DX fonts
// with no further device call.
TEST_F(FontList, FontsMadeWithADeviceGetTheirD3DXFontAtOnce)
{
    ASSERT_EQ(S_OK, manager.OnCreateDevice(&engine.direct3d.Device()));
    manager.SetLanguage("kr");
    ASSERT_TRUE(manager.LoadFontList("Res/Script/Font/TTF_Lang.xml"));
    ASSERT_EQ(3u, d3dx.d3dx.Fonts().size());
    const D3DXFONT_DESCW& description = d3dx.d3dx.Fonts()[0]->Description();
    EXPECT_EQ(std::wstring(L"NanumGothic"), description.FaceName);
    EXPECT_EQ(14, description.Height);
    EXPECT_EQ(400u, description.Weight);
    EXPECT_EQ(1u, description.MipLevels);
    EXPECT_EQ(DEFAULT_CHARSET, description.CharSet);
    // Compares addresses: the font hands out the very object the factory recorded for it.
    EXPECT_EQ(d3dx.d3dx.Fonts()[0].get(), manager.GetFont(0)->AsTrueTypeFont()->GetD3DXFont());
}

namespace
{

// The sample data tree as the data tool installs it, its scripts loose, read with the key of
// its own Config.ini.
class SampleFontLists : public testing::Test
{
protected:
    void SetUp() override
    {
        // The relative path resolves inside the sample tree, because m_cwd is constructed before
        // SetUp runs.
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        ASSERT_TRUE(config && config->SelectSection("Default"));
        const char* key = config->FindValue("DataKey");
        ASSERT_NE(nullptr, key);
        KepSetDataKey(key);
    }
    // Clears the key so that it does not stay set for tests that run later in the same process.
    void TearDown() override { KepSetDataKey(nullptr); }

    ScopedCurrentDirectory m_cwd{ GuiFixturesPath() + "/Sample" };
    GuiReportRecorder m_reports;
    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
};

}

// The sample lists give the same face and height for the seven languages tried, and the Digits
// font must have a glyph for ten characters, '0' to '9'.
TEST_F(SampleFontLists, LoadWithoutAReportInEveryLanguage)
{
    for (const char* language : { "en", "uk", "de", "es", "fr", "it", "kr" })
    {
        KepGuiResManager manager(&engine.engine);
        manager.SetLanguage(language);
        ASSERT_TRUE(manager.LoadFontList("Res/Script/Font/TTF.xml")) << language;
        ASSERT_TRUE(manager.LoadBitmapFontList("Res/Script/Font/BTF.xml")) << language;
        EXPECT_EQ(4, manager.GetFontCount());
        EXPECT_EQ(std::wstring(L"NanumGothic"), manager.GetDefaultFontFace());
        EXPECT_EQ(14, manager.GetDefaultFontHeight());
        KepGuiBitmapFont* digits = manager.GetFont(manager.FindFont("Digits"))->AsBitmapFont();
        ASSERT_NE(nullptr, digits);
        // The cast prints the digit itself in a failure message; a wchar_t would not come out as a
        // character on a narrow stream.
        for (wchar_t digit = L'0'; digit <= L'9'; ++digit)
            EXPECT_NE(nullptr, digits->FindGlyph(digit)) << static_cast<char>(digit);
    }
    EXPECT_TRUE(m_reports.Reports().empty());
}
