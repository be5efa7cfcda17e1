/*
 * Checks that emotion files map a chat text to a type and a motion, and that pet settings reach
 * g_userInfo. AccountFiles reads small files with faults, SampleAccountFiles the files of the
 * sample installation. Both change the current directory through a member, which is constructed
 * before SetUp runs, so relative paths already resolve there.
 */
#include "client/data/CEmotionList.h"
#include "tests/data/AccountFixture.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace
{

// The account fixture tree (fixtures/data-account): pet settings and emotion lists with faults.
class AccountFiles : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        KepSetDataKey("Korvel account fixtures");
    }

    void TearDown() override
    {
        m_emotions.Clear();
        AccountTest::TearDown();
    }

    ScopedCurrentDirectory m_cwd{ TestProgramPath("fixtures/data-account") };
    CEmotionList m_emotions;
};

TEST_F(AccountFiles, EmotionFileTypesTextsExactlyAndKeepsTheLastOfARepeatedText)
{
    ASSERT_TRUE(m_emotions.Load("Res/Script/Word/Emotion.xml", "_en"));
    struct Case
    {
        const wchar_t* text;
        int type;
        const char* motion;
    };
    // A text in the list gives its type and motion, any other gives type 0 and a null motion. "T"
    // is found and "TT" is not, so a text has to match as a whole. The empty text is an entry like
    // the others.
    const Case cases[] = {
        { L"T", 7, "MT_QVM_EMO_LOVE" }, { L"TT", 0, nullptr },  { L":)", 1, "MT_Fun" },
        { L"xD", 0, nullptr },          { L"", 2, "MT_Angry" }, { L"!!", 0, nullptr },
    };
    for (const Case& c : cases)
    {
        // Narrows the text character by character, which works only while the cases stay within
        // ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        EXPECT_EQ(c.type, m_emotions.GetEmotionType(c.text));
        if (c.motion != nullptr)
            EXPECT_STREQ(c.motion, m_emotions.GetEmotionMotion(c.text));
        else
            EXPECT_EQ(nullptr, m_emotions.GetEmotionMotion(c.text));
    }
}

TEST_F(AccountFiles, EmotionFileMissingOrWithoutItsListFails)
{
    EXPECT_FALSE(m_emotions.Load("Res/Script/Word/Emotion.xml", "_de"));
    EXPECT_FALSE(m_emotions.Load("Res/Script/Word/EmotionNoList.xml", "_en"));
}

TEST_F(AccountFiles, PetSettingsFiles)
{
    struct Case
    {
        const char* path;
        bool loaded;
        int minPercent;
        int fullStomach;
        size_t boxes;
    };
    // A failed load can leave values behind: without its key the file fails with one message box,
    // but the 60 is already stored. A missing file fails without a box and stores nothing.
    const Case cases[] = {
        { "Res/Script/ETC/Pet.ini", true, 60, 50, 0 },      { "Res/Script/ETC/PetNoDefault.ini", true, 0, 0, 0 },
        { "Res/Script/ETC/PetNoKey.ini", false, 60, 0, 1 }, { "Res/Script/ETC/PetZero.ini", true, 70, 0, 0 },
        { "Res/Script/ETC/Missing.ini", false, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Clears what the previous case loaded, so a 0 below means the file gave no value.
        g_userInfo.ResetForTests();
        MessageBoxRecorder boxes;
        EXPECT_EQ(c.loaded, g_userInfo.LoadPetSpeedIni(c.path));
        EXPECT_EQ(c.minPercent, g_userInfo.GetMinSpeedPercent());
        EXPECT_EQ(c.fullStomach, g_userInfo.GetFullSpeedStomach());
        EXPECT_EQ(c.boxes, boxes.Boxes().size());
    }
    // Rests on the last case above, which left the full-speed stomach at 0. With a positive value
    // there, an empty stomach would no longer be sure to give full speed.
    CPetInfo hungry;
    hungry.m_stomach = 0;
    EXPECT_FLOAT_EQ(1.0f, hungry.GetSpeedFactor()) << "no full-speed stomach: full speed";
}

// The sample installation's own files, read as the client reads them at start-up.
class SampleAccountFiles : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
    }

    ScopedCurrentDirectory m_cwd{ ShellFixturesPath() + "/Sample" };
};

TEST_F(SampleAccountFiles, PetSettingsAndEveryLanguagesEmotionsLoad)
{
    EXPECT_TRUE(g_userInfo.LoadPetSettings());
    EXPECT_EQ(60, g_userInfo.GetMinSpeedPercent());
    EXPECT_EQ(50, g_userInfo.GetFullSpeedStomach());
    for (const char* suffix : { "_en", "_uk", "_de", "_es", "_fr", "_it" })
    {
        SCOPED_TRACE(suffix);
        // A new list for each language, so an entry loaded for an earlier one cannot answer for a
        // later one.
        CEmotionList emotions;
        EXPECT_TRUE(emotions.Load("Res/Script/Word/Emotion.xml", suffix));
        EXPECT_EQ(7, emotions.GetEmotionType(L"<3"));
    }
}

TEST_F(SampleAccountFiles, TextsOfTheAccountExistInEveryLanguage)
{
    for (int language : { 3, 2, 4, 5, 6, 7 })
    {
        SCOPED_TRACE(language);
        g_clientContext.SetLanguage(language);
        ASSERT_TRUE(g_clientContext.LoadTextTables());
        for (const char* key : { "MSG_CHAT_BLOCK", "MSG_CHAT_UNBLOCK", "MSG_CHAT_ALL_BLOCK", "MSG_CHAT_ALL_UNBLOCK",
                                 "MSG_STATS_CHANGED", "APPERR_FIND_EMOTICON_LIST" })
        {
            const wchar_t* text = g_clientContext.GetText(key);
            EXPECT_TRUE(text != nullptr && text[0] != L'\0') << key;
        }
        // Unloads before the next language is loaded, so a text missing there cannot be answered
        // from this one's tables.
        g_clientContext.UnloadTextTables();
    }
}

}
