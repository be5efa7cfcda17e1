#pragma once

#include "client/popups/chat/CChatHistory.h"
#include "client/popups/options/CInGameGamerInfo.h"
#include "client/popups/results/CGameResultCountUp.h"
#include "client/stages/CStage.h"

#include <cstdint>
#include <memory>

class CCharInfo;
class CGuiCtrlChatBox;
class CGuiCtrlGameRecord;
class CGuiCtrlGameResultDetail;
class CGuiCtrlGameResultRank;
class CGuiCtrlGuardianGameItem;
class CLensFlare;
class CReceivePacket;
class CRoomUserList;
class TennisGameMgr;

// What the finished match's screens save when AutoCaptureResultScreen is on: client/app hands
// the client's screenshot down (none: nothing is saved).
class IResultScreenShots
{
public:
    virtual ~IResultScreenShots() {}
    virtual void SaveScreenShot() = 0;
};
// The one handed down, the previous one answered; null takes it back.
IResultScreenShots* SetResultScreenShots(IResultScreenShots* shots);

// Stage 10, the screen an online match is played on. It alone makes the client's match manager
// (when it is created, so other screens borrow it to show characters) and deletes it when it goes;
// while current it runs the match every frame, turns the server's and the other players' match
// packets into calls on the match, shows the four player panels, the chat and the result screens,
// and hands every packet on to the game room (stage 6), which it returns to on 6016.
class CGameStage : public CStage
{
public:
    enum
    {
        IdChatBox = 1000,
        IdFirstRecord = 1001,
        IdResultRank = 1005,
        IdResultDetail = 1006,
        IdGuardianItem = 1007,
        BindingCount = 8,
        PanelCount = 4,
        ChatHistoryId = 4100,
        StageGameRoom = 6,
        ResultNone = 0,
        ResultRanking = 1,
        ResultDetail = 2,
        ChatClearMs = 5000,
        NotifyNotice = 9,
        NotifyEventText = 10,
        NotifySendChat = 39,
        NotifyMatchPhase = 88,
        KeyLeftCtrl = 0x1D,
        KeyRightCtrl = 0x9D,
        KeyF4 = 0x3E,
        SoundLost = 62,
        SoundWon = 63,
        SoundNoRecord = 117,
        BgmWon = 3,
        BgmLost = 4,
    };
    static constexpr float RankingSeconds = 4.0f;
    static constexpr float DetailSeconds = 60.0f;

    CGameStage();
    ~CGameStage() override;

    void Destroy() override;
    void Render() override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnEnterKey() override;
    void OnEditEnter(int controlId) override;

    virtual void AddChatLine(const wchar_t* name, const wchar_t* text, int type);
    void SendChat();
    void SetResultState(int state);
    void OnMatchPhase(int phase);
    // The result timer's step of the frame (milliseconds): state 1 gives way to 2, 2 to none.
    void AdvanceResultTimer(float elapsedMs);

    // The panels shown and the team table by game type (opening), and the characters they show
    // (every frame).
    void SetupPanels(TennisGameMgr* match);
    void UpdatePanelCharacters();

    // The line colour of a chat type (0xFFFFFFFF for an unknown one).
    static uint32_t ChatColour(int type);

