/*
 * Checks how talk scripts are loaded from an index or a single file, and how a cursor then reads
 * them out. The tests write small ini files into a temporary tree, load them through the
 * TalkScriptMgr singleton and compare the labels, texts and picture numbers it gives back. Loading
 * fills the list of scripts; SelectTalk must then succeed before a line can be read, and NextLine
 * moves on from there. Scripts and cursor live in that one shared instance, so each test holds a
 * ScopedReset built on ClearScripts. The last test goes through MapMatchMaps and the sample tree
 * instead.
 */
#include "client/MapMgr/talk/TalkScriptMgr.h"
#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <gtest/gtest.h>

// The tutorials' talk scripts: the index, the script files and the cursor the tutorial moves.
namespace
{

const char* const kIndexPath = "Res/Script/Talk/TalkList.ini";

// A free function, since ScopedReset is handed its address and Clear needs the singleton to be
// called on.
void ClearScripts()
{
    TalkScriptMgr::GetInstance()->Clear();
}

class TalkScripts : public testing::Test
{
protected:
    MapTableTree m_tree;
    // Declared after m_tree, so it is destroyed before the tree is.
    ScopedReset m_scripts{ &ClearScripts };
    static TalkScriptMgr* Scripts() { return TalkScriptMgr::GetInstance(); }
    // Labels in the order the manager holds its scripts, so comparing the whole vector checks
    // count and order together.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (int n = 0; n < Scripts()->GetScriptCount(); ++n)
            labels.push_back(Scripts()->GetScript(n)->m_label);
        return labels;
    }
    // A script of one line, "<label> says n".
    void WriteScript(const std::string& path, const std::string& label) const
    {
        m_tree.Write(path, "[Default]\r\nTALK_LABEL = " + label + "\r\n[Line]\r\nPIC_LEFT = 3\r\nTALK0 = \"" + label +
                               " says 0\"\r\n");
    }
};

TEST_F(TalkScripts, TheIndexLoadsTheFilesOfTheEntriesItHasAndSkipsWhatCannotBeRead)
{
    WriteScript("Res/Script/Talk/A.ini", "First");
    WriteScript("Res/Script/Talk/B.ini", "Second");
    WriteScript("Res/Script/Talk/C.ini", "Third");
    m_tree.Write("Res/Script/Talk/NoDefault.ini", "[Line]\r\nTALK0 = Lost\r\n");
    // The count of 5 admits indexes 0 to 4, so entries 3 and 4 fail because of their files, not
    // their numbers. B.ini is a good script: the label Second would turn up if the key TALK_FILE1x
    // were taken as entry 1.
    m_tree.Write(kIndexPath, "[Default]\r\nTALK_CNT = 5\r\nTALK_FILE0 = Res/Script/Talk/A.ini\r\n"
                             "TALK_FILE2 = Res/Script/Talk/C.ini\r\nTALK_FILE3 = Res/Script/Talk/Missing.ini\r\n"
                             "TALK_FILE4 = Res/Script/Talk/NoDefault.ini\r\nTALK_FILE1x = Res/Script/Talk/B.ini\r\n");
    Scripts()->LoadIndex(kIndexPath);
    EXPECT_EQ(std::vector<std::string>({ "First", "Third" }), Labels())
        << "entry 1 has no key; a missing file and one without Default are skipped";

    Scripts()->LoadIndex("Res/Script/Talk/Nothing.ini");
    EXPECT_TRUE(Labels().empty()) << "a new index clears the scripts even when it cannot be read";
}

TEST_F(TalkScripts, EntriesAreTakenByTheirIndexBelowTheCountInIndexOrder)
{
    WriteScript("Res/Script/Talk/A.ini", "First");
    WriteScript("Res/Script/Talk/B.ini", "Second");
    WriteScript("Res/Script/Talk/C.ini", "Third");
    struct Case
    {
        const char* what;
        const char* entries;
        std::vector<std::string> labels;
    };
    // The second case lists keys 7, 0, 2 for the files C, A, B; by index that is A, B, C, hence
    // First, Second, Third. Its count is the largest unsigned 32-bit value, which would be -1 if
    // kept in a signed int.
    const Case cases[] = {
        { "a sparse index of eight keeps entries 0 and 7",
          "TALK_CNT = 8\r\nTALK_FILE0 = Res/Script/Talk/A.ini\r\nTALK_FILE7 = Res/Script/Talk/B.ini\r\n",
          { "First", "Second" } },
        { "a huge count takes what the keys name, in index order, not key order",
          "TALK_CNT = 4294967295\r\nTALK_FILE7 = Res/Script/Talk/C.ini\r\nTALK_FILE0 = Res/Script/Talk/A.ini\r\n"
          "TALK_FILE2 = Res/Script/Talk/B.ini\r\n",
          { "First", "Second", "Third" } },
        { "an entry at the count is not one",
          "TALK_CNT = 3\r\nTALK_FILE0 = Res/Script/Talk/A.ini\r\nTALK_FILE3 = Res/Script/Talk/B.ini\r\n",
          { "First" } },
        { "keys compare without case; a padded or signed number names no entry",
          "TALK_CNT = 9\r\ntalk_file1 = Res/Script/Talk/A.ini\r\nTALK_FILE07 = Res/Script/Talk/B.ini\r\n"
          "TALK_FILE-2 = Res/Script/Talk/C.ini\r\nTALK_FILE = Res/Script/Talk/C.ini\r\n",
          { "First" } },
        { "no count, no entries", "TALK_FILE0 = Res/Script/Talk/A.ini\r\n", {} },
    };
    for (const Case& c : cases)
    {
        // Every case overwrites the same index file. Loading it again drops the scripts of the
        // case before, so labels do not add up from case to case.
        m_tree.Write(kIndexPath, std::string("[Default]\r\n") + c.entries);
        Scripts()->LoadIndex(kIndexPath);
        EXPECT_EQ(c.labels, Labels()) << c.what;
    }
}

