#pragma once

#include "client/popups/quest/CGuiPopQuestMsg.h"
#include "client/stages/CStage.h"

class CGuiCtrlCharStats;
class IKepEngine;
class IKepInput;

// Stage 13: the quest map. The sample project's town with the user's character walking it by
// mouse clicks, the local mini-game server with the pond and the fruit trees, the map events'
// talk lines in a quest-message popup, and the hand-over to the tutorial or a local match when an
// event asks for one. Leaving for such a match keeps the map and the character where they are, so
// the next entry carries on there; any other way out unloads the map.
class CQuestStage : public CStage
{
public:
    enum
    {
        IdStats = 0,
        IdTutorial = 1,
        IdBack = 2,
        BindingCount = 3,
        StageMainMenu = 3,
        StageTutorial = 11,
        StageQuestRoom = 14,
        GameModeQuestMap = 4,
        NotifyGotoMain = 4,
        NotifyQuestMessageOk = 46,
        MessageYesNo = 2,
        // "MT_QVM_CHAT_IDLE", the character's first motion on the map.
        MotionIdle = 11,
        // The event match modes of the match setup.
        RequestPractice = 0,
        RequestBasicMatch = 1,
        RequestBattleMatch = 2,
        // DirectInput codes of the keys that acknowledge a talk line: Enter, D, Space.
        KeyEnter = 0x1C,
        KeyD = 0x20,
        KeySpace = 0x39,
    };
    static constexpr const char* ProjectName = "Res/MapSet/Test.prj";
    static constexpr const char* MusicFile = "Res/sound/BGM_battle_mode_03.ogg";
    static constexpr float CharacterScale = 0.7f;
    // A visible tile's test sphere around its centre.
    static constexpr float TileSphereRadius = 13.0f;

    CQuestStage();
    ~CQuestStage() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    // The current map's tiles inside the view frustum marked visible, the others cleared.
    void MarkVisibleTiles();

    CGuiPopQuestMsg& GetQuestMessage() { return m_questMessage; }
    CGuiCtrlCharStats* GetStats() const { return m_stats; }

private:
    void CreateLocalCharacter();
    void DrawScene(IKepEngine* engine);
    void UpdateTalk(IKepInput* input);
    void ShowTalkLine();
    void ClickToMove(IKepInput* input, IKepEngine* engine);
    void ActOnMatchRequest();

    CGuiPopQuestMsg m_questMessage;
    CGuiCtrlCharStats* m_stats;
};