    CGuiCtrlChatBox* GetChatBox() const { return m_chatBox; }
    CGuiCtrlGameRecord* GetRecord(int id) const;
    CGuiCtrlGameResultRank* GetResultRank() const { return m_resultRank; }
    CGuiCtrlGameResultDetail* GetResultDetail() const { return m_resultDetail; }
    CGuiCtrlGuardianGameItem* GetGuardianItem() const { return m_guardianItem; }
    CChatHistory& GetChatHistory() { return m_chatHistory; }
    const CInGameGamerInfo& GetPanel(int index) const { return m_panels[index]; }
    const CCharInfo* GetPanelCharacter(int index) const { return m_panelChars[index]; }
    int GetTeam(int id) const { return m_teams[id]; }
    bool IsRoundPlaced() const { return m_roundPlaced != 0; }
    bool AreTeamsAssigned() const { return m_teamsAssigned != 0; }
    bool IsChatClearPending() const { return m_chatClearPending != 0; }
    int GetResultState() const { return m_resultState; }
    float GetResultTimer() const { return m_resultTimer; }
    const GameResultValues& GetResultRecord() const { return m_result; }
    const CLensFlare* GetLensFlare() const { return m_lensFlare.get(); }
    // Whether this stage made the match manager that now exists (and so deletes it).
    bool OwnsMatch() const { return m_madeMatch != nullptr; }

protected:
    // The screens that play a match without the server (tutorial, quest room, challenge) place
    // the rounds and prepare the result themselves.
    void SetRoundPlaced(bool placed) { m_roundPlaced = placed ? 1 : 0; }
    GameResultValues& EditResultRecord() { return m_result; }
    CInGameGamerInfo& EditPanel(int index) { return m_panels[index]; }
    // A screen's own layout laid over the match screen's in the same dialog; the match screen's
    // controls keep their ids beside the new table's.
    bool LoadOverlayLayout(const char* xmlName, const GuiControlBinding* table, int count);

private:
    void SetControlActive(int id, bool active);
    void ShowPanel(int index);
    void SetupCamera();
    void DrawPlayerPlates(TennisGameMgr* match);
    void RestartChatClear();
    void PlayFunEmote(TennisGameMgr* match, const char* motion);
    // On the host: the relay unpaused as a round starts, a serve held for serverId let through.
    void UnpauseLocalRelay(int serverId);

    // The match packets (CGameStage_Packets.cpp), each body read whole before anything changes.
    void OnFieldItemSpawn(CReceivePacket* packet);
    void OnFieldItemExpire(CReceivePacket* packet);
    void OnFieldItemPickup(CReceivePacket* packet);
    void OnFieldItemGive(CReceivePacket* packet);
    void OnBattleSkillPacket(CReceivePacket* packet);
    void OnChat(CReceivePacket* packet);
    void OnBackToRoom();
    void OnPlayerLeft(CReceivePacket* packet);
    void OnLevelUp(CReceivePacket* packet);
    void OnGameRecords(CReceivePacket* packet);
    void OnTeams(CReceivePacket* packet);
    void OnRoundStart(CReceivePacket* packet);
    void OnPoint(CReceivePacket* packet);
    void OnGames(CReceivePacket* packet);
    void OnMatchEnded();
    void OnOwnResult(CReceivePacket* packet);
    void OnRanking(CReceivePacket* packet);
    void OnLineUp(CReceivePacket* packet);
    void OnGuardianRound(CReceivePacket* packet);
    void OnPlayerDamage(CReceivePacket* packet);
    void OnCastSkill(CReceivePacket* packet);
    void OnCastBlock(CReceivePacket* packet);
    void OnPlayerStats(CReceivePacket* packet);
    void OnConditionSign(CReceivePacket* packet);
    void OnConditionEffect(CReceivePacket* packet);
    void OnGuardianItems(CReceivePacket* packet);

    CGuiCtrlGameRecord* m_records[PanelCount];
    CGuiCtrlGameResultRank* m_resultRank;
    CGuiCtrlGameResultDetail* m_resultDetail;
    CGuiCtrlGuardianGameItem* m_guardianItem;
    std::unique_ptr<CLensFlare> m_lensFlare;
    CChatHistory m_chatHistory;
    CGuiCtrlChatBox* m_chatBox;
    CInGameGamerInfo m_panels[PanelCount];
    const CCharInfo* m_panelChars[PanelCount];
    CRoomUserList* m_roomUsers;
    int32_t m_teams[PanelCount];
    uint8_t m_chatClearPending;
    float m_chatClearTimer;
    uint8_t m_teamsAssigned;
    uint8_t m_roundPlaced;
    GameResultValues m_result;
    float m_resultTimer;
    int32_t m_resultState;
    // The manager this stage made (null when one existed already or none could be made).
    TennisGameMgr* m_madeMatch;
    bool m_panelsMade;
};
