/*
 * Checks how the client context reads, applies and saves its options and chat macros. InitOptions
 * takes them from Save/Option.ini and Save/ChatMacro.dat, or stays with the defaults, and passes
 * the volumes on to the sound. SaveOptions writes both files and then applies the display mode,
 * while SaveChatMacros writes the macros alone; each file goes through a temporary name first. The
 * context is one global object, so tests call Reset between saving and InitOptions to prove that a
 * value came from the disk. DisplayLog takes the place of the engine and the cursor clip and
 * records what a save asks of them.
 */
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/ICursorClip.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each test runs in an empty folder of its own, where the context keeps Save/.
class ClientContextOptions : public ShellContextTest
{
protected:
    TempDirectory m_folder;
    // Must be declared after m_folder: members are built in this order and destroyed in reverse,
    // so the folder exists before it becomes current and outlasts this object.
    ScopedCurrentDirectory m_cwd{ m_folder.Path() };
    RecordingClientSound sound;

    CClientOptions& Options() { return g_clientContext.GetOptions(); }

    // Joins a header and a macro area of zeros. The counted string constructor keeps zero bytes,
    // which a plain literal would end at.
    static std::string MacroFile(const std::string& header, size_t macroBytes)
    {
        return header + std::string(macroBytes, '\0');
    }

    // Builds the 16 bytes at the start of a macro file: four letters, then three 32-bit numbers
    // copied as they lie in memory, low byte first on Windows. Header(100, 10, 260) announces
    // version 100 and ten macros of 260 two-byte units.
    static std::string Header(uint32_t version, uint32_t count, uint32_t units)
    {
        std::string header = "CHAT";
        for (uint32_t value : { version, count, units })
            header.append(reinterpret_cast<const char*>(&value), 4);
        return header;
    }
};

// Only compared, never used as a window: the tests look for this same value in clipCalls.
const HWND kEngineWindow = reinterpret_cast<HWND>(0x1234);

// The engine's display switches and the cursor clips, as start-up hands them to the context.
class DisplayLog : public ICursorClip
{
public:
    DisplayLog()
    {
        ON_CALL(engine, GetWindowHandle()).WillByDefault(testing::Return(kEngineWindow));
        ON_CALL(engine, SetFullScreen(testing::_))
            .WillByDefault(
                [this](bool fullScreen)
                {
                    fullScreenCalls.push_back(fullScreen ? 1 : 0);
                    return fullScreenResult;
                });
    }

    BOOL ClipCursorToWindow(HWND window) override
    {
        clipCalls.push_back(window);
        return TRUE;
    }

    // A NiceMock stays silent about engine calls that have no expectation, so only the two calls
    // set up in the constructor matter here.
    testing::NiceMock<MockKepEngine> engine;
    std::vector<int> fullScreenCalls;
    std::vector<HWND> clipCalls;
    // What SetFullScreen answers: 0 means the switch worked, and 1 makes the context report a
    // failed switch.
    int fullScreenResult = 0;
    // Both links come after the engine and the logs, so they are destroyed first and do not
    // outlive what they point to.
    ScopedHandDown<IKepEngine, SetDisplayEngine> engineLink{ &engine };
    ScopedHandDown<ICursorClip, SetCursorClip> clipLink{ this };
};

}

TEST_F(ClientContextOptions, DefaultsStayWithoutAnOptionsFile)
{
    // Succeeds in an empty folder too; whether a file was read is told by AreOptionsLoaded.
    EXPECT_TRUE(g_clientContext.InitOptions());
    EXPECT_FALSE(g_clientContext.AreOptionsLoaded());
    EXPECT_FALSE(g_clientContext.AreChatMacrosLoaded());
    EXPECT_EQ(25, Options().m_bgmVolume);
    EXPECT_EQ(75, Options().m_effectVolume);
    EXPECT_EQ(2, Options().m_graphicObject);
    EXPECT_EQ(2, Options().m_graphicTexture);
    EXPECT_EQ(1, Options().m_graphicShadow);
    EXPECT_EQ(1, Options().m_windowed);
    EXPECT_EQ(0, Options().m_screenShotFormat);
    EXPECT_EQ(0, Options().m_clipCursor);
    EXPECT_EQ(0, Options().m_rememberId);
    EXPECT_EQ(-1, g_clientContext.GetLanguageOption());
    EXPECT_EQ(-1, g_clientContext.GetGameMode());
    EXPECT_EQ(1, g_clientContext.GetLoginOption());
    // The volumes reach the sound even so.
    EXPECT_EQ(25, sound.GetBGMVolume());
    EXPECT_EQ(75, sound.GetEffectVolume());
}

