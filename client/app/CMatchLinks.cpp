/*
 * Joins the match manager and the stage manager to the interfaces through which the match, the
 * popups, the inventory and the account reach them. HandDownMatchLinks registers the link objects
 * below with their users, and TakeBackMatchLinks must run while the stage manager still lives. The
 * match links share g_liveMatch and ask it for the manager on each call, so they keep working as
 * matches come and go and fall back to null, zero, false or no action when there is none. Players
 * leave here wrapped in views that CMatchPlayerLookups owns.
 */
#include "client/app/CMatchLinks.h"

#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/objects/MapMatchEffects.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/app/CClientApp.h"
#include "client/data/CMatchSetup.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/stages/CStage.h"
#include "client/stages/CStageManager.h"

#include <cstdlib>

namespace
{
// Objects in this file are constructed in the order written, before main runs, so g_liveMatch and
// g_mapViews stand above the links that take their addresses.
CLiveMatchLink g_liveMatch;
// These three need the stage manager, so they stay null until HandDownMatchLinks creates them.
CMatchStageHostLink* g_stageHost = nullptr;
CLocalMatchScreenLink* g_localMatchScreen = nullptr;
CLessonTextLink* g_lessonText = nullptr;
MapMatchMaps g_maps(MapMgr::GetInstance());
MapMatchEffects g_mapEffects(&g_liveMatch);
CMatchControlsLink g_controls;
CMatchScriptsLink g_scripts(&g_liveMatch);
CMatchSetupFlagsLink g_setupFlags;
MapCharacterViews g_mapViews(MapMgr::GetInstance());
CMatchPlayerLookups g_lookups(&g_liveMatch, &g_mapViews);
CMatchResultLookup g_resultLookup(&g_lookups);
CMatchLocalLook g_localLook(&g_liveMatch);
CMatchRosterLink g_roster(&g_liveMatch);
}

TennisGameMgr* CLiveMatchLink::GetMatch() const
{
    return TennisGameMgr::GetInstance();
}

void CMatchLocalLook::ApplyLook(const CCharInfo& character)
{
    TennisGameMgr* match = m_live->GetMatch();
    CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
    // A match can exist without a local player yet, so both pointers are tested.
    if (local != nullptr)
        local->ApplyCharInfo(character);
}

void CMatchRosterLink::RemoveAllPlayers()
{
    TennisGameMgr* match = m_live->GetMatch();
    if (match != nullptr)
        match->RemoveAllPlayers();
}

void CMatchStageHostLink::OnNotify(int code, void* object, int value)
{
    m_stages->OnNotify(code, object, value);
}

SceneKind CMatchStageHostLink::GetCurrentScene() const
{
    return m_stages->GetCurrentScene();
}

void CMatchStageHostLink::ShowMessageBox(const wchar_t* text, int mode, int notifyCode)
{
    m_stages->ShowMessageBox(text, mode, notifyCode, 0);
}

void CMatchStageHostLink::ChangeScene(SceneKind scene)
{
    // The match knows only scene kinds; StageOfScene turns the kind into the stage manager's own
    // stage number.
    m_stages->ChangeStage(CStageManager::StageOfScene(scene));
}

IKepInput* CMatchControlsLink::GetInput()
{
    return GetClientInput();
}

bool CMatchControlsLink::GetCursorInWindow(HWND window, POINT* point)
{
    POINT cursor = { 0, 0 };
    // The tests run left to right and stop at the first failure, so the caller's point is written
    // only when both the read and the conversion succeed.
    if (point == nullptr || !::GetCursorPos(&cursor) || !::ScreenToClient(window, &cursor))
        return false;
    *point = cursor;
    return true;
}

bool CMatchSetupFlagsLink::IsSingles() const
{
    return CMatchSetup::GetInstance()->m_singles != 0;
}

void CMatchControlsLink::ReadLocalInputSource()
{
    // Whole-client tests name "auto" or a key script here; production sets nothing.
    const char* source = std::getenv("KORVEL_MATCH_INPUT");
    // getenv returns null for an unset variable, which a std::string must not be given. The text
    // is copied, so the pointer from GetLocalInputSource holds until the next read.
    m_localInputSource = source != nullptr ? source : "";
}

void CMatchScriptsLink::ReloadHitScripts(int loginOption)
{
    TennisGameMgr* match = m_live->GetMatch();
    if (match != nullptr)
        match->ReloadHitScripts(loginOption);
}

bool CMatchPlayerView::IsPartner()
{
    // Control type 3 marks the partner; GetName tests the same value to choose the pet's name, so
    // the two must change together.
    return m_player->GetControlType() == 3;
}

D3DXVECTOR3 CMatchPlayerView::GetPosition()
{
    return m_player->GetPosition();
}

void CMatchPlayerView::SetPosition(const D3DXVECTOR3& position)
{
    m_player->SetPosition(position);
}

D3DXVECTOR3 CMatchPlayerView::GetDirection()
{
    return m_player->GetDirection();
}

void CMatchPlayerView::SetDirection(const D3DXVECTOR3& direction)
{
    m_player->SetDirection(direction);
}

