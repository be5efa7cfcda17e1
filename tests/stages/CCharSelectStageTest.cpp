/*
 * Drives the character selection stage through a real session connected to a scripted server on
 * the loopback, and checks what the stage shows, stores in g_userInfo and sends back. Test packets
 * are built field by field with CSendPacket. They usually travel through the socket and the
 * session's packet pump, and in one test go straight to OnPacket. Answers to requests that a click
 * provokes are queued on the server before the click, since the test runs on the same thread as
 * the stage. What the stage sent is then read from the server's record of received commands.
 */
#include "tests/stages/SessionStageFixture.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiCtrlCharSlot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{

// The part of a character record that the tests vary; CharacterList fills in the rest with fixed
// values.
struct ListedChar
{
    int32_t id;
    const wchar_t* name;
    // Signed so that -1 can stand for a model the client does not know yet; the stage then has to
    // ask for the character's details.
    int8_t model;
    uint8_t named;
    uint8_t deletable;
};

// The fields go out in the order they are added, with no names or tags, so inserting or reordering
// one shifts everything behind it. An empty vector gives a valid list of zero characters, which is
// how a new account is played.
CSendPacket CharacterList(const std::vector<ListedChar>& chars)
{
    CSendPacket packet(kCharacterList);
    packet.AddInt(7);
    packet.AddInt(12000);
    packet.AddByte(3);
    // The header repeats the first character's id, or 0 when there is nobody to name.
    packet.AddInt(chars.empty() ? 0 : chars[0].id);
    packet.AddByte(0);
    packet.AddByte(uint8_t(chars.size()));
    for (const ListedChar& entry : chars)
    {
        packet.AddInt(entry.id);
        packet.AddWString(entry.name, 12);
        packet.AddByte(12);
        packet.AddByte(entry.named);
        packet.AddByte(entry.deletable);
        packet.AddInt(5400);
        // A model of -1 travels as the byte 255 and is expected to read back as -1 in m_charType.
        packet.AddByte(uint8_t(entry.model));
        for (int part = 0; part < 12; ++part)
            packet.AddInt(0);
    }
    return packet;
}

// Channels of type 1 on the given port.
CSendPacket ChannelList(uint16_t port, int16_t load)
{
    CSendPacket packet(kChannelList);
    packet.AddByte(1);
    packet.AddShort(11);
    packet.AddByte(1);
    packet.AddWString(L"127.0.0.1", 256);
    // A port above 32767 turns negative here but keeps its sixteen bits, so an ephemeral port of
    // the test server survives the cast.
    packet.AddShort(int16_t(port));
    packet.AddShort(load);
    return packet;
}

