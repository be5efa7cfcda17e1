// The real client killed while it saves its options (Alt+Enter rewrites Save/Option.ini and
// Save/ChatMacro.dat): after every kill each file is the old one or the new one whole, the
// installation's Save/Config.ini (which the client only reads) is as it was, and no temporary file
// of a save outlives the next start: a kill inside the save may leave one, the next start removes it.
#include "tests/support/files/TempDirectory.h"
#include "tests/support/screens/ClientDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

const char kMissing[] = "<missing>";
// What a save killed in its write left, planted before each start.
const char kCutTemp[] = "[Option]\r\nVersion=1\r\nLa";
const WORD kLeftAlt = 0x38;
const WORD kEnter = 0x1C;

// Told apart from what the client writes by its bare line ends; windowed, so Alt+Enter asks for
// full screen and the saved file differs in that line too.
const char kOldOptions[] = "[Option]\nVersion=1\nLang=Default\nDefaultID = \"old\"\nRememberID = T\n"
                           "EffectVolume=70\nBGMVolume=20\nGraphicObject=1\nGraphicTexture=1\nGraphicShadow=F\n"
                           "GraphicWindowed=T\nScreenShotFormat=1\nClipCursor=F\n";

std::string Contents(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return kMissing;
    return TempDirectory::ReadFile(path);
}

struct SavedFiles
{
    std::string options;
    std::string macros;
    std::string config;
};

SavedFiles ReadSaved(const TempDirectory& folder)
{
    return { Contents(folder.Join("Save/Option.ini")), Contents(folder.Join("Save/ChatMacro.dat")),
             Contents(folder.Join("Save/Config.ini")) };
}

const char* Outcome(const std::string& after, const std::string& before, const std::string& saved)
{
    if (after == before)
        return "old";
    return after == saved ? "new" : "cut";
}

// The moments a kill lands at, each found by a sign of the client's.
enum class Moment
{
    AsTheKeysGoIn, // frames running, Alt+Enter sent, nothing awaited
    SaveStarted,   // "options saving" traced
    SaveEnded,     // "options saved" traced
    Never,         // the save runs its course and the window is closed as a user would
};

const char* MomentName(Moment moment)
{
    switch (moment)
    {
    case Moment::AsTheKeysGoIn:
        return "as the keys go in";
    case Moment::SaveStarted:
        return "once the save started";
    case Moment::SaveEnded:
        return "once the save ended";
    case Moment::Never:
        return "never";
    }
    return "?";
}

class SaveRun
{
public:
    // A fresh installation with the old options and the cut temporary file a killed save left.
    void Prepare()
    {
        ASSERT_TRUE(ClientDriver::MakeInstallation(m_folder.Path()));
        ASSERT_TRUE(m_folder.WriteFile("Save/Option.ini", kOldOptions));
        ASSERT_TRUE(m_folder.WriteFile("Save/Option.ini.tmp", kCutTemp));
        m_before = ReadSaved(m_folder);
    }

    // Starts the client, asks for the save and ends the client at the moment.
    void Run(Moment moment)
    {
        ASSERT_TRUE(m_client.Start(m_folder.Path())) << m_client.ErrorText();
        // Frames run and the input devices are made once the first stage is entered.
        ASSERT_TRUE(m_client.WaitForLine("stage -1 -> ", 60000)) << m_client.ErrorText();
        if (moment == Moment::AsTheKeysGoIn)
        {
            PressAltEnter();
            ASSERT_TRUE(m_client.Kill());
            return;
        }
        // The first presses may come before DirectInput takes keys: pressed until the save shows.
        bool started = false;
        for (int attempt = 0; attempt < 20 && !started; ++attempt)
        {
            PressAltEnter();
            started = m_client.WaitForLine("options saving", 1000);
        }
        ASSERT_TRUE(started) << m_client.ErrorText();
        if (moment == Moment::SaveStarted)
        {
            ASSERT_TRUE(m_client.Kill());
            return;
        }
        ASSERT_TRUE(m_client.WaitForLine("options saved", 30000)) << m_client.ErrorText();
        if (moment == Moment::SaveEnded)
        {
            ASSERT_TRUE(m_client.Kill());
            return;
        }
        EXPECT_EQ(0u, m_client.Close()) << m_client.ErrorText();
    }