void CMatchPlayerView::SetAlpha(float opacity)
{
    m_player->SetAlpha(opacity);
}

bool CMatchPlayerView::PlayMotion(int motionIndex)
{
    m_player->PlayMotionDirect(motionIndex, 0.0f);
    // The interface wants an answer, and the motion is started without any condition, so it is
    // true every time.
    return true;
}

bool CMatchPlayerView::IsMotionEnded()
{
    return m_player->IsMotionEnded();
}

void CMatchPlayerView::UpdateModel(float elapsed)
{
    m_player->UpdateModel(elapsed);
}

void CMatchPlayerView::UpdateAttachments(float elapsed)
{
    m_player->UpdateAttachments(elapsed);
}

void CMatchPlayerView::Render()
{
    m_player->Render();
}

void CMatchPlayerView::RenderParts()
{
    m_player->RenderParts();
}

int CMatchPlayerView::GetBaseStatCapped(int stat)
{
    return m_player->GetBaseStatCapped(stat);
}

void CMatchPlayerView::CopyCharInfo(CCharInfo* out)
{
    // Fills the caller's object, which must exist: out is used without a null test.
    out->CopyFrom(m_player->GetCharInfo());
}

void CMatchPlayerView::SetCharInfo(const CCharInfo& info)
{
    m_player->SetCharInfo(info);
}

void CMatchPlayerView::RecalcStats()
{
    m_player->RecalcStats();
}

int CMatchPlayerView::GetKind()
{
    return m_player->GetControlType();
}

int CMatchPlayerView::GetCharacterType()
{
    return m_player->GetModel();
}

const wchar_t* CMatchPlayerView::GetName()
{
    return m_player->GetControlType() == 3 ? m_player->GetPetName() : m_player->GetName();
}

int CMatchPlayerView::GetRoomSlot()
{
    return m_player->GetCharInfo().m_roomId;
}

// Drops the views of players no longer on the roster, then finds or makes the one for this player.
// With views for A, B and C and a roster of A and B, asking for A erases C's view and returns the
// one A already had. The map keeps ownership, so callers must not delete a view, nor hold it past
// the player's stay on the roster.
CMatchPlayerView* CMatchPlayerLookups::ViewOf(CTennisPlayer* player)
{
    TennisGameMgr* match = m_live->GetMatch();
    // Views of players that left go: an address the roster reuses gets a fresh view.
    for (auto it = m_views.begin(); it != m_views.end();)
    {
        bool onRoster = false;
        // Without a match the loop body never runs, onRoster stays false and every view is erased.
        for (int index = 0; match != nullptr && index < match->GetPlayerCount(); ++index)
            onRoster = onRoster || match->GetPlayer(index) == it->first;
        // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
        it = onRoster ? std::next(it) : m_views.erase(it);
    }
    // Tested after the sweep, so even a lookup that found nobody clears out stale views.
    if (player == nullptr)
        return nullptr;
    // The index operator inserts an empty pointer for a new player, which the next test fills; the
    // reference lets that store go straight into the map.
    std::unique_ptr<CMatchPlayerView>& view = m_views[player];
    if (!view)
        view.reset(new CMatchPlayerView(player));
    return view.get();
}

ICharacterViewPlayer* CMatchPlayerLookups::FindPlayerById(int id)
{
    TennisGameMgr* match = m_live->GetMatch();
    // The view converts to the interface asked for, and a null from ViewOf stays null through the
    // conversion.
    return match != nullptr ? ViewOf(match->FindPlayerById(id)) : nullptr;
}

ICharacterViewPlayer* CMatchPlayerLookups::FindPlayerByShortId(int id)
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? ViewOf(match->FindPlayerByShortId(id)) : nullptr;
}

ICharacterViewPlayer* CMatchPlayerLookups::GetLocalPlayer()
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? ViewOf(match->GetLocalPlayer()) : nullptr;
}

ICharacterViewPlayer* CMatchPlayerLookups::GetPetPlayer()
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? ViewOf(match->GetPetPlayer()) : nullptr;
}

void CMatchPlayerLookups::SetDefaultRenderStates()
{
    TennisGameMgr* match = m_live->GetMatch();
    if (match != nullptr)
        match->SetDefaultRenderStates();
}

void CMatchPlayerLookups::RemovePlayer(int id)
{
    TennisGameMgr* match = m_live->GetMatch();
    // The player's view is not erased here; the next ViewOf call finds it off the roster and drops
    // it.
    if (match != nullptr)
        match->RemovePlayer(id);
}

bool CMatchPlayerLookups::AddPetPlayer(const CPetInfo* pet, int id)
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr && match->AddPetPlayer(pet, id);
}

bool CMatchPlayerLookups::GetLocalPlayerInfo(int32_t* hpBonus, uint8_t* bonus)
{
    TennisGameMgr* match = m_live->GetMatch();
    // Without a match the call is skipped and both outputs keep what the caller had in them.
    return match != nullptr && match->GetLocalPlayerInfo(hpBonus, bonus);
}