TEST_F(ClientContextOptions, ReadsTheOptionsFile)
{
    struct Case
    {
        const char* lang;
        int option;
        const char* screenShot;
        int format;
    };
    // Five of the names map to the numbers 2, 4, 5, 6 and 7; the others give -1, real languages
    // such as Korean and En_US included. ScreenShotFormat is held within 0 and 1: 7 becomes 1 and
    // -3 becomes 0.
    const Case cases[] = {
        { "German", 2, "1", 1 },  { "en_uk", 4, "7", 1 },    { "Spanish", 5, "0", 0 },
        { "French", 6, "-3", 0 }, { "Italian", 7, "1", 1 },  { "Korean", -1, "0", 0 },
        { "En_US", -1, "0", 0 },  { "Klingon", -1, "0", 0 }, { "Default", -1, "0", 0 },
    };
    for (const Case& c : cases)
    {
        // The literal is split after \xA9 because the a of "agol" is a hex digit and would be
        // taken into the escape. C3 A9 is one letter in UTF-8, which the context must turn into
        // the single unit 00E9.
        m_folder.WriteFile("Save/Option.ini", std::string("[Option]\nVersion=7\nLang=") + c.lang +
                                                  "\nDefaultID = \"Sm\xC3\xA9"
                                                  "agol\"\nRememberID = T\nEffectVolume=10\n"
                                                  "BGMVolume=20\nGraphicObject=1\nGraphicTexture=0\nGraphicShadow=F\n"
                                                  "GraphicWindowed=F\nScreenShotFormat=" +
                                                  c.screenShot + "\nClipCursor=T\n");
        // Clears what the case before left, so that a key this file failed to deliver cannot pass
        // on an old value.
        g_clientContext.Reset();
        EXPECT_TRUE(g_clientContext.InitOptions()) << c.lang;
        EXPECT_TRUE(g_clientContext.AreOptionsLoaded());
        EXPECT_EQ(c.option, g_clientContext.GetLanguageOption()) << c.lang;
        EXPECT_EQ(c.format, Options().m_screenShotFormat) << c.lang;
        EXPECT_EQ(7u, Options().m_version);
        EXPECT_EQ(std::wstring(L"Sm\u00e9agol"), std::wstring(Options().m_userId));
        EXPECT_EQ(1, Options().m_rememberId);
        EXPECT_EQ(10, Options().m_effectVolume);
        EXPECT_EQ(20, Options().m_bgmVolume);
        EXPECT_EQ(1, Options().m_graphicObject);
        EXPECT_EQ(0, Options().m_graphicTexture);
        EXPECT_EQ(0, Options().m_graphicShadow);
        EXPECT_EQ(0, Options().m_windowed);
        EXPECT_EQ(1, Options().m_clipCursor);
        EXPECT_EQ(20, sound.GetBGMVolume());
        EXPECT_EQ(10, sound.GetEffectVolume());
    }
}