TEST_F(TalkScripts, EachSectionAfterDefaultIsALineWhoseTextsEndAtTheFirstMissingKey)
{
    // Sections repeat the name Line, and each one must stay a line of its own. The first skips
    // TALK1, the second has no pictures and the third has no keys at all.
    m_tree.Write("Res/Script/Talk/Lines.ini",
                 "[Default]\r\nTALK_LABEL = Intro\r\n"
                 "[Line]\r\nPIC_LEFT = 1\r\nPIC_MID = 2\r\nPIC_RIGHT = 4\r\nTALK0 = \"Zero\"\r\nTALK2 = \"Two\"\r\n"
                 "[Line]\r\nTALK0 = \"Alone\"\r\n[Line]\r\n");
    Scripts()->LoadTalkFile("Res/Script/Talk/Lines.ini");
    ASSERT_EQ(1, Scripts()->GetScriptCount());
    const TalkScript* script = Scripts()->GetScript(0);
    ASSERT_EQ(3u, script->m_lines.size());
    EXPECT_EQ(std::vector<std::string>({ "Zero" }), script->m_lines[0].m_texts) << "no TALK1: TALK2 is never read";
    EXPECT_EQ(std::vector<int>({ 1, 2, 4 }),
              std::vector<int>({ script->m_lines[0].m_left, script->m_lines[0].m_middle, script->m_lines[0].m_right }));
    // A picture key that is left out reads as -1, which keeps it apart from picture 0.
    EXPECT_EQ(std::vector<int>({ -1, -1, -1 }),
              std::vector<int>({ script->m_lines[1].m_left, script->m_lines[1].m_middle, script->m_lines[1].m_right }));
    EXPECT_TRUE(script->m_lines[2].m_texts.empty());
}

TEST_F(TalkScripts, TheCursorWalksTheSelectedScriptAndGoesInactiveAfterItsLastLine)
{
    m_tree.Write("Res/Script/Talk/Intro.ini",
                 "[Default]\r\nTALK_LABEL = INTRO\r\n[Line]\r\nPIC_LEFT = 5\r\nTALK0 = \"Hi\"\r\n");
    m_tree.Write("Res/Script/Talk/Two.ini",
                 "[Default]\r\nTALK_LABEL = Two\r\n[Line]\r\nTALK0 = \"One\"\r\n[Line]\r\nTALK0 = \"Two\"\r\n");
    Scripts()->LoadTalkFile("Res/Script/Talk/Intro.ini");
    Scripts()->LoadTalkFile("Res/Script/Talk/Two.ini");
    int left = 0, middle = 0, right = 0;

    EXPECT_EQ(nullptr, Scripts()->GetLineText(0)) << "inactive before a selection";
    ASSERT_TRUE(Scripts()->SelectTalk("intro")) << "labels compare without case";
    EXPECT_STREQ("Hi", Scripts()->GetLineText(0));
    EXPECT_EQ(nullptr, Scripts()->GetLineText(1));
    Scripts()->GetLinePictures(&left, &middle, &right);
    EXPECT_EQ(std::vector<int>({ 5, -1, -1 }), std::vector<int>({ left, middle, right }));

    EXPECT_FALSE(Scripts()->SelectTalk("Outro"));
    EXPECT_STREQ("Hi", Scripts()->GetLineText(0)) << "an unknown label leaves the cursor";

    // Intro has a single line, so one step already passes its end.
    Scripts()->NextLine();
    EXPECT_FALSE(Scripts()->IsActive());
    EXPECT_EQ(nullptr, Scripts()->GetLineText(0));
    // The variables still hold 5, -1, -1 from the earlier call; left turning to -1 shows that the
    // call writes its outputs even when no line is current.
    Scripts()->GetLinePictures(&left, &middle, &right);
    EXPECT_EQ(std::vector<int>({ -1, -1, -1 }), std::vector<int>({ left, middle, right }));

    // A selection works again after a script has run out, and starts at the first line: one step
    // reaches the second, whose text is Two.
    ASSERT_TRUE(Scripts()->SelectTalk("TWO"));
    Scripts()->NextLine();
    EXPECT_STREQ("Two", Scripts()->GetLineText(0));
    // Called while the cursor still stands on a line, so going inactive here is due to Clear and
    // not to running out of lines.
    Scripts()->Clear();
    EXPECT_FALSE(Scripts()->IsActive()) << "the cursor goes with the scripts";
    EXPECT_EQ(nullptr, Scripts()->GetLineText(0));
}

TEST(SampleTalkScripts, TheMatchLoadsAndClearsTheTutorialsScriptsThroughTheMaps)
{
    SampleTree sample;
    ScopedReset scripts(&ClearScripts);
    MapMatchMaps maps(MapMgr::GetInstance());
    // Loaded through the maps but checked on the singleton, which shows that both work on the same
    // scripts.
    maps.LoadTalkScripts(kIndexPath);
    ASSERT_EQ(2, TalkScriptMgr::GetInstance()->GetScriptCount());
    ASSERT_TRUE(TalkScriptMgr::GetInstance()->SelectTalk("TK_Tuto_Move"));
    // Index 1 is the second text of the first line; the cursor has not moved since the selection.
    EXPECT_STREQ("Use the arrow keys to run to the ball.", TalkScriptMgr::GetInstance()->GetLineText(1));
    maps.ClearTalkScripts();
    EXPECT_EQ(0, TalkScriptMgr::GetInstance()->GetScriptCount());
}

}
