/*
 * Puts one fruit tree on the server and follows it through a shake: a shake request makes the
 * player its owner, and a result, an end request or the passing of time then finishes it. The
 * finishing requests carry no cell, so the server finds the tree by its owner. Tests wait for
 * fruit with GrowFruit, send requests with Ask and compare the recorded answers as text, or the
 * trace where no answer is due.
 */
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include "engine/include/KepExports.h"

#include <gtest/gtest.h>

// The quest map's fruit tree at cell (40, 30) = 28 00 1e 00, regrowing its fruit every second.
namespace
{

class FruitTrees : public testing::Test
{
protected:
    ScopedRandSeed m_seed{ 3 };
    MiniGameTree m_tree;
    ScopedFakeServer m_server;

    void SetUp() override
    {
        m_tree.WriteAll({}, { "Tree_Spawn 40 30" });
        Server()->Initialize();
        ASSERT_TRUE(Server()->GetTree(0)->IsActive());
    }
    // Static, like Tree, Ask and GrowFruit, so that the captureless lambdas given to RunUntil and
    // the case table can call them.
    static FakeServer* Server() { return FakeServer::GetInstance(); }
    static ServerFruitTree* Tree() { return Server()->GetTree(0); }
    RecordingMiniGameReceiver& Receiver() { return m_server.receiver; }
    static void Ask(const CSendPacket& request) { Server()->ProcessPacket(request); }
    static void GrowFruit()
    {
        ASSERT_TRUE(RunUntil([] { return Tree()->GetFruitCount() == 1; }, 2.0f));
    }
    // Each answer as "command bytes", every one on the tree entry.
    std::vector<std::string> Answers() const
    {
        std::vector<std::string> answers;
        for (const RecordedAnswer& answer : m_server.receiver.answers)
        {
            EXPECT_TRUE(answer.tree) << answer.command;
            answers.push_back(std::to_string(answer.command) + " " + HexOf(answer.body));
        }
        return answers;
    }
};

TEST_F(FruitTrees, AShakeWithFruitIsAnsweredAndTheResultDropsTheFruit)
{
    GrowFruit();
    Ask(ShakeRequest(40, 30));
    CSendPacket result(GameProtocol::kTreeResult);
    result.AddByte(2);
    result.AddShort(900);
    Ask(result);
    // The bytes 28 00 1e 00 name the cell; the last byte of 11306 is 1 with fruit and 0 without.
    // The 2 and the 900 of the result do not come back in 11330.
    EXPECT_EQ((std::vector<std::string>{ "11306 01 00 28 00 1e 00 01", "11330 01 00 28 00 1e 00 00 00" }), Answers());
    EXPECT_EQ(0, Tree()->GetFruitCount());
    // The result itself leaves the owner set; this update frees the tree for the next shake.
    Server()->Update(kFrame);
    EXPECT_EQ(ServerFruitTree::TREESTATE_IDLE, Tree()->GetState());
    EXPECT_EQ(-1, Tree()->GetOwner());
}

TEST_F(FruitTrees, AShakeWithoutFruitEndsByItselfAfterThreeSeconds)
{
    Ask(ShakeRequest(40, 30));
    EXPECT_EQ(std::vector<std::string>{ "11306 01 00 28 00 1e 00 00" }, Answers());
    // Exactly 3.0 s is not yet over the limit, so the ending takes one frame more.
    RunFor(3.0f);
    EXPECT_EQ(1u, Answers().size());
    Server()->Update(kFrame);
    EXPECT_EQ((std::vector<std::string>{ "11306 01 00 28 00 1e 00 00", "11325 01 00 28 00 1e 00 00 00" }), Answers());
    EXPECT_EQ(ServerFruitTree::TREESTATE_ENDING, Tree()->GetState());
}

TEST_F(FruitTrees, AnEndShakeWhileShakingEndsItAtOnce)
{
    GrowFruit();
    Ask(ShakeRequest(40, 30));
    Ask(Request(GameProtocol::kEndShake));
    EXPECT_EQ((std::vector<std::string>{ "11306 01 00 28 00 1e 00 01", "11325 01 00 28 00 1e 00 00 00" }), Answers());
    // The fruit stays for the next shake.
    EXPECT_EQ(1, Tree()->GetFruitCount());
}

TEST_F(FruitTrees, RequestsThatFindNoTreeToAnswerAreOnlyTraced)
{
    struct Case
    {
        const char* what;
        std::function<void()> before;
        CSendPacket request;
        const char* trace;
    };
    // An end request looks for the owner first and for the state second, so after a result it
    // still finds the tree and complains about its state. A second result in the same situation
    // reports no tree at all.
    const Case cases[] = {
        { "a cell without a tree", [] {}, ShakeRequest(41, 30),
          "A tree with ColX(41) & ColY(30) was not found on the server.\n" },
        { "a tree already shaking", [] { Ask(ShakeRequest(40, 30)); }, ShakeRequest(40, 30),
          "A tree was found with the right QvmIdx and X & Y position but it's not idle.\n" },
        { "an end without a shake", [] {}, Request(GameProtocol::kEndShake),
          "No tree with ownerID(1) was found, possible hacking attempt!\n" },
        { "an end after the result",
          []
          {
              GrowFruit();
              Ask(ShakeRequest(40, 30));
              Ask(Request(GameProtocol::kTreeResult));
          },
          Request(GameProtocol::kEndShake),
          "A fruit tree with ownerID(1) was found but its state was not TREESTATE_SHAKING.\n" },
        { "a result without a shake", [] {}, Request(GameProtocol::kTreeResult),
          "No tree with ownerID(1) was found, possible hacking attempt!\n" },
        { "a result on an empty tree", [] { Ask(ShakeRequest(40, 30)); }, Request(GameProtocol::kTreeResult),
          "Odd, ownerID is correct and tree is shaking but there's no more fruit..\n" },
        { "a second result",
          []
          {
              GrowFruit();
              Ask(ShakeRequest(40, 30));
              Ask(Request(GameProtocol::kTreeResult));
          },
          Request(GameProtocol::kTreeResult), "No tree with ownerID(1) was found, possible hacking attempt!\n" },
    };
    for (const Case& c : cases)
    {
        Server()->Stop();
        Server()->Initialize();
        c.before();
        // Counted after before(), whose own shake or result may already have been answered.
        const size_t answered = Receiver().answers.size();
        Ask(c.request);
        EXPECT_EQ(answered, Receiver().answers.size()) << c.what;
        EXPECT_STREQ(c.trace, KepGetTraceMsgA()) << c.what;
    }
}

TEST_F(FruitTrees, AnEmptyShakesTimeCountsTowardsTheNextFruit)
{
    // Equal limits fix the growing time at 5 s, and the restart below makes the server read them.
    m_tree.WriteAll({ { "Minimum_FruitSpawn_Time", "FLOAT 5.0" }, { "Maximum_FruitSpawn_Time", "FLOAT 5.0" } },
                    { "Tree_Spawn 40 30" });
    Server()->Stop();
    Server()->Initialize();
    Ask(ShakeRequest(40, 30));
    ASSERT_TRUE(RunUntil([] { return Tree()->GetState() == ServerFruitTree::TREESTATE_IDLE; }, 4.0f));
    // About 3 s of the 5 s were spent shaking: the fruit comes 2 s later, not 5.
    EXPECT_TRUE(RunUntil([] { return Tree()->GetFruitCount() == 1; }, 2.25f));
}

}