TEST_F(ClientContextOptions, MissingKeysKeepTheirDefaultsAndLongIdsAreCut)
{
    // Seventeen letters for a field that keeps twelve, so the ID ends at l. The file has no other
    // key, which leaves the volume and the window mode at their defaults.
    m_folder.WriteFile("Save/Option.ini", "[Option]\nDefaultID = \"abcdefghijklmnopq\"\n");
    g_clientContext.InitOptions();
    EXPECT_EQ(std::wstring(L"abcdefghijkl"), std::wstring(Options().m_userId));
    EXPECT_EQ(25, Options().m_bgmVolume);
    EXPECT_EQ(1, Options().m_windowed);

    // Eleven letters are followed by a character of two UTF-16 units, the twelfth and thirteenth.
    // A cut after twelve would keep half of the pair, so the whole character goes and eleven
    // letters remain.
    g_clientContext.SetUserIdText(L"abcdefghijk\xD83D\xDE00z");
    EXPECT_EQ(std::wstring(L"abcdefghijk"), std::wstring(Options().m_userId));

    // Quotes and backslashes survive the round trip.
    g_clientContext.SetUserIdText(L"a\"b\\c;d");
    ASSERT_TRUE(g_clientContext.SaveOptions());
    // Empties the ID in memory, so the text compared below has been through the file. Its
    // semicolon is worth testing as well, since many INI readers start a comment there.
    g_clientContext.Reset();
    g_clientContext.InitOptions();
    EXPECT_EQ(std::wstring(L"a\"b\\c;d"), std::wstring(Options().m_userId));
}

TEST_F(ClientContextOptions, SavedOptionsReadBackTheSame)
{
    g_clientContext.InitOptions();
    // This value does not survive: the save writes Version=1 whatever stands here, and 1 is read
    // back below.
    Options().m_version = 9;
    // From here on each option differs from its default, so a key lost in writing or reading would
    // show up as the default value.
    Options().m_bgmVolume = 40;
    Options().m_effectVolume = 60;
    Options().m_graphicObject = 0;
    Options().m_graphicTexture = 1;
    Options().m_graphicShadow = 0;
    Options().m_windowed = 0;
    Options().m_screenShotFormat = 1;
    Options().m_clipCursor = 1;
    Options().m_rememberId = 1;
    g_clientContext.SetUserIdText(L"Pl\u00e4yer");
    g_clientContext.SetLanguageOption(6);
    g_clientContext.SetChatMacro(0, L"gg");
    ASSERT_TRUE(g_clientContext.SaveOptions());
    // An empty result means that no temporary file with content stayed behind.
    EXPECT_EQ("", TempDirectory::ReadFile(m_folder.Join("Save/Option.ini.tmp")));
    std::string file = TempDirectory::ReadFile(m_folder.Join("Save/Option.ini"));
    // Position 0 pins the start of the file to exactly these lines, in this order and with CRLF
    // ends. The keys that follow are checked only by reading them back.
    EXPECT_EQ(0u, file.find("[Option]\r\nVersion=1\r\nLang=French\r\nDefaultID = \"Pl\xC3\xA4"
                            "yer\"\r\nRememberID = T\r\n"
                            "EffectVolume=60\r\nBGMVolume=40\r\n"))
        << file;

    g_clientContext.Reset();
    g_clientContext.InitOptions();
    EXPECT_EQ(1u, Options().m_version);
    EXPECT_EQ(40, Options().m_bgmVolume);
    EXPECT_EQ(60, Options().m_effectVolume);
    EXPECT_EQ(0, Options().m_graphicObject);
    EXPECT_EQ(1, Options().m_graphicTexture);
    EXPECT_EQ(0, Options().m_graphicShadow);
    EXPECT_EQ(0, Options().m_windowed);
    EXPECT_EQ(1, Options().m_screenShotFormat);
    EXPECT_EQ(1, Options().m_clipCursor);
    EXPECT_EQ(1, Options().m_rememberId);
    EXPECT_EQ(std::wstring(L"Pl\u00e4yer"), std::wstring(Options().m_userId));
    EXPECT_EQ(6, g_clientContext.GetLanguageOption());
    // SaveChatMacros was not called, so it was SaveOptions that wrote the macro file.
    EXPECT_TRUE(g_clientContext.AreChatMacrosLoaded());
    EXPECT_EQ(std::wstring(L"gg"), std::wstring(g_clientContext.GetChatMacro(0)));
}

