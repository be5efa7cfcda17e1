#pragma once

#include "client/Tennis/match/IMatchTutorial.h"
#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

class CTennisBall;
class CTennisPlayer;
class IKepTextureHandle;
class IMatch;

// The lesson guide of the tutorial match (game type 5 on the tutorial screen): it counts the
// local player's successful attempts toward the lesson's target, judges each shot against the
// lesson's hit zone, landing zone, shot type and charge, answers every attempt with a picture and
// a sound, asks the screen for warnings, marks the zones on the court, gives the computer players
// their drill, and reports a new furthest lesson to the server (7031). The match manager owns the
// one guide, so it lives as long as the manager the tutorial screen plays on.
class CInGameTutorial : public IMatchTutorial
{
public:
    static constexpr int kLessonCount = 11;
    // The lesson number while none is selected.
    static constexpr int kNoLesson = 13;
    static constexpr int kDoneFlagCount = 13;
    static constexpr int kMovementPointCount = 5;
    static constexpr float kMuteMs = 2000.0f;
    static constexpr float kImageMs = 1000.0f;
    static constexpr int kSoundPointReached = 155;
    static constexpr int kSoundSuccess = 222;
    static constexpr int kSoundFailure = 223;

    // Feedback pictures.
    enum Image
    {
        kImageNone = 0,
        kImageSuccess = 1,
        kImageFailure = 2,
    };

    explicit CInGameTutorial(IMatch* manager);
    ~CInGameTutorial() override;

    // The live match manager's guide; null while there is no manager.
    static CInGameTutorial* GetInstance();

    // The screen opening: progress from the account, talk index loaded, lessons cleared.
    void LoadTalk();
    void SetActive(bool active);
    // The screen closing.
    void Reset();
    void SetLesson(int lesson) { m_lesson = lesson; }
    void StartLesson();
    void StartFinalStep();
    void Update(float seconds);
    void GetProgress(int* count, int* target) const override;
    bool CheckLessonDone();
    void ResetMatchState();

    // The match's reports.
    void OnPlayerHit() override;
    void MarkActionDone() override;
    void OnLocalPlayerAction() override;
    void OnItemUsed() override;

    void DrawMarkers();
    void RenderFeedback(float elapsedMs);
    void ReleaseTexture();

    // Drill parameters for the tutorial's computer players; each writes only what the lesson
    // gives (see the .cpp).
    void GetTargetPosition(D3DXVECTOR3* stand, int* action, float* intervalMs, int* shotParameter,
                           D3DXVECTOR3* aim) const override;
    void GetServePosition(D3DXVECTOR3* position) const override;
    void GetMovePosition(D3DXVECTOR3* position, D3DXVECTOR3* aim, int* action) const override;
    // The feeding player's drill timer (milliseconds), one for the match: the lesson moves it on,
    // the feeding player counts it up to its wait and restarts it. Answers the new value.
    float AddFeedTime(float elapsedMs) override { return m_feedTimeMs += elapsedMs; }
    void SetFeedTimer(float elapsedMs) override { m_feedTimeMs = elapsedMs; }
    float GetFeedTime() const { return m_feedTimeMs; }

    bool IsActive() const override { return m_active; }
    bool IsLessonRunning() const override { return m_lessonRunning; }
    bool IsLessonCompleted() const { return m_lessonCompleted; }
    int GetLesson() const override { return m_lesson; }
    bool IsLessonDone(int lesson) const;
    int GetCount() const { return m_count; }
    int GetTarget() const { return m_target; }
    int GetTutorialProgress() const { return m_progress; }
    int GetMilestone() const { return m_milestone; }
    bool HasNewProgress() const { return m_newProgress; }
    bool IsExitRequested() const { return m_exitRequested; }
    int GetImage() const { return m_image; }
    bool IsArmed() const { return m_armed; }
    bool IsMuted() const { return m_muted; }
    bool IsShotSeen() const { return m_shotSeen; }
    bool IsHitZoneMet() const { return m_hitZoneMet; }
    bool IsLandingZoneMet() const { return m_landingZoneMet; }
    bool IsMovementPointReached(int index) const;
    bool IsSpecialReturn() const { return m_specialReturn; }
    float GetMarkerAlpha() const { return m_markerAlpha; }
    IKepTextureHandle* GetTexture() const { return m_texture; }
    const CSprite2D& GetSprite() const { return m_sprite; }

    // A zone on the court: centre (x, z), width along x, depth along z.
    struct Zone
    {
        float x, z, width, depth;
    };
    // Borders included.
    static bool IsInZone(const Zone& zone, float x, float z);
    // The lesson's hit and landing zones at this count; false for a lesson judged otherwise.
    static bool GetShotZones(int lesson, int count, Zone* hit, Zone* landing);
    // The zone markers drawn for the lesson at this count (lesson 0 excepted); answers how many.
    static int GetMarkerZones(int lesson, int count, Zone* zones, int capacity);
    static const D3DXVECTOR3& GetMovementPoint(int index);

private:
    CInGameTutorial(const CInGameTutorial&) = delete;
    CInGameTutorial& operator=(const CInGameTutorial&) = delete;

    void ResetState();
    void BuildSprite();
    void LoadTexture();
    void UpdateMarkerAlpha(float seconds);
    void CheckMovementPoints();
    void UpdateServeReset(float seconds);
    void UpdateSpecialReturn();
    void EvaluateShot();
    bool IsShotRuleMet(int shotType) const;
    void CompleteLesson();
    void GiveFeedback(bool positive);
    void ShowWarning(const char* textKey);
    void HideWarning();
    void PlaySound(int index);
    void SendProgress();
    CTennisBall* GetBall() const;
    CTennisPlayer* GetLocalPlayer() const;
    CTennisPlayer* FindTeamMate() const;

    IMatch* m_manager;
    bool m_active = false;
    bool m_lessonRunning = false;
    bool m_lessonCompleted = false;
    int m_lesson = kNoLesson;
    bool m_lessonDone[kDoneFlagCount] = {};
    int m_count = 0;
    int m_target = 0;
    bool m_pointReached[kMovementPointCount] = {};
    bool m_shotSeen = false;
    bool m_hitZoneMet = false;
    bool m_landingZoneMet = false;
    int m_image = kImageNone;
    float m_imageMs = 0.0f;
    bool m_armed = false;
    bool m_muted = false;
    float m_muteMs = 0.0f;
    float m_serveResetSeconds = 0.0f;
    float m_feedTimeMs = 0.0f;
    bool m_specialReturn = false;
    int m_progress = 0;
    int m_milestone = 0;
    bool m_newProgress = false;
    bool m_exitRequested = false;
    float m_markerAlpha = 0.5f;
    bool m_markerRising = false;
    bool m_spriteBuilt = false;
    IKepTextureHandle* m_texture = nullptr;
    CSprite2D m_sprite;
};