int CMatchPlayerLookups::GetPlayerCount()
{
    TennisGameMgr* match = m_live->GetMatch();
    // Zero makes a caller's loop over GetPlayer end before it starts.
    return match != nullptr ? match->GetPlayerCount() : 0;
}

IMatchStatsPlayer* CMatchPlayerLookups::GetPlayer(int index)
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? ViewOf(match->GetPlayer(index)) : nullptr;
}

IMatchResultPlayer* CMatchPlayerLookups::FindResultPlayerById(int id)
{
    TennisGameMgr* match = m_live->GetMatch();
    // Same view object as FindPlayerById gives for this id, seen through its result-player base.
    return match != nullptr ? ViewOf(match->FindPlayerById(id)) : nullptr;
}

IMatchResultPlayer* CMatchPlayerLookups::GetLocalResultPlayer()
{
    TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? ViewOf(match->GetLocalPlayer()) : nullptr;
}

ILocalMatchScreen* CLocalMatchScreenLink::Current() const
{
    // Asked anew on each call because the current stage changes; the cast gives null for no stage
    // or for one that keeps no local score.
    return dynamic_cast<ILocalMatchScreen*>(m_stages->GetCurrentStage());
}

void CLocalMatchScreenLink::ScoreLocalPoint(int team)
{
    if (ILocalMatchScreen* screen = Current())
        screen->ScoreLocalPoint(team);
}

void CLocalMatchScreenLink::ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z)
{
    if (ILocalMatchScreen* screen = Current())
        screen->ApplyLocalHit(playerId, change, sourceId, cause, x, z);
}

bool CLocalMatchScreenLink::IsServeGaugeShown() const
{
    const ILocalMatchScreen* screen = Current();
    return screen != nullptr && screen->IsServeGaugeShown();
}

ILessonTextScreen* CLessonTextLink::Tutorial() const
{
    // Looks the stage up by its scene kind, so the text reaches the tutorial's stage whether or
    // not it is the current one.
    return dynamic_cast<ILessonTextScreen*>(m_stages->GetStage(CStageManager::StageOfScene(SceneKind::Tutorial)));
}

void CLessonTextLink::ShowLessonText(const char* textKey)
{
    if (ILessonTextScreen* screen = Tutorial())
        screen->ShowLessonText(textKey);
}

void CLessonTextLink::HideLessonText()
{
    if (ILessonTextScreen* screen = Tutorial())
        screen->HideLessonText();
}

// Deleting before creating lets a later call replace the links of an earlier one; on the first
// call the pointers are null and delete does nothing.
void HandDownMatchLinks(CStageManager* stages)
{
    delete g_stageHost;
    g_stageHost = new CMatchStageHostLink(stages);
    delete g_localMatchScreen;
    g_localMatchScreen = new CLocalMatchScreenLink(stages);
    delete g_lessonText;
    g_lessonText = new CLessonTextLink(stages);
    stages->SetLiveMatch(&g_liveMatch);
    SetMatchStageHost(g_stageHost);
    SetMatchMaps(&g_maps);
    SetMapEffects(&g_mapEffects);
    // Read before the controls are registered, so the match finds the input source already set.
    g_controls.ReadLocalInputSource();
    SetMatchControls(&g_controls);
    SetMatchScripts(&g_scripts);
    SetMatchSetupFlags(&g_setupFlags);
    // One object serves both the character view and the stat panels, so they share the same player
    // views.
    SetCharacterViewSource(&g_lookups);
    SetMatchStatsSource(&g_lookups);
    SetMatchResultPlayers(&g_resultLookup);
    CInventory::GetInstance()->SetLocalPlayerLook(&g_localLook);
    g_userInfo.SetMatchRoster(&g_roster);
    SetLocalMatchScreen(g_localMatchScreen);
    SetLessonTextScreen(g_lessonText);
}

// Every registration is cleared before any link is deleted, so no user is left holding a pointer
// to a freed one.
void TakeBackMatchLinks()
{
    g_userInfo.SetMatchRoster(nullptr);
    CInventory::GetInstance()->SetLocalPlayerLook(nullptr);
    SetLessonTextScreen(nullptr);
    SetLocalMatchScreen(nullptr);
    SetMatchResultPlayers(nullptr);
    SetMatchStatsSource(nullptr);
    SetCharacterViewSource(nullptr);
    SetMatchSetupFlags(nullptr);
    SetMatchScripts(nullptr);
    SetMatchControls(nullptr);
    SetMapEffects(nullptr);
    SetMatchMaps(nullptr);
    SetMatchStageHost(nullptr);
    // The stage manager is reachable only through g_stageHost, so this comes before its delete. A
    // null host means nothing was handed down, or it was already taken back.
    if (g_stageHost != nullptr)
        g_stageHost->GetStages()->SetLiveMatch(nullptr);
    delete g_stageHost;
    // Nulling the pointer keeps a second call from deleting twice and lets HandDownMatchLinks
    // start afresh.
    g_stageHost = nullptr;
    delete g_localMatchScreen;
    g_localMatchScreen = nullptr;
    delete g_lessonText;
    g_lessonText = nullptr;
}
