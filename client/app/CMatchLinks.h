#pragma once

#include "client/MapMgr/chars/MapCharacterViews.h"
#include "client/Tennis/ILiveMatch.h"
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/tutorial/ILessonTextScreen.h"
#include "client/config/IMatchScripts.h"
#include "client/config/IMatchSetupFlags.h"
#include "client/data/IMatchRoster.h"
#include "client/data/items/ILocalPlayerLook.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "client/popups/results/IMatchResultPlayers.h"

#include <map>
#include <memory>
#include <string>

class CStageManager;
class CTennisPlayer;

// The match that lives now: the client-wide pointer the match manager sets while it lives, read
// here once for the stage manager (and through it every stage) and the links below.
class CLiveMatchLink : public ILiveMatch
{
public:
    TennisGameMgr* GetMatch() const override;
};

// The match's stage manager: notifications, the kind of the current stage, the message box and
// the change of stage by kind, all the stage manager's.
class CMatchStageHostLink : public IMatchStageHost
{
public:
    explicit CMatchStageHostLink(CStageManager* stages) : m_stages(stages) {}

    CStageManager* GetStages() const { return m_stages; }

    void OnNotify(int code, void* object, int value) override;
    SceneKind GetCurrentScene() const override;
    void ShowMessageBox(const wchar_t* text, int mode, int notifyCode) override;
    void ChangeScene(SceneKind scene) override;

private:
    CStageManager* m_stages;
};

// The match's devices: the client's input, the Windows cursor, and the local player's input source
// that KORVEL_MATCH_INPUT names (read once, when it is handed down).
class CMatchControlsLink : public IMatchControls
{
public:
    IKepInput* GetInput() override;
    bool GetCursorInWindow(HWND window, POINT* point) override;
    const char* GetLocalInputSource() override { return m_localInputSource.c_str(); }

    void ReadLocalInputSource();

private:
    std::string m_localInputSource;
};

// The context's reload of the hit scripts, reaching the match manager while one exists.
class CMatchScriptsLink : public IMatchScripts
{
public:
    explicit CMatchScriptsLink(const ILiveMatch* live) : m_live(live) {}

    void ReloadHitScripts(int loginOption) override;

private:
    const ILiveMatch* m_live;
};

// The context's question of the arranged computer match: CMatchSetup's singles byte.
class CMatchSetupFlagsLink : public IMatchSetupFlags
{
public:
    bool IsSingles() const override;
};

// A match player as the popups see it: the 3D view's character, the stat panels' player and the
// result controls' player, all one CTennisPlayer.
class CMatchPlayerView : public ICharacterViewPlayer, public IMatchStatsPlayer, public IMatchResultPlayer
{
public:
    explicit CMatchPlayerView(CTennisPlayer* player) : m_player(player) {}

    bool IsPartner() override;
    D3DXVECTOR3 GetPosition() override;
    void SetPosition(const D3DXVECTOR3& position) override;
    D3DXVECTOR3 GetDirection() override;
    void SetDirection(const D3DXVECTOR3& direction) override;
    void SetScale(float) override {}
    void SetAlpha(float opacity) override;
    bool PlayMotion(int motionIndex) override;
    bool IsMotionEnded() override;
    void UpdateModel(float elapsed) override;
    void UpdateAttachments(float elapsed) override;
    void Render() override;
    void RenderParts() override;

    int GetBaseStatCapped(int stat) override;
    void CopyCharInfo(CCharInfo* out) override;
    void SetCharInfo(const CCharInfo& info) override;
    void RecalcStats() override;

    int GetKind() override;
    int GetCharacterType() override;
    const wchar_t* GetName() override;
    int GetRoomSlot() override;

private:
    CTennisPlayer* m_player;
};

// The popups' player lookups answered by the match manager while one exists (nobody otherwise).
// Each player is handed out through a view made for it, kept while the player is on the roster.
class CMatchPlayerLookups : public ICharacterViewSource, public IMatchStatsSource
{
public:
    CMatchPlayerLookups(const ILiveMatch* live, MapCharacterViews* mapViews) : m_live(live), m_mapViews(mapViews) {}

