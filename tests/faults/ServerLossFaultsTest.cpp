// The real client against a development server that goes away at a place a player can be: the
// server closes the connection, or stops answering without closing it, either when the client's
// request arrives (--fault) or on a cue the test writes once the place shows (--cue). Each case
// checks what the client does: the one box it shows and its text, no second box over it, the main
// window answering while the box stands, and then, OK pressed, the client ending by itself with
// exit code 0 or staying on the screen it was on. Each case prints a line of the table the
// closing note gives: case, what the client did, what was expected, the time it took.
//
// CI runs four cases, a close and a silence at the login server's and at the game server's end
// (the login, the channel's character login, a match in play, the shop's checkout);
// KORVEL_FAULTS_ALL=1 runs every place (see docs/testing.md).
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/screens/ClientRoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace
{

// The texts of the sample text table (data/Res/Script/Text/Text_Gui.xml) as the client traces a
// box: its line breaks written "\n".
const char kLost[] = "The connection to the server was lost.\\nThe game will now close.";
const char kConnectFailed[] = "Could not connect to the server.";
const char kCharLoginFailed[] = "The character could not enter the channel.";
const char kNoResponse[] = "The server did not answer. Please try again later.";
const char kBuying[] = "Buying...";

// Where the client is walked before the loss.
enum class Place
{
    Login,
    CharSelect,
    MainMenu,
    Lobby,
    GameRoom,
    Match,
    ChatRoom,
    HouseRoom,
    Shop,
    Pocket,
};

// What the case does at the place: a cue written, or the place's request made (which the server
// meets with its --fault).
enum class Trigger
{
    Cue,
    Login,     // the id and password typed and Enter: 4001
    Connect,   // btConnect of the character selection: 4201 to the channel's server
    Purchase,  // the shop's checkout: 7015
    Transmute, // the recipe of the pocket's third recipe tab mixed: 9150 once the item cube has opened
};

struct LossCase
{
    const char* name;
    Place place;
    Trigger trigger;
    // The server's --fault, or the cue line.
    const char* fault;
    // The one box the client shows.
    const char* box;
    // OK ends the client; else it stays on stage.
    bool quits;
    int stage;
    // The longest the box may take after the trigger: the session's own time-out, and more for a
    // loaded machine.
    DWORD boxWithinMs;
    // Run in CI; the rest with KORVEL_FAULTS_ALL=1.
    bool inCi;
    // The box the place's request shows itself, which the loss's box replaces; null: none.
    const char* before = nullptr;
};

// The table: the connection's loss at each place (the session shows the server's disconnect and
// quits on OK, whatever box stood), and silence where a wait of the client's times out.
const LossCase kCases[] = {
    { "login screen, the login server closes on the login", Place::Login, Trigger::Login, "close login kLogin", kLost,
      true, 0, 30000, true },
    { "login screen, the login server is silent on the login", Place::Login, Trigger::Login, "silence login kLogin",
      kConnectFailed, true, 0, 60000, false },
    { "character selection, the login server closes", Place::CharSelect, Trigger::Cue, "close login", kLost, true, 0,
      30000, false },
    { "character selection, the channel is silent on the character's login", Place::CharSelect, Trigger::Connect,
      "silence game kCharacterLogin", kCharLoginFailed, false, 2, 60000, true },
    { "main menu, the game server closes", Place::MainMenu, Trigger::Cue, "close game", kLost, true, 0, 30000, false },
    { "lobby, the game server closes", Place::Lobby, Trigger::Cue, "close game", kLost, true, 0, 30000, false },
    { "game room, the game server closes", Place::GameRoom, Trigger::Cue, "close game", kLost, true, 0, 30000, false },
    { "match in play, the game server closes", Place::Match, Trigger::Cue, "close game", kLost, true, 0, 30000, true },
    { "chat room, the game server closes", Place::ChatRoom, Trigger::Cue, "close game", kLost, true, 0, 30000, false },
    { "house room, the game server closes", Place::HouseRoom, Trigger::Cue, "close game", kLost, true, 0, 30000,
      false },
    { "shop, the game server closes on the purchase", Place::Shop, Trigger::Purchase, "close game kBuyProducts", kLost,
      true, 0, 30000, false, kBuying },
    { "shop, the game server is silent on the purchase", Place::Shop, Trigger::Purchase, "silence game kBuyProducts",
      kNoResponse, false, 9, 60000, true, kBuying },
    { "pocket, the game server closes on a transmutation", Place::Pocket, Trigger::Transmute, "close game kTransmute",
      kLost, true, 0, 30000, false },
    { "pocket, the game server is silent on a transmutation", Place::Pocket, Trigger::Transmute,
      "silence game kTransmute", kNoResponse, false, 12, 60000, false },
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

// The default script with the recipe's materials all held (its trout one short there), so that a
// transmutation can be asked for; empty when the script could not be read or changed.
std::string ScriptWithMaterials(TempDirectory& folder)
{
    const std::string program = DevServerProcess::ProgramPath();
    std::ifstream in(program.substr(0, program.find_last_of('/')) + "/DevServer.script", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string shortTrout = "record i32 507 u8 8 i32 9001 u8 2 i32 4 ";
    const size_t at = script.find(shortTrout);
    if (at == std::string::npos)
        return std::string();
    script.replace(at, shortTrout.size(), "record i32 507 u8 8 i32 9001 u8 2 i32 5 ");
    if (!folder.WriteFile("Materials.script", script))
        return std::string();
    return folder.Join("Materials.script");
}

size_t CountFrom(const std::string& text, size_t from, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The text of the first box shown in the trace from the offset on, past the boxes skipped ("" when
// none).
std::string BoxFrom(const std::string& trace, size_t from, const char* skipped)
{
    const std::string shown = "message box shown, mode ";
    for (size_t at = trace.find(shown, from); at != std::string::npos; at = trace.find(shown, at + 1))
    {
        const size_t text = trace.find(": ", at);
        const size_t end = trace.find('\n', at);
        const std::string box = trace.substr(text + 2, end - text - 2);
        if (skipped == nullptr || box != skipped)
            return box;
    }
    return std::string();
}

// The window takes a message within the time: its frame loop runs. Not "abort if hung": a box
// traced at the end of a blocking wait comes before the loop's next look at its messages, and a
// connection lost during a wait shows its box while the wait goes on to its time-out (the
// login's 15 s the longest), so the time covers that wait and a loaded machine.
bool WindowAnswers(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) != 0;
}

class ServerLossRun
{
public:
    explicit ServerLossRun(const LossCase& c) : m_case(c) {}

    // The installation, the server with the case's fault, the client started and walked to the
    // place.
    testing::AssertionResult Reach()
    {
        const std::string cue = m_folder.Join("cues.txt");
        std::string arguments = "--cue \"" + cue + "\"";
        if (m_case.trigger != Trigger::Cue)
            arguments += std::string(" --fault \"") + m_case.fault + "\"";
        if (m_case.place == Place::Match)
            m_road.UseMatchInput("auto:2");
        m_road.UseServerArguments(arguments);
        std::string script;
        if (m_case.place == Place::Pocket)
        {
            script = ScriptWithMaterials(m_folder);
            if (script.empty())
                return testing::AssertionFailure() << "the default script with the recipe's materials was not made";
        }
        bool reached =
            m_road.Prepare(m_folder.Path(), script, true) && m_road.StartClient() && m_road.ReachLogin(60000);
        if (reached && m_case.place != Place::Login)
            reached = m_road.LogIn("player", "password");
        if (reached && m_case.place >= Place::MainMenu)
            reached = m_road.Connect();
        if (reached && m_case.place >= Place::Lobby)
            reached = m_road.EnterLobby();
        switch (m_case.place)
        {
        case Place::GameRoom:
            reached = reached && m_road.MakeGameRoom("Lost");
            break;
        case Place::Match:
            reached = reached && m_road.MakeGameRoom("Lost") && m_road.StartMatch();
            break;
        case Place::ChatRoom:
            reached = reached && m_road.WaitForLobbyRows(6, 30000) && m_road.JoinChatRoom(4);
            break;
        case Place::HouseRoom:
            reached = reached && m_road.WaitForLobbyRows(6, 30000) && m_road.JoinHouseRoom(3);
            break;
        case Place::Shop:
            reached = reached && m_road.EnterShop();
            break;
        case Place::Pocket:
            reached = reached && m_road.EnterShop() && m_road.EnterPocket();
            break;
        default:
            break;
        }
        if (!reached)
            return testing::AssertionFailure() << m_road.Failure();
        return testing::AssertionSuccess();
    }

    // The loss set off; from then on the client's trace is the case's.
    testing::AssertionResult SetOff()
    {
        m_from = m_road.Client().ErrorText().size();
        m_start = GetTickCount();
        switch (m_case.trigger)
        {
        case Trigger::Cue:
            if (!m_folder.WriteFile("cues.txt", std::string(m_case.fault) + "\n"))
                return testing::AssertionFailure() << "the cue file could not be written";
            break;
        case Trigger::Login:
            if (!m_road.SendLogin("player", "password"))
                return testing::AssertionFailure() << m_road.Failure();
            break;
        case Trigger::Connect:
            // Made again should the click be missed; the client blocks while it waits.
            for (int attempt = 0; attempt < 5 && !m_road.Server().WaitForTranscript("<- kCharacterLogin", 0); ++attempt)
            {
                m_road.ClickConnect();
                m_road.Server().WaitForTranscript("<- kCharacterLogin", 5000);
            }
            break;
        case Trigger::Purchase:
            if (!m_road.CheckOutShopProduct(5, 0))
                return testing::AssertionFailure() << m_road.Failure();
            break;
        case Trigger::Transmute:
            if (!m_road.StartPocketTransmutation(2, 0))
                return testing::AssertionFailure() << m_road.Failure();
            break;
        }
        if (!m_road.Server().WaitForTranscript(" by a fault ", 60000))
            return testing::AssertionFailure() << "the fault did not set off:\n"
                                               << m_road.Server().ReadTranscript() << "\nclient:\n"
                                               << Trace();
        // The times are the loss's: from here.
        m_start = GetTickCount();
        return testing::AssertionSuccess();
    }

    // Until the client traced the loss's box (past the one its request showed), or ended, or the
    // time is up.
    bool WaitForBox()
    {
        const auto shown = [this] { return !BoxFrom(Trace(), m_from, m_case.before).empty(); };
        return m_road.WaitUntil(shown, m_case.boxWithinMs) || shown();
    }

    // The box's OK until the client traced the answer.
    bool AnswerOk()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            if (CountFrom(Trace(), m_from, "message box answered") > 0)
                return true;
            if (m_road.Client().HasExited())
                return false;
            m_road.ClickMessageBoxOk();
            m_road.WaitUntil([this] { return CountFrom(Trace(), m_from, "message box answered") > 0; }, 2000);
        }
        return CountFrom(Trace(), m_from, "message box answered") > 0;
    }

    std::string Trace() { return m_road.Client().ErrorText(); }
    // Seconds since the loss.
    size_t From() const { return m_from; }
    double Seconds() const { return double(GetTickCount() - m_start) / 1000.0; }
    ClientRoad& Road() { return m_road; }

private:
    const LossCase& m_case;
    TempDirectory m_folder;
    ClientRoad m_road;
    size_t m_from = 0;
    DWORD m_start = 0;
};

bool RunsAllCases()
{
    const char* all = std::getenv("KORVEL_FAULTS_ALL");
    return all != nullptr && std::string(all) == "1";
}

}

class ServerLossFaults : public testing::TestWithParam<LossCase>
{
};

TEST_P(ServerLossFaults, ShowsOneBoxAndQuitsOrStaysAsTheSessionSays)
{
    const LossCase& c = GetParam();
    if (!c.inCi && !RunsAllCases())
        GTEST_SKIP() << "runs with KORVEL_FAULTS_ALL=1";
    ServerLossRun run(c);
    ASSERT_TRUE(run.Reach());
    ASSERT_TRUE(run.SetOff());
    ClientRoad& road = run.Road();
    ASSERT_TRUE(run.WaitForBox()) << "no box within " << c.boxWithinMs << " ms\n" << run.Trace();
    const double boxSeconds = run.Seconds();
    const std::string box = BoxFrom(run.Trace(), run.From(), c.before);
    EXPECT_EQ(c.box, box) << run.Trace();
    EXPECT_FALSE(road.Client().HasExited()) << run.Trace();
    EXPECT_TRUE(WindowAnswers(road.Client().Window())) << "the window did not answer while the box stood";
    ASSERT_TRUE(run.AnswerOk()) << run.Trace() << "\ndevelopment server:\n" << road.Server().ReadTranscript();

    std::string outcome;
    if (c.quits)
    {
        const bool ended =
            road.WaitUntil([&] { return road.Client().HasExited(); }, 30000) || road.Client().HasExited();
        EXPECT_TRUE(ended) << "the client did not end after OK\n" << run.Trace();
        const DWORD code = road.Client().Close(10000);
        EXPECT_EQ(0u, code) << run.Trace();
        outcome = ended ? "ended, exit code " + std::to_string(code) : "did not end";
    }
    else
    {
        // The screen stays and takes input again: the box is gone and the window answers.
        EXPECT_EQ(c.stage, road.CurrentStage()) << run.Trace();
        EXPECT_FALSE(road.Client().HasExited());
        EXPECT_TRUE(WindowAnswers(road.Client().Window()));
        outcome = "stayed on stage " + std::to_string(road.CurrentStage());
    }
    const std::string trace = run.Trace();
    // No second box over the first: one shown (after the request's own, which it replaced), any
    // later one refused while it stood.
    EXPECT_EQ(c.before != nullptr ? 2u : 1u, CountFrom(trace, run.From(), "message box shown")) << trace;
    EXPECT_EQ(std::string::npos, trace.find("[message box]", run.From())) << trace;
    if (HasFailure())
        std::printf("development server:\n%s\nclient:\n%s\n", road.Server().ReadTranscript().c_str(), trace.c_str());
    std::printf("| %s | box \"%s\" after %.1f s, %u refused; OK: %s | \"%s\", OK: %s | %.1f s |\n", c.name, box.c_str(),
                boxSeconds, unsigned(CountFrom(trace, run.From(), "message box refused")), outcome.c_str(), c.box,
                c.quits ? "quit" : ("stay on stage " + std::to_string(c.stage)).c_str(), run.Seconds());
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Places, ServerLossFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LossCase>& info)
                         { return "Case" + std::to_string(info.index); });