TEST_F(ClientContextOptions, SavingAppliesTheDisplayModeAndTheCursorClip)
{
    DisplayLog display;
    g_clientContext.InitOptions();
    Options().m_windowed = 0;
    ASSERT_TRUE(g_clientContext.SaveOptions());
    // The log was already running during InitOptions, so this single entry shows that start-up
    // switches nothing. Windowed 0 turns into a request for full screen, 1.
    EXPECT_EQ(std::vector<int>{ 1 }, display.fullScreenCalls);
    // The order matters: the clip is given null first and the engine's window after it.
    EXPECT_EQ((std::vector<HWND>{ nullptr, kEngineWindow }), display.clipCalls);
    EXPECT_FALSE(g_clientContext.DidDisplaySwitchFail());
    display.fullScreenResult = 1;
    // The save counts as a success even when the engine refuses the mode, because the files were
    // written; the refusal shows only in DidDisplaySwitchFail.
    ASSERT_TRUE(g_clientContext.SaveOptions());
    EXPECT_TRUE(g_clientContext.DidDisplaySwitchFail());
    // A later switch that works leaves it set for the rest of the run; only start-up clears it.
    display.fullScreenResult = 0;
    ASSERT_TRUE(g_clientContext.SaveOptions());
    // Every save asks the engine again, even with the mode unchanged: three saves, three entries.
    EXPECT_EQ((std::vector<int>{ 1, 1, 1 }), display.fullScreenCalls);
    EXPECT_TRUE(g_clientContext.DidDisplaySwitchFail());
    g_clientContext.InitOptions();
    EXPECT_FALSE(g_clientContext.DidDisplaySwitchFail());
}

TEST_F(ClientContextOptions, AFailedWriteKeepsTheOldFilesAndTheDisplayMode)
{
    DisplayLog display;
    g_clientContext.InitOptions();
    ASSERT_TRUE(g_clientContext.SaveOptions());
    std::string saved = TempDirectory::ReadFile(m_folder.Join("Save/Option.ini"));
    // Forgets the switch made by the first save, so that an entry found at the end could only come
    // from the failed one.
    display.fullScreenCalls.clear();
    // A folder in the way of the temporary file makes the write fail.
    ASSERT_TRUE(m_folder.MakeFolder("Save/Option.ini.tmp"));
    Options().m_bgmVolume = 99;
    EXPECT_FALSE(g_clientContext.SaveOptions());
    EXPECT_EQ(saved, TempDirectory::ReadFile(m_folder.Join("Save/Option.ini")));
    // Writing comes before switching, so a save that cannot write returns without touching the
    // display.
    EXPECT_TRUE(display.fullScreenCalls.empty());
}