    // ICharacterViewSource's match half, and the map half answered by the map characters.
    ICharacterViewPlayer* FindPlayerById(int id) override;
    ICharacterViewPlayer* FindPlayerByShortId(int id) override;
    ICharacterViewPlayer* GetLocalPlayer() override;
    ICharacterViewPlayer* GetPetPlayer() override;
    void SetDefaultRenderStates() override;
    void RemovePlayer(int id) override;
    bool AddPetPlayer(const CPetInfo* pet, int id) override;
    ICharacterViewPlayer* FindMapCharacter(int roomId) override { return m_mapViews->FindMapCharacter(roomId); }
    ICharacterViewPlayer* GetLocalMapCharacter() override { return m_mapViews->GetLocalMapCharacter(); }
    int32_t GetPartsEffectSum() override { return m_mapViews->GetPartsEffectSum(); }
    uint32_t GetPartsEffectBytes() override { return m_mapViews->GetPartsEffectBytes(); }

    bool GetLocalPlayerInfo(int32_t* hpBonus, uint8_t* bonus) override;
    int GetPlayerCount() override;
    IMatchStatsPlayer* GetPlayer(int index) override;

    IMatchResultPlayer* FindResultPlayerById(int id);
    IMatchResultPlayer* GetLocalResultPlayer();

private:
    CMatchPlayerView* ViewOf(CTennisPlayer* player);

    std::map<CTennisPlayer*, std::unique_ptr<CMatchPlayerView>> m_views;
    const ILiveMatch* m_live;
    MapCharacterViews* m_mapViews;
};

// The inventory's confirmed wear as the match's local player shows it.
class CMatchLocalLook : public ILocalPlayerLook
{
public:
    explicit CMatchLocalLook(const ILiveMatch* live) : m_live(live) {}

    void ApplyLook(const CCharInfo& character) override;

private:
    const ILiveMatch* m_live;
};

// The match's players as a new character list drops them, while a match manager exists.
class CMatchRosterLink : public IMatchRoster
{
public:
    explicit CMatchRosterLink(const ILiveMatch* live) : m_live(live) {}

    void RemoveAllPlayers() override;

private:
    const ILiveMatch* m_live;
};

// The lookups of the result controls, under their own names (the character view has the same).
class CMatchResultLookup : public IMatchResultPlayers
{
public:
    explicit CMatchResultLookup(CMatchPlayerLookups* lookups) : m_lookups(lookups) {}
    IMatchResultPlayer* FindPlayerById(int id) override { return m_lookups->FindResultPlayerById(id); }
    IMatchResultPlayer* GetLocalPlayer() override { return m_lookups->GetLocalResultPlayer(); }

private:
    CMatchPlayerLookups* m_lookups;
};

// The screen that keeps a local match's score as the match sees it: the current stage when it is
// one (the quest room or the challenge), nothing otherwise.
class CLocalMatchScreenLink : public ILocalMatchScreen
{
public:
    explicit CLocalMatchScreenLink(CStageManager* stages) : m_stages(stages) {}

    void ScoreLocalPoint(int team) override;
    void ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z) override;
    bool IsServeGaugeShown() const override;

private:
    ILocalMatchScreen* Current() const;

    CStageManager* m_stages;
};

// The tutorial screen's warning line as the lesson guide shows it.
class CLessonTextLink : public ILessonTextScreen
{
public:
    explicit CLessonTextLink(CStageManager* stages) : m_stages(stages) {}

    void ShowLessonText(const char* textKey) override;
    void HideLessonText() override;

private:
    ILessonTextScreen* Tutorial() const;

    CStageManager* m_stages;
};

// Hands the stage manager the live match, the match its stage manager, maps and devices, the local-match and tutorial screens, the
// context its hit-script reload, the popups their match players and the account the roster a new
// character list empties; TakeBackMatchLinks gives them all back.
void HandDownMatchLinks(CStageManager* stages);
void TakeBackMatchLinks();