    // Starts the client once more and ends it once its first stage is entered, past the start-up's
    // clearing of what a killed save left.
    void StartAgain()
    {
        ClientDriver client;
        ASSERT_TRUE(client.Start(m_folder.Path())) << client.ErrorText();
        ASSERT_TRUE(client.WaitForLine("stage -1 -> ", 60000)) << client.ErrorText();
        ASSERT_TRUE(client.Kill());
    }

    const TempDirectory& Folder() const { return m_folder; }
    const SavedFiles& Before() const { return m_before; }

private:
    void PressAltEnter()
    {
        m_client.HoldKey(kLeftAlt, true);
        m_client.PressKey(kEnter);
        m_client.HoldKey(kLeftAlt, false);
    }

    TempDirectory m_folder;
    ClientDriver m_client;
    SavedFiles m_before;
};

}

TEST(SaveFaults, KillsWhileTheOptionsAreSavedLeaveEachFileOldOrNewWhole)
{
    // The new files as a save that runs its course writes them.
    SavedFiles saved;
    {
        SaveRun reference;
        ASSERT_NO_FATAL_FAILURE(reference.Prepare());
        ASSERT_NO_FATAL_FAILURE(reference.Run(Moment::Never));
        saved = ReadSaved(reference.Folder());
        EXPECT_EQ(std::string(kMissing), reference.Before().macros);
        EXPECT_NE(std::string::npos, saved.options.find("DefaultID = \"old\"\r\n")) << saved.options;
        EXPECT_NE(std::string::npos, saved.options.find("GraphicWindowed=F\r\n")) << saved.options;
        EXPECT_EQ(0u, saved.options.find("[Option]\r\n")) << saved.options;
        EXPECT_EQ(5216u, saved.macros.size());
        EXPECT_EQ(reference.Before().config, saved.config);
        EXPECT_EQ(kMissing, Contents(reference.Folder().Join("Save/Option.ini.tmp")));
    }

    const Moment moments[] = { Moment::AsTheKeysGoIn, Moment::SaveStarted, Moment::SaveEnded };
    const int rounds = 2;
    for (int round = 0; round < rounds; ++round)
    {
        for (Moment moment : moments)
        {
            SCOPED_TRACE(std::string("killed ") + MomentName(moment) + ", round " + std::to_string(round));
            SaveRun run;
            ASSERT_NO_FATAL_FAILURE(run.Prepare());
            ASSERT_NO_FATAL_FAILURE(run.Run(moment));
            const SavedFiles after = ReadSaved(run.Folder());
            // Which file each kill left, for the run's record.
            std::printf("killed %s, round %d: options %s, chat macros %s\n", MomentName(moment), round,
                        Outcome(after.options, run.Before().options, saved.options),
                        Outcome(after.macros, run.Before().macros, saved.macros));
            EXPECT_TRUE(after.options == run.Before().options || after.options == saved.options) << after.options;
            EXPECT_TRUE(after.macros == run.Before().macros || after.macros == saved.macros) << after.macros.size();
            EXPECT_EQ(run.Before().config, after.config);
            // The cut one planted is deleted at start-up; a kill inside the save may leave its own,
            // which the next start deletes without touching the saved files.
            const char* temps[] = { "Save/Option.ini.tmp", "Save/ChatMacro.dat.tmp" };
            bool left = false;
            for (const char* temp : temps)
            {
                const std::string contents = Contents(run.Folder().Join(temp));
                EXPECT_NE(kCutTemp, contents) << temp;
                left = left || contents != kMissing;
            }
            if (left)
            {
                std::printf("killed %s, round %d: a temporary file left, started again\n", MomentName(moment), round);
                ASSERT_NO_FATAL_FAILURE(run.StartAgain());
                for (const char* temp : temps)
                    EXPECT_EQ(kMissing, Contents(run.Folder().Join(temp))) << temp;
                const SavedFiles again = ReadSaved(run.Folder());
                EXPECT_EQ(after.options, again.options);
                EXPECT_EQ(after.macros, again.macros);
            }
            if (moment == Moment::SaveEnded)
            {
                // Both files were in place before the trace.
                EXPECT_EQ(saved.options, after.options);
                EXPECT_EQ(saved.macros, after.macros);
            }
        }
    }
}
