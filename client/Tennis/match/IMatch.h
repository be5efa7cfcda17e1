#pragma once

#include "client/Tennis/match/IMatchFieldItems.h"
#include "client/Tennis/match/IMatchMovies.h"
#include "client/Tennis/match/IMatchReferee.h"
#include "client/Tennis/match/IMatchSkills.h"
#include "client/Tennis/match/IMatchTutorial.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>

class CHitSettings;
class CMatchCamera;
class CMatchStage;
class CServeGauge;
class CTennisBall;
class CTennisPlayer;
class IKepEngine;
class IKepObject;
class IKepTextureHandle;

// What the match's parts (players, computer players, ball and hit planner, referee, HUD, camera,
// cut-scenes, items, skills, tutorial) ask of the match they belong to. The match hands itself
// down as this when it makes them, so they sit below it and never reach it through a global.
// The room's values and the phases live here too, where every part can read them.
class IMatch
{
public:
    virtual ~IMatch() = default;

    // Phases: 0 idle, 1 waiting for the intro, 2 intro camera, 3 entrance, 4 play, 5 result.
    enum Phase
    {
        kPhaseIdle = 0,
        kPhaseWaitIntro = 1,
        kPhaseIntro = 2,
        kPhaseEntrance = 3,
        kPhasePlay = 4,
        kPhaseResult = 5,
    };

    static constexpr int kGlobalEffectCount = 48;
    static constexpr int kGuardianEffectCount = 30;

    // The room's values the match reads: game type (CClientContext::GetGameMode, 4 to 6 local)
    // and guardian mode (GetMatchType: 0 basic, 1 battle, 2 guardian).
    static int GetGameType();
    static int GetGuardianMode();
    static bool IsLocalGameType(int gameType) { return gameType >= 4 && gameType <= 6; }
    static bool IsInsideBox(const D3DXVECTOR3& max, const D3DXVECTOR3& min, const D3DXVECTOR3& point);
    static bool IsInsideRect(const D3DXVECTOR2& max, const D3DXVECTOR2& min, const D3DXVECTOR2& point);

    // Phases.
    virtual int GetPhase() const = 0;
    virtual void SetPhase(int phase) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void OnEntranceTimeout() = 0;

    // The players; null for an index or id that names none.
    virtual int GetPlayerCount() const = 0;
    virtual CTennisPlayer* GetPlayer(int index) const = 0;
    virtual CTennisPlayer* FindPlayerById(int id) const = 0;
    virtual int FindPlayerIndexByName(const wchar_t* name) const = 0;
    virtual CTennisPlayer* GetLocalPlayer() const = 0;
    virtual CTennisPlayer* FindServer() const = 0;
    virtual CTennisPlayer* FindReceiver() const = 0;
    virtual CTennisPlayer* GetLastHitter() const = 0;
    virtual bool HasPartner() const = 0;
    virtual bool IsSimulatedLocally(const CTennisPlayer* player) const = 0;
    virtual CTennisPlayer* PickSkillTarget(const CTennisPlayer* caster, int kind) const = 0;
    virtual void LineUpForTutorial(int count) = 0;

    // The balls.
    virtual CTennisBall* GetBall(int index) const = 0;
    virtual int GetBallCount() const = 0;
    virtual D3DXVECTOR3 GetBallPosition() const = 0;

    // The match's other parts: the referee, cut-scenes, lesson guide, battle items and skills as their
    // faces toward the parts, the others as they are.
    virtual IMatchReferee* GetReferee() = 0;
    virtual IMatchMovies* GetMovies() = 0;
    virtual const IMatchMovies* GetMovies() const = 0;
    virtual IMatchTutorial& GetTutorial() = 0;
    virtual IMatchFieldItems* GetFieldItems() = 0;
    virtual const IMatchFieldItems* GetFieldItems() const = 0;
    virtual IMatchSkills* GetBattleSkills() = 0;
    virtual CServeGauge* GetServeGauge() = 0;
    virtual CMatchCamera* GetCamera() const = 0;
    virtual const CMatchStage& GetStage() const = 0;
    virtual CHitSettings* GetHitData(int controlType, int model) const = 0;
    virtual void EnableFieldItems() = 0;

    // The camera's flights.
    virtual void SetCameraMode(int mode) = 0;
    virtual void FollowPlayer(CTennisPlayer* player) = 0;
    virtual void PlayGetPointCamera() = 0;
    virtual void ShakeCamera(float amplitude, float duration) = 0;
    virtual void PlayDeathCamera(CTennisPlayer* player) = 0;

    // Effects, textures and models.
    virtual IKepEngine* GetEngine() const = 0;
    virtual bool PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                            const D3DXMATRIX* follow) = 0;
    virtual bool PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                              const D3DXMATRIX* follow, int* id) = 0;
    virtual bool PlayGuardianEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                                    const D3DXMATRIX* follow, int* id) = 0;
    virtual IKepTextureHandle* GetHudTexture(int index) const = 0;
    virtual IKepTextureHandle* GetBlackTexture() const = 0;
    virtual IKepTextureHandle* GetSharedItemTexture(int index) const = 0;
    virtual IKepTextureHandle* GetTrailObject(int index) const = 0;
    virtual IKepObject* CreateCharacterModel(int controlType, int model, bool townSet) = 0;
    virtual void DrawGroundMarker(const D3DXVECTOR3* centre, float size) = 0;
    virtual float* GetSharedDustClock() = 0;

    // The HUD's countdown and the item slots' cool-down.
    virtual void StartHudCountdown(bool start) = 0;
    virtual bool IsHudCountdownDone() const = 0;
    virtual void StartItemCooldown(float durationMs) = 0;

    // Flags the screens set.
    virtual bool IsInputBlocked() const = 0;
    virtual void SetItemBlocked(bool blocked) = 0;
    virtual bool IsItemBlocked() const = 0;
    virtual int GetComputerServeVariant() const = 0;
};