// Turns a built packet into a received one by copying its raw bytes, so that a test can hand it to
// OnPacket without the server or the session in between.
CReceivePacket AsReceived(const CSendPacket& sent)
{
    CReceivePacket packet;
    std::memcpy(packet.GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    return packet;
}

class CharSelectStageTest : public SessionStageFixture
{
protected:
    // If an assertion fails here, gtest skips the test body, so no test runs with a null stage.
    void SetUp() override
    {
        SessionStageFixture::SetUp();
        // Queued before connecting, because ConnectServer holds this thread while it waits for the
        // connection to be ready.
        server.SendKeyPlain();
        ASSERT_TRUE(sessions.Main()->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
        // Entered last: opening the stage sends a channel request at once, which needs the
        // connected session.
        stage = Enter<CCharSelectStage>(CStageManager::StageCharSelect);
    }

    // The server sends the packet; the session pumps until it has gone down the packet road.
    void Serve(const CSendPacket& packet)
    {
        server.Send({ ScriptedServer::Packet(packet) });
        // A failed ASSERT leaves only this helper; the calling test carries on and may report
        // further failures.
        ASSERT_TRUE(sessions.Main()->WaitForPacket(packet.GetCommand(), 5000)) << packet.GetCommand();
    }

    // Requests of a command the server has received, once `atLeast` of them came.
    std::vector<ScriptedServer::Received> Requests(int16_t command, size_t atLeast = 0)
    {
        // With 0 this is a snapshot of what has arrived so far. Otherwise it waits for the given
        // number and then for the server to go idle, so surplus requests are counted too and a
        // test for an exact number can fail on them.
        if (atLeast > 0)
        {
            server.AwaitCommand(command, ScriptedServer::kDefaultWait, atLeast);
            EXPECT_TRUE(server.WaitIdle());
        }
        std::vector<ScriptedServer::Received> matching;
        for (const ScriptedServer::Received& received : server.GetReceived())
        {
            if (received.command == command)
                matching.push_back(received);
        }
        return matching;
    }

    bool Enabled(int id) { return stage->GetControl(id)->GetEnabled(); }

    // Expected texts are looked up by key, so the tests do not depend on the wording of the text
    // table.
    std::wstring KeyText(const char* key) { return g_clientContext.GetText(key); }

    CCharSelectStage* stage = nullptr;
};

TEST_F(CharSelectStageTest, LayoutBindsTheNineteenControlsAndOpeningAsksForChannels)
{
    ASSERT_NE(nullptr, stage->GetLayout());
    for (int id = 0; id < CCharSelectStage::BindingCount; ++id)
        EXPECT_NE(nullptr, stage->GetControl(id)) << id;
    for (int slot = 0; slot < CCharSelectStage::SlotCount; ++slot)
        EXPECT_EQ(
            slot,
            static_cast<CGuiCtrlCharSlot*>(stage->GetControl(CCharSelectStage::IdFirstSlot + slot))->GetCharIndex());
    EXPECT_EQ(1u, Requests(kChannelListRequest, 1).size());
    EXPECT_FLOAT_EQ(CCharSelectStage::FirstRetrySeconds, stage->GetRetryTimer());
}

TEST_F(CharSelectStageTest, AChosenChannelIsKeptWhateverBecomesOfTheListItCameFrom)
{
    Serve(CharacterList({ { 1, L"Ria", 0, 1, 1 } }));
    // The server list hands over a record of the session's list, which a new list or a
    // disconnect replaces without telling the stage.
    std::vector<CChannelInfo> list(1);
    wcscpy(list[0].m_name, L"Clay");
    wcscpy(list[0].m_host, L"127.0.0.1");
    list[0].m_port = 9100;
    stage->OnNotify(CCharSelectStage::NotifyChannelChosen, &list[0], 0);
    // Overwrites or frees the record the stage was given, so a stage that had kept the pointer
    // would fail the checks below.
    list.assign(4, CChannelInfo());

    ASSERT_NE(nullptr, stage->GetSelectedChannel());
    EXPECT_EQ(9100, stage->GetSelectedChannel()->m_port);
    EXPECT_STREQ(L"127.0.0.1", stage->GetSelectedChannel()->m_host);
    EXPECT_STREQ(L"Clay", stage->GetSelectedChannel()->m_name);
}

TEST_F(CharSelectStageTest, ThreeCharactersActivateThreeSlotsAndAChannelEnablesConnect)
{
    Serve(CharacterList({ { 1, L"Ria", 0, 1, 1 }, { 2, L"Tomas", 1, 1, 0 }, { 3, L"Ute", 2, 1, 1 } }));
    for (int slot = 0; slot < CCharSelectStage::SlotCount; ++slot)
        EXPECT_EQ(slot < 3, stage->GetControl(CCharSelectStage::IdFirstSlot + slot)->IsActive()) << slot;
    EXPECT_FALSE(Enabled(CCharSelectStage::IdConnect));
    // The first character is current after a list arrives, and Ria may be deleted.
    EXPECT_TRUE(Enabled(CCharSelectStage::IdDelete));
    EXPECT_FALSE(Enabled(CCharSelectStage::IdCreate));
    // The list asks for the channels once more.
    EXPECT_EQ(2u, Requests(kChannelListRequest, 2).size());

    Serve(ChannelList(server.GetPort(), 80));
    ASSERT_NE(nullptr, stage->GetSelectedChannel());
    EXPECT_TRUE(Enabled(CCharSelectStage::IdConnect));
    // A load of 80 has to show as this state in the channel button's text.
    EXPECT_NE(std::wstring::npos,
              std::wstring(stage->GetButton(CCharSelectStage::IdChannel)->GetText()).find(KeyText("CHANNEL_STATE_1")));

    // The second character may not be deleted; the slot's click selects it.
    stage->OnNotify(CCharSelectStage::NotifyCharSlot, nullptr, 1);
    EXPECT_EQ(1, g_userInfo.GetCurrentCharIndex());
    EXPECT_FALSE(Enabled(CCharSelectStage::IdDelete));
    EXPECT_TRUE(Enabled(CCharSelectStage::IdConnect));
}

TEST_F(CharSelectStageTest, UnknownModelIsAskedForAtEveryRefreshUntilItsDetailsCome)
{
    Serve(CharacterList({ { 41, L"Ria", -1, 1, 1 } }));
    stage->Refresh();
    const size_t asked = Requests(kCharDetailsRequest, 2).size();
    // One request comes from the list and one from the explicit refresh; only the lower bound
    // matters.
    EXPECT_LE(2u, asked);
    int32_t askedId = 0;
    std::memcpy(&askedId, Requests(kCharDetailsRequest)[0].body.data(), 4);
    EXPECT_EQ(41, askedId);

    // A short body and an unknown id change nothing.
    CSendPacket shortDetails(kCharDetails);
    // The id is the right one, but the body ends after the gold, so even the 100 must not be taken
    // over.
    shortDetails.AddInt(41);
    shortDetails.AddByte(0);
    shortDetails.AddInt(100);
    Serve(shortDetails);
    CSendPacket unknown(kCharDetails);
    unknown.AddInt(99);
    Serve(unknown);
    EXPECT_EQ(-1, g_userInfo.GetCurrentChar()->m_charType);

    // A complete record: id, a byte, gold, model, twelve parts, four stats and a closing number.
    CSendPacket details(kCharDetails);
    details.AddInt(41);
    details.AddByte(0);
    details.AddInt(777);
    details.AddByte(3);
    for (int part = 0; part < 12; ++part)
        details.AddInt(0);
    for (int stat = 0; stat < 4; ++stat)
        details.AddByte(10);
    details.AddInt(400);
    Serve(details);
    EXPECT_EQ(3, g_userInfo.GetCurrentChar()->m_charType);
    EXPECT_EQ(777, g_userInfo.GetCurrentChar()->m_gold);
    // Known now: a refresh asks for nothing; the channel request behind it proves it.
    const size_t before = Requests(kCharDetailsRequest).size();
    const size_t listRequests = Requests(kChannelListRequest).size();
    stage->OnNotify(CStage::NotifyPlayerChanged, nullptr, kCharacterList);
    // Requests arrive in the order they were sent, so once this one is in, an earlier details
    // request would have been counted as well.
    Requests(kChannelListRequest, listRequests + 1);
    EXPECT_EQ(before, Requests(kCharDetailsRequest).size());
}

TEST_F(CharSelectStageTest, ANewAccountIsLedFromTheModelToANamedCharacterReadyToConnect)
{
    Serve(CharacterList({}));
    // Queues a step of the server's script and does not wait here; the request is sent only by the
    // clicks further down.
    server.AwaitCommand(kSelectModel);
    CSendPacket chosen(kSelectModelReply);
    chosen.AddShort(0);
    chosen.AddInt(501);
    chosen.AddByte(0);
    server.Send({ ScriptedServer::Packet(chosen) });
    server.AwaitCommand(kCreateCharacter);
    CSendPacket created(kCreateCharacterReply);
    created.AddShort(0);
    server.Send({ ScriptedServer::Packet(created) });

    CGuiPopCharSelection& models = stage->GetCharSelectionPopup();
    ASSERT_TRUE(models.IsOpen());
    bed.SetTarget(&models);
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ(KeyText("MSG_CHAR_SELECT_AGREE"), BoxText());
    AnswerBox(CGuiPopMessageBox::IdYes);
    ASSERT_EQ(1, g_userInfo.GetCharCount());
    EXPECT_EQ(KeyText("MSG_CHAR_SELECTED"), BoxText());
    AnswerBox(CGuiPopMessageBox::IdOk);

    CGuiPopCreateChar& naming = stage->GetCreateCharPopup();
    ASSERT_TRUE(naming.IsOpen());
    bed.SetTarget(&naming);
    ASSERT_TRUE(bed.Type("imeNickName", L"Rally"));
    ASSERT_TRUE(bed.Click("btCreate"));
    EXPECT_EQ(KeyText("MSG_CHAR_CREATED"), BoxText());
    AnswerBox(CGuiPopMessageBox::IdOk);
    stage->FrameMove(16.0f);

    Serve(ChannelList(server.GetPort(), 5));
    // The reply to the creation carried only a result, so this name comes from what was typed in
    // the popup.
    EXPECT_STREQ(L"Rally", g_userInfo.GetCurrentChar()->m_name);
    EXPECT_EQ(1, g_userInfo.GetCurrentChar()->m_created);
    EXPECT_TRUE(Enabled(CCharSelectStage::IdConnect));
    EXPECT_FALSE(Enabled(CCharSelectStage::IdDelete));
    EXPECT_FALSE(naming.IsOpen());
    EXPECT_FALSE(models.IsOpen());
}

TEST_F(CharSelectStageTest, AnUnnamedOnlyCharacterReopensTheNicknamePopup)
{
    Serve(CharacterList({ { 5, L"", 1, 0, 0 } }));
    EXPECT_TRUE(stage->GetCreateCharPopup().IsOpen());
    EXPECT_TRUE(Enabled(CCharSelectStage::IdCreate));
    EXPECT_FALSE(Enabled(CCharSelectStage::IdConnect));
}

TEST_F(CharSelectStageTest, DeletionAsksTwiceThenFollowsTheServersAnswer)
{
    struct Case
    {
        const char* what;
        uint8_t deletable;
        bool answered;
        int16_t result;
        int countAfter;
        const char* box;
    };
    const Case cases[] = {
        { "deleted", 1, true, 0, 1, "MSG_CHAR_DELETED" },
        { "refused", 1, true, 3, 2, "MSG_FAILED_DELETE_CHAR" },
        { "no answer", 1, false, 0, 2, "MSG_NO_RESPONSE_FROM_SERVER" },
        { "not deletable", 0, false, 0, 2, nullptr },
    };
    // The server's record spans all cases, so this is a running total: 1, 2, 3, and still 3 after
    // the last case, which must send nothing.
    size_t sent = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Serve(CharacterList({ { 8, L"Ria", 0, 1, test.deletable }, { 9, L"Tomas", 1, 1, 1 } }));
        if (test.answered)
        {
            server.AwaitCommand(kDeleteCharacter, ScriptedServer::kDefaultWait, sent + 1);
            CSendPacket reply(kDeleteCharacterReply);
            reply.AddShort(test.result);
            // Only a successful reply names the deleted character.
            if (test.result == 0)
                reply.AddInt(8);
            server.Send({ ScriptedServer::Packet(reply) });
        }
        stage->OnNotify(CCharSelectStage::NotifyDelete, nullptr, 0);
        // The question appears even for a character that may not be deleted; there, answering yes
        // sends no request and opens no further box.
        EXPECT_EQ(KeyText("GUI_POPCHARDELETE_CONFIRM"), BoxText());
        EXPECT_EQ(CGuiPopMessageBox::ModeCountdown, manager->GetMessageBox().GetMode());
        AnswerBox(CGuiPopMessageBox::IdYes);

        EXPECT_EQ(test.countAfter, g_userInfo.GetCharCount());
        EXPECT_EQ(test.box != nullptr ? KeyText(test.box) : std::wstring(), BoxText());
        if (test.deletable != 0)
            ++sent;
        const std::vector<ScriptedServer::Received> requests = Requests(kDeleteCharacter, sent);
        EXPECT_EQ(sent, requests.size());
        // The next case must start without this one's box.
        manager->CloseMessageBox();
    }
}

TEST_F(CharSelectStageTest, ShortDeleteAndDetailsRepliesChangeNothing)
{
    Serve(CharacterList({ { 8, L"Ria", 0, 1, 1 } }));
    CSendPacket noResult(kDeleteCharacterReply);
    CSendPacket noId(kDeleteCharacterReply);
    noId.AddShort(0);
    CSendPacket noRecord(kCharDetails);
    noRecord.AddInt(8);
    // In turn: no result at all, success without an id, and an id without its record.
    for (const CSendPacket* sent : { &noResult, &noId, &noRecord })
    {
        CReceivePacket packet = AsReceived(*sent);
        stage->OnPacket(&packet);
    }
    EXPECT_EQ(1, g_userInfo.GetCharCount());
    EXPECT_EQ(0, g_userInfo.GetCurrentChar()->m_charType);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
}

TEST_F(CharSelectStageTest, WithoutAChannelTheListIsAskedForAfterFiveSecondsThenEveryThree)
{
    Serve(CharacterList({ { 8, L"Ria", 0, 1, 1 } }));
    const size_t opened = Requests(kChannelListRequest, 2).size();
    stage->FrameMove(4999.0f);
    // FrameMove takes milliseconds while the timer counts seconds: 5 - 4.999 leaves 0.001.
    EXPECT_NEAR(0.001f, stage->GetRetryTimer(), 1e-4f);
    stage->FrameMove(2.0f);
    // The timer restarts at the full three seconds; the millisecond of overshoot is not carried
    // over.
    EXPECT_FLOAT_EQ(CCharSelectStage::RetrySeconds, stage->GetRetryTimer());
    EXPECT_EQ(opened + 1, Requests(kChannelListRequest, opened + 1).size());
    stage->FrameMove(3001.0f);
    EXPECT_EQ(opened + 2, Requests(kChannelListRequest, opened + 2).size());

    // A chosen channel stops the timer.
    Serve(ChannelList(server.GetPort(), 5));
    ASSERT_NE(nullptr, stage->GetSelectedChannel());
    const float stopped = stage->GetRetryTimer();
    stage->FrameMove(10000.0f);
    EXPECT_FLOAT_EQ(stopped, stage->GetRetryTimer());
}

TEST_F(CharSelectStageTest, ARefusedConnectionKeepsTheStageAndSaysSo)
{
    Serve(CharacterList({ { 8, L"Ria", 0, 1, 1 } }));
    // Port 1 refuses on the loopback.
    Serve(ChannelList(1, 5));
    // The stage offers the channel without testing whether it can be reached; only the click finds
    // out.
    ASSERT_TRUE(Enabled(CCharSelectStage::IdConnect));
    bed.Click("btConnect");
    EXPECT_EQ(KeyText("NETERR_CHAR_LOGIN_FAILED"), BoxText());
    EXPECT_EQ(CStageManager::StageCharSelect, manager->GetCurrentIndex());
}

}
