#pragma once

#include "client/Tennis/tutorial/ILessonTextScreen.h"
#include "client/popups/character/CGuiPopDebugStats.h"
#include "client/popups/quest/CGuiPopQuestMsg.h"
#include "client/stages/match/CGameStage.h"

#include <cstdint>

class CInGameTutorial;

// The talk the guide speaks between the lessons: the talk script manager's current talk.
class ITutorialTalk
{
public:
    virtual ~ITutorialTalk() = default;
    // Makes the talk of that label current at its first line; false when there is none.
    virtual bool SelectTalk(const char* label) = 0;
    // The next line; the talk ends after its last.
    virtual void NextLine() = 0;
    virtual bool IsActive() = 0;
    // The text key of the current line's first text (null: none).
    virtual const char* GetLineText() = 0;
    // The current line's portraits (below 0: none).
    virtual void GetLinePictures(int* left, int* middle, int* right) = 0;
};

// Stage 11, the tutorial court: eleven lessons against computer players, chosen from a menu laid
// over the match screen, each opened by the guide's talk and judged by the in-match guide
// (CInGameTutorial), which counts the player's successes and saves the progress; once all are
// done the four free-play matches of the quest room open from it. Reached from the main menu (its
// tutorial entry, the single-player entry without the single-player map, the tutorial question's
// Yes) and the single-player map's first location; left by btTutoExit.
class CTutorialStage : public CGameStage, public ILessonTextScreen
{
public:
    enum
    {
        IdMove = 0,
        IdSkill = 9,
        IdBattle = 10,
        IdFree = 11,
        IdFreeBattle = 12,
        IdFreePet = 13,
        IdFreePetBattle = 14,
        IdExit = 15,
        IdNum = 16,
        IdKeyA = 17,
        IdKeyS = 18,
        IdKeyD = 19,
        IdKeySpace = 20,
        IdKeyLeft = 21,
        IdKeyDown = 22,
        IdKeyRight = 23,
        IdKeyUp = 24,
        IdWarning = 25,
        BindingCount = 26,
        LessonCount = 11,
        LessonFailure = 11,
        LessonSuccess = 12,
        MaxProgress = 11,
        GroupMenu = 0,
        GroupTalk = 1,
        GroupLesson = 2,
        GroupButtons = 3,
        GroupKeys = 4,
        GroupFirstLessonKeys = 5,
        GroupCount = 16,
        NotifyBasicFinished = 43,
        NotifyAllFinished = 44,
        NotifyExitYes = 45,
        NotifyTalkOk = 46,
        StageMainMenu = 3,
        StageQuestRoom = 14,
        StageSingleMode = 17,
        GameTypeTutorial = 5,
        SoundSuccess = 190,
        AiLevel = 13,
    };
    static constexpr float SuccessTalkMs = 1500.0f;
    static constexpr float WarningSeconds = 4.0f;
    static constexpr uint32_t KeyHeldColour = 0xFFFFFF00;
    static constexpr uint32_t KeyFreeColour = 0xFFFFFFFF;

    CTutorialStage();
    ~CTutorialStage() override;

    void Destroy() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;

    // ILessonTextScreen: the warning line the guide's lessons show and hide.
    void ShowLessonText(const char* textKey) override;
    void HideLessonText() override;

    // The talk the stage speaks; null goes back to the talk script manager's.
    void SetTalk(ITutorialTalk* talk);

    // The lessons finished as the buttons count them: the guide's progress, at most 11.
    int GetProgress() const;
    bool IsSuccessPending() const { return m_successPending != 0; }
    bool IsWarningShown() const { return m_warningShown != 0; }
    const CGuiPopQuestMsg& GetDialogue() const { return m_dialogue; }
    // The developers' stat panel for the match's players; built with the stage, nothing opens it.
    CGuiPopDebugStats& GetDebugStats() { return m_debugStats; }
    // The talk label of a lesson (0-10), the failure (11) or the success (12); null otherwise.
    static const char* TalkLabel(int lesson);

private:
    void ShowMenu();
    void SetMenuGroups();
    void SetTalkGroups();
    void SetLessonGroups(int lesson);
    void StartTalk(int lesson);
    void ShowLine();
    void UpdateLessonButtons();
    void HidePetButtons();
    void StartFreePlay(int id);
    void OnTalkOk();
    void AfterFinishedBox();
    void ShowKeyHints();
    void SetControlActive(int id, bool active);
    void SetControlEnabled(int id, bool enabled);
    void SetLayoutActive(bool active);
    void LeaveTutorial();

    uint8_t m_successPending;
    float m_successMs;
    uint8_t m_warningShown;
    float m_warningSeconds;
    CGuiPopQuestMsg m_dialogue;
    CGuiPopDebugStats m_debugStats;
    ITutorialTalk* m_talk;
};