// Each of the two files is replaced whole: a temporary file a killed save left is overwritten and
// gone after the next save, and a save that cannot make its temporary file leaves the old file.
TEST_F(ClientContextOptions, EachSavedFileIsTheOldOneOrTheNewOneWhole)
{
    struct Case
    {
        const char* name;
        const char* file;
        // True puts a folder under the temporary name, so that no file can be created there. False
        // leaves the first half of a good file there, as a save stopped midway would.
        bool tempBlocked;
        bool saved;
    };
    const Case cases[] = {
        { "options after a killed save", "Save/Option.ini", false, true },
        { "options with the temporary name taken", "Save/Option.ini", true, false },
        { "chat macros after a killed save", "Save/ChatMacro.dat", false, true },
        { "chat macros with the temporary name taken", "Save/ChatMacro.dat", true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, since files left by the case before would change
        // what InitOptions reads.
        TempDirectory folder;
        ScopedCurrentDirectory cwd(folder.Path());
        g_clientContext.InitOptions();
        const bool options = std::string(c.file) == "Save/Option.ini";
        auto save = [options]() { return options ? g_clientContext.SaveOptions() : g_clientContext.SaveChatMacros(); };
        ASSERT_TRUE(save());
        const std::string old = TempDirectory::ReadFile(folder.Join(c.file));
        const std::string temp = std::string(c.file) + ".tmp";
        if (c.tempBlocked)
        {
            ASSERT_TRUE(folder.MakeFolder(temp));
        }
        else
        {
            ASSERT_TRUE(folder.WriteFile(temp, old.substr(0, old.size() / 2)));
        }
        // Both values change in each case, whichever save is under test. What comes back
        // afterwards tells which of them that save wrote.
        Options().m_bgmVolume = 61;
        g_clientContext.SetChatMacro(3, L"new");
        EXPECT_EQ(c.saved, save());
        g_clientContext.Reset();
        g_clientContext.InitOptions();
        if (c.saved)
        {
            EXPECT_NE(old, TempDirectory::ReadFile(folder.Join(c.file)));
            // Asks for the attributes, since reading alone could not tell a missing file from an
            // empty one.
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.Join(temp).c_str()));
            // SaveOptions brings back 61. SaveChatMacros does not write the volume, so after Reset
            // it is 25 again. Macro 3 returns either way, because both saves write the macros.
            EXPECT_EQ(options ? 61 : 25, Options().m_bgmVolume);
            EXPECT_EQ(std::wstring(L"new"), g_clientContext.GetChatMacro(3));
        }
        else
        {
            EXPECT_EQ(old, TempDirectory::ReadFile(folder.Join(c.file)));
            EXPECT_EQ(25, Options().m_bgmVolume);
            // This holds for the options case too, where nothing blocks the macro file: a save
            // that fails on Option.ini does not go on to write the macros.
            EXPECT_EQ(std::wstring(L""), g_clientContext.GetChatMacro(3));
        }
    }
}

TEST_F(ClientContextOptions, ChatMacroFileHasItsFixedForm)
{
    g_clientContext.InitOptions();
    std::wstring longMacro(300, L'm');
    // Macro 9 is the last of the ten, so its place in the file also proves the spacing of those
    // before it. Of the 300 letters 259 are kept, which leaves the last of 260 units for the
    // closing zero.
    g_clientContext.SetChatMacro(9, longMacro.c_str());
    EXPECT_EQ(259u, std::wstring(g_clientContext.GetChatMacro(9)).size());
    ASSERT_TRUE(g_clientContext.SaveChatMacros());
    std::string file = TempDirectory::ReadFile(m_folder.Join("Save/ChatMacro.dat"));
    // 16 bytes of header and 10 macros of 260 units at 2 bytes each: 16 + 5200.
    ASSERT_EQ(5216u, file.size());
    EXPECT_EQ(Header(100, 10, 260), file.substr(0, 16));
    EXPECT_EQ(std::string("m\0", 2), file.substr(16 + 9 * 520, 2));
    // Macro 9 starts at 16 + 9 * 520 = 4696 and its last unit at 5214, so these two zero bytes are
    // the end of the file.
    EXPECT_EQ(std::string("\0\0", 2), file.substr(16 + 9 * 520 + 259 * 2, 2));

    // Empties the macro in memory, so that the long text can only come from the file.
    g_clientContext.SetChatMacro(9, L"");
    ASSERT_TRUE(g_clientContext.LoadChatMacros());
    EXPECT_EQ(longMacro.substr(0, 259), std::wstring(g_clientContext.GetChatMacro(9)));
}

TEST_F(ClientContextOptions, MalformedChatMacroFilesAreIgnored)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first four cases have a macro area of the right size, 5200 bytes, so only the header can
    // get them refused. The fifth stops one byte short of a full header.
    const Case cases[] = {
        { "wrong magic", MacroFile("CHAP" + Header(100, 10, 260).substr(4), 5200) },
        { "wrong version", MacroFile(Header(101, 10, 260), 5200) },
        { "wrong count", MacroFile(Header(100, 9, 260), 5200) },
        { "wrong length", MacroFile(Header(100, 10, 256), 5200) },
        { "header cut short", Header(100, 10, 260).substr(0, 15) },
        { "empty", "" },
    };
    for (const Case& c : cases)
    {
        g_clientContext.Reset();
        // Set before the load to show that a refused file changes no macro.
        g_clientContext.SetChatMacro(0, L"kept");
        m_folder.WriteFile("Save/ChatMacro.dat", c.bytes);
        EXPECT_FALSE(g_clientContext.LoadChatMacros()) << c.name;
        EXPECT_EQ(std::wstring(L"kept"), std::wstring(g_clientContext.GetChatMacro(0))) << c.name;
    }
}

