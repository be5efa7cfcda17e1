/*
 * Covers key scripts from text to played input: parsing lines of time, key and hold, loading them
 * from a file, and turning them into one input record per frame. A failed parse has to leave the
 * script empty and name the line at fault, and loading puts the file's path in front of that
 * message. Playback goes through a source built on the parsed script, whose clock moves by the
 * milliseconds given to each Fill, so the frames depend on the order of the calls.
 */
#include "client/Tennis/input/CMatchKeyScript.h"

#include "client/Tennis/players/CTennisPlayer.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

bool Parse(CMatchKeyScript* script, const std::string& text, std::string* error)
{
    // Passes the length along, so a zero byte inside the text reaches the parser instead of ending
    // the text.
    return script->Parse(text.data(), text.size(), error);
}

// The record as one line: "x z | shots | extras".
std::string Describe(const MatchInputRecord& record)
{
    std::string text = std::to_string(static_cast<int>(record.m_axisX)) + " " +
                       std::to_string(static_cast<int>(record.m_axisZ)) + " |";
    for (uint8_t pressed : record.m_shotPressed)
        text += " " + std::to_string(pressed);
    text += " |";
    for (uint8_t pressed : record.m_extraPressed)
        text += " " + std::to_string(pressed);
    return text;
}

}

TEST(MatchKeyScript, ReadsPressesWithCommentsBlankLinesLineEndsAndAnyCase)
{
    CMatchKeyScript script;
    std::string error;
    ASSERT_TRUE(Parse(&script, "# a serve\r\n\r\n1000 s 0\r\n  200\tLEFT 800   # wide\n3500 pagedown 5", &error))
        << error;
    // Presses stay in the order of the text: the one at 1000 ms comes before the one at 200 ms.
    const std::vector<CMatchKeyScript::Press>& presses = script.GetPresses();
    ASSERT_EQ(3u, presses.size());
    EXPECT_EQ(1000u, presses[0].m_atMs);
    EXPECT_EQ(CMatchKeyScript::kShotS, presses[0].m_key);
    EXPECT_EQ(200u, presses[1].m_atMs);
    EXPECT_EQ(CMatchKeyScript::kLeft, presses[1].m_key);
    EXPECT_EQ(800u, presses[1].m_holdMs);
    EXPECT_EQ(CMatchKeyScript::kExtraPageDown, presses[2].m_key);
    EXPECT_EQ(5u, presses[2].m_holdMs);
}

TEST(MatchKeyScript, RefusesWhatIsNotAPressNamingTheLineAndKeepsNothing)
{
    struct Case
    {
        std::string text;
        const char* error;
    };
    // 207 characters, all but a few of them comment: the limit applies to the line as written,
    // before the comment is dropped.
    const std::string longLine = "1 S 0 #" + std::string(200, 'x');
    std::string manyPresses;
    // The <= adds one press more than allowed, so the last line is the one refused.
    for (size_t press = 0; press <= CMatchKeyScript::kMaxPresses; ++press)
        manyPresses += "1 S 0\n";
    // Errors may be fragments, since they are searched for in the message. The times and holds
    // just past their limits, 3600001 and 600001, stand beside one too large for 32 bits. The text
    // with the zero byte gives its length, 13, because a plain literal would end at that byte.
    const Case cases[] = {
        { "1 S 0\n2 Q 0\n", "line 2: unknown key \"Q\"" },
        { "1 S\n", "line 1: expected \"<at ms> <key> <hold ms>\", found 2 words" },
        { "1 S 0 0\n", "found 4 words" },
        { "-5 S 0\n", "line 1: the time \"-5\" is not a whole number" },
        { "3600001 S 0\n", "the time \"3600001\"" },
        { "99999999999 S 0\n", "the time \"99999999999\"" },
        { "1.5 S 0\n", "the time \"1.5\"" },
        { "1 S 600001\n", "the hold \"600001\"" },
        { "1 S x\n", "the hold \"x\"" },
        { std::string("1 S 0\n2 A\0 0\n", 13), "line 2: a control byte" },
        { longLine, "line 1: longer than 200 characters" },
        { manyPresses, "line 4097: more than 4096 presses" },
        { std::string(CMatchKeyScript::kMaxBytes + 1, ' '), "more than 65536" },
    };
    for (const Case& c : cases)
    {
        CMatchKeyScript script;
        // Fills the script first, so the empty list checked below shows that a failure drops the
        // old presses too. It also shows that the error pointer may be null.
        ASSERT_TRUE(Parse(&script, "1 S 0", nullptr));
        std::string error;
        EXPECT_FALSE(Parse(&script, c.text, &error)) << c.error;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_TRUE(script.GetPresses().empty()) << c.error;
    }
}

TEST(MatchKeyScript, LoadsAFileAndNamesOneItCannotRead)
{
    TempDirectory folder;
    const std::string path = folder.Join("keys.txt");
    ASSERT_TRUE(folder.WriteFile("keys.txt", "100 Space 0\n"));
    CMatchKeyScript script;
    std::string error;
    ASSERT_TRUE(script.Load(path.c_str(), &error)) << error;
    EXPECT_EQ(1u, script.GetPresses().size());

    // Overwrites the same file with a line that lacks its hold, so the message can be checked with
    // the path in front.
    ASSERT_TRUE(folder.WriteFile("keys.txt", "100 Space\n"));
    EXPECT_FALSE(script.Load(path.c_str(), &error));
    EXPECT_EQ(path + ": line 1: expected \"<at ms> <key> <hold ms>\", found 2 words", error);
    EXPECT_FALSE(script.Load(folder.Join("none.txt").c_str(), &error));
    EXPECT_EQ(folder.Join("none.txt") + ": cannot be opened", error);
}

TEST(MatchKeyScript, PlaysArrowsForTheirHoldAndOtherKeysInTheFrameTheyGoDown)
{
    CMatchKeyScript script;
    ASSERT_TRUE(Parse(&script,
                      "0 Left 250\n100 Right 50\n300 S 999\n300 Home 0\n450 Down 0\n460 Up 500\n599 D 0\n600 A 0\n",
                      nullptr));
    CScriptMatchInput source(script);
    // Frames of 100 ms, one paused; Right wins over Left and Down over Up.
    const struct
    {
        float ms;
        const char* record;
    } frames[] = {
        { 100, "-1 0 | 0 0 0 0 | 0 0 0 0" }, { 100, "1 0 | 0 0 0 0 | 0 0 0 0" }, { 100, "-1 0 | 0 0 0 0 | 0 0 0 0" },
        { 0, "0 0 | 0 0 0 0 | 0 0 0 0" },    { 100, "0 0 | 1 0 0 0 | 1 0 0 0" }, { 100, "0 -1 | 0 0 0 0 | 0 0 0 0" },
        { 100, "0 1 | 0 0 0 1 | 0 0 0 0" },  { 100, "0 1 | 0 1 0 0 | 0 0 0 0" }, { 300, "0 1 | 0 0 0 0 | 0 0 0 0" },
        { 100, "0 0 | 0 0 0 0 | 0 0 0 0" },
    };
    int frame = 0;
    for (const auto& step : frames)
    {
        // Zeroed for each frame, so a press cannot carry over from the record before.
        MatchInputRecord record{};
        source.Fill(nullptr, nullptr, step.ms, &record);
        EXPECT_EQ(step.record, Describe(record)) << "frame " << frame << " ending at " << source.GetClockMs();
        ++frame;
    }
}
