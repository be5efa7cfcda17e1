/*
 * Checks the table of quest talk lines: finding a line by its label, choosing its text by the
 * client's language, and what a broken or absent file leaves. The fixture writes an encrypted list
 * that the singleton loads, and the last test runs the sample installation through several
 * languages. The text is chosen while loading, so the language is set before each load.
 */
#include "client/MapMgr/talk/TalkInfoRes.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <gtest/gtest.h>

// The quest talk lines of Text_Quest.xml.
namespace
{

const char* const kTalkPath = "Res/Script/Text/Text_Quest.xml";

// Each line has an English and a French text that contain its label, so "QST_A" in French reads
// "Bonjour QST_A". Naming an attribute in the last parameter leaves it out.
std::string Talk(int index, const char* label, const char* without = "")
{
    std::string element = "<Talk";
    const std::pair<std::string, std::string> attributes[] = { { "INDEX", std::to_string(index) },
                                                               { "LABEL", label },
                                                               { "LEFT_IMG", "1" },
                                                               { "MIDDLE_IMG", "-1" },
                                                               { "RIGHT_IMG", "2" },
                                                               { "Text_en", std::string("Hello ") + label },
                                                               { "Text_fr", std::string("Bonjour ") + label } };
    for (const auto& attribute : attributes)
    {
        if (attribute.first != without)
            element += " " + attribute.first + "=\"" + attribute.second + "\"";
    }
    return element + "/>\n";
}

void ClearTalks()
{
    TalkInfoRes::GetInstance()->Clear();
}

class TalkLines : public testing::Test
{
protected:
    MapTableTree m_tree;
    ScopedReset m_talks{ &ClearTalks };
    TalkInfoRes* Talks() { return TalkInfoRes::GetInstance(); }
};

TEST_F(TalkLines, ALabelFindsItsFirstLineExactlyInTheClientsLanguage)
{
    ScopedLanguage french(CClientContext::LanguageFrench);
    m_tree.Write(kTalkPath, "<TalkList>\n" + Talk(0, "QST_A") + Talk(1, "QST_B") + Talk(2, "QST_A") + "</TalkList>\n");
    ASSERT_TRUE(Talks()->LoadTalkList());
    EXPECT_EQ(3, Talks()->GetCount());
    const TalkInfo* first = Talks()->FindByLabel("QST_A");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, first->m_index) << "the first of two lines with one label";
    EXPECT_EQ(L"Bonjour QST_A", first->m_text);
    EXPECT_EQ(std::vector<int>({ 1, -1, 2 }),
              std::vector<int>({ first->m_leftImg, first->m_middleImg, first->m_rightImg }));
    EXPECT_EQ(nullptr, Talks()->FindByLabel("qst_a")) << "labels keep their case";
    EXPECT_EQ(nullptr, Talks()->FindByLabel("QST_A "));
    EXPECT_EQ(nullptr, Talks()->FindByLabel(nullptr));
}

TEST_F(TalkLines, ALineMissingAnAttributeStopsTheListWithAReportKeepingTheLinesBeforeIt)
{
    m_tree.Write(kTalkPath, "<TalkList>\n" + Talk(0, "QST_A") + Talk(1, "QST_B", "RIGHT_IMG") + Talk(2, "QST_C") +
                                "</TalkList>\n");
    EXPECT_FALSE(Talks()->LoadTalkList());
    EXPECT_EQ(1, Talks()->GetCount());
    EXPECT_EQ(std::vector<std::string>({ "TalkInfoRes (3) : Failed to find attribute. \"RIGHT_IMG\".\n" }),
              m_tree.BoxTexts());

    // The count falls from 1 to 0, which shows that a load first drops the lines of the one
    // before. A missing text is as fatal as a missing image number, even though the French text is
    // there.
    m_tree.Write(kTalkPath, "<TalkList>\n" + Talk(0, "QST_A", "Text_en") + "</TalkList>\n");
    EXPECT_FALSE(Talks()->LoadTalkList()) << "a line without the client's language";
    EXPECT_EQ(0, Talks()->GetCount());
}

TEST_F(TalkLines, WithoutTheFileOrItsListEveryLabelGoesUnmatched)
{
    EXPECT_FALSE(Talks()->LoadTalkList());
    m_tree.Write(kTalkPath, "<Talks>\n" + Talk(0, "QST_A") + "</Talks>\n");
    EXPECT_FALSE(Talks()->LoadTalkList());
    EXPECT_EQ(nullptr, Talks()->FindByLabel("QST_A"));
    EXPECT_TRUE(m_tree.BoxTexts().empty());
}

TEST(SampleTalkLines, TheGuidesLinesLoadFromTheSampleTreeInEveryLanguage)
{
    SampleTree sample;
    ScopedReset talks(&ClearTalks);
    for (int language : { int(CClientContext::LanguageEnglishUK), int(CClientContext::LanguageGerman),
                          int(CClientContext::LanguageSpanish), int(CClientContext::LanguageFrench),
                          int(CClientContext::LanguageItalian), 3 })
    {
        // Each pass loads the list again, since the stored text belongs to the language of its
        // load. The guard restores the previous language at the end of the pass, before the next
        // one is set.
        ScopedLanguage scoped(language);
        EXPECT_TRUE(TalkInfoRes::GetInstance()->LoadTalkList()) << language;
        for (const char* label : { "QST_Guide_Hello_0", "QST_Guide_Hello_1", "QST_Guide_Hello_2", "QST_Guide_Match_0" })
        {
            const TalkInfo* talk = TalkInfoRes::GetInstance()->FindByLabel(label);
            ASSERT_NE(nullptr, talk) << label;
            EXPECT_FALSE(talk->m_text.empty()) << label;
        }
    }
    // One recorder covers all passes, so this single check holds for every language tried.
    EXPECT_TRUE(sample.boxes.Boxes().empty());
}

}