// A file cut short after its header fills the macros it reaches; the rest stay as they were. What
// follows the macros is not read.
TEST_F(ClientContextOptions, AChatMacroFileReadsTheMacrosItHolds)
{
    struct Case
    {
        const char* name;
        size_t macroBytes;
        std::vector<std::wstring> expected;
    };
    // Each macro of the file is "m<index>" followed by zeros; before reading, each one is "old".
    const std::wstring old = L"old";
    // The bytes of the file go over the old text in place, in whole units. With 3 * 520 + 2 bytes
    // the fourth macro receives its first unit only, so "old" turns into "mld". One more byte is
    // half a unit and changes nothing.
    const Case cases[] = {
        { "whole", 5200, { L"m0", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"m7", L"m8", L"m9" } },
        { "longer", 5201, { L"m0", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"m7", L"m8", L"m9" } },
        { "cut inside the fourth macro's text",
          3 * 520 + 2,
          { L"m0", L"m1", L"m2", L"mld", old, old, old, old, old, old } },
        { "cut inside the second unit of the fourth",
          3 * 520 + 3,
          { L"m0", L"m1", L"m2", L"mld", old, old, old, old, old, old } },
        { "cut after the fourth", 4 * 520, { L"m0", L"m1", L"m2", L"m3", old, old, old, old, old, old } },
        { "header only", 0, { old, old, old, old, old, old, old, old, old, old } },
    };
    std::string macros;
    for (int macro = 0; macro < CClientContext::ChatMacroCount; ++macro)
    {
        // Two bytes to a unit, low byte first: the letter goes to byte 0 and the digit to byte 2,
        // with the zero high bytes between them.
        std::string buffer(CClientContext::ChatMacroUnits * 2, '\0');
        buffer[0] = 'm';
        buffer[2] = char('0' + macro);
        macros += buffer;
    }
    // One byte past the ten macros, reached only by the case of 5201 bytes.
    macros += "x";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_clientContext.Reset();
        for (int macro = 0; macro < CClientContext::ChatMacroCount; ++macro)
            g_clientContext.SetChatMacro(macro, old.c_str());
        m_folder.WriteFile("Save/ChatMacro.dat", Header(100, 10, 260) + macros.substr(0, c.macroBytes));
        EXPECT_TRUE(g_clientContext.LoadChatMacros());
        for (int macro = 0; macro < CClientContext::ChatMacroCount; ++macro)
            EXPECT_EQ(c.expected[size_t(macro)], std::wstring(g_clientContext.GetChatMacro(macro))) << macro;
    }
}

TEST_F(ClientContextOptions, DefaultChatMacrosComeFromTheTextTable)
{
    // The texts are found relative to the current folder, so the test leaves its own empty one
    // before loading them.
    ScopedCurrentDirectory fixtures(ShellFixturesPath() + "/Install");
    ASSERT_TRUE(LoadFixtureTexts(3));
    // The table has no text for this macro, so it must end up empty and not keep "old".
    g_clientContext.SetChatMacro(5, L"old");
    g_clientContext.SetDefaultChatMacros();
    EXPECT_EQ(std::wstring(L"Hello!"), std::wstring(g_clientContext.GetChatMacro(0)));
    EXPECT_EQ(std::wstring(L"Thank you!"), std::wstring(g_clientContext.GetChatMacro(2)));
    // The fixture table has three macro texts: the others stay empty.
    EXPECT_EQ(std::wstring(L""), std::wstring(g_clientContext.GetChatMacro(3)));
    EXPECT_EQ(std::wstring(L""), std::wstring(g_clientContext.GetChatMacro(5)));
}
