#pragma once

#include "client/Tennis/camera/CEffSeqMgr.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/court/CMatchStage.h"
#include "client/Tennis/court/CScreenFade.h"
#include "client/Tennis/hud/CMatchHud.h"
#include "client/Tennis/hud/CPhaseHud.h"
#include "client/Tennis/hud/CPlayerInfoPanel.h"
#include "client/Tennis/input/IMatchInputSource.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/movie/CRtMovieMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/referee/CReferee.h"
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/skills/CBattleSkillMgr.h"
#include "client/Tennis/tutorial/CInGameTutorial.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CBallSetTable;
struct GuardianEntry;
struct GuardianSlotInfo;
class CHitSettings;
class CPetInfo;
class CSkyDome;
class CTennisBall;
class IKepEffect;
class IKepEngine;
class IKepTextureHandle;

// The one object that owns a tennis match on the client: the court, the players, the balls, the
// sky, the screen fade and the match's phases; between matches it shows characters and pets in
// the menus and rooms. The in-game screen makes it; while it lives GetInstance answers it, null
// otherwise. Loading is in TennisGameMgr_Load.cpp, the roster and the match-facing operations in
// TennisGameMgr_Roster.cpp. Its parts reach it as their IMatch.
class TennisGameMgr : public IEffSeqHost, public IMatch
{
public:
    static constexpr int kHudTextureLimit = 8;
    static constexpr int kStageNotification = 88;
    // Milliseconds of waiting for the intro before the ready notice (6109) goes.
    static constexpr float kReadyNoticeDelay = 2000.0f;

    explicit TennisGameMgr(IKepEngine* engine);
    ~TennisGameMgr() override;

    static TennisGameMgr* GetInstance();

    bool Init();
    bool BeginMatch();
    void Update(float elapsedMs);
    void ReturnToRoom();
    void ClearMatchObjects();
    void DrawShadowCasters();

    // Phases.
    void SetPhase(int phase) override;
    int GetPhase() const override { return m_phase; }
    bool IsPlaying() const override { return m_phase > kPhaseEntrance; }
    void StartIntro();
    void OnEntranceTimeout() override;
    void BeginRoundPlay();

    // Loading (TennisGameMgr_Load.cpp).
    bool LoadResources();
    bool LoadScripts();
    void ReloadHitScripts(int loginOption);
    bool LoadEffectTable();
    bool LoadGuardianEffects();
    bool LoadHudTextures();
    bool SetupStage();
    void SetupBallEffects(CTennisBall* ball);
    void ReleaseStage();
    void UnloadScripts();
    void ReleaseResources();
    // The particle files of a player's racket specials by model, attack and defence values; false
    // for a model above 5.
    static bool BallEffectFiles(int model, int attack, int defence, std::vector<const char*>* attackFiles,
                                std::vector<const char*>* defenceFiles);

    // Roster (TennisGameMgr_Roster.cpp).
    CTennisPlayer* CreatePlayer(int controlType, int id, int model);
    void RemovePlayer(int id);
    void RemoveAllPlayers();
    void DeleteAllPlayers();
    CTennisBall* CreateBall();
    // Takes the ball off the main session and destroys it.
    void UnregisterBall(CTennisBall* ball);
    void SetupTeamNames();
    void AddGuardianPartners();
    // The pet block of a computer partner made from a guardian and its room slot.
    static CPetInfo MakeGuardianPetInfo(const GuardianEntry& guardian, const GuardianSlotInfo& info);
    bool AddPetPlayer(const CPetInfo* pet, int id);
    bool ShowRoomCharacter(const CCharInfo* character, bool withPet);
    bool ShowMyCharacter();
    void UpdatePetPresence();
    bool HasPartner() const override { return m_hasPartner; }

    int GetPlayerCount() const override { return static_cast<int>(m_players.size()); }
    // Null for an index outside the list.
    CTennisPlayer* GetPlayer(int index) const override;
    CTennisPlayer* FindPlayerById(int id) const override;
    CTennisPlayer* FindPlayerByShortId(int id) const;
    int FindPlayerIndexByName(const wchar_t* name) const override;
    CTennisPlayer* GetLocalPlayer() const override;
    CTennisPlayer* GetPetPlayer() const;
    // The local player's id and character record, as the match asks; false without one.
    bool GetLocalPlayerInfo(int32_t* id, CCharInfo* out) const;
    // The screens' form of the same question, which the match never asks: what they show beside a
    // character's own numbers, the hit-point bonus and the four bonus stat bytes (STR, STA, DEX,
    // WIL) of the local player's worn parts; false, outputs untouched, without a local player.
    bool GetLocalPlayerInfo(int32_t* hpBonus, uint8_t* bonus) const;
    CTennisPlayer* FindServer() const override;
    CTennisPlayer* FindReceiver() const override;
    CTennisPlayer* GetLastHitter() const override;
    bool IsSimulatedLocally(const CTennisPlayer* player) const override;
    CTennisPlayer* PickSkillTarget(const CTennisPlayer* caster, int kind) const override;
    // The id of the caster's nearest (or farthest) opponent by 3-D distance, -1 for none: a skill
    // candidate that, in the online game types, is no computer player either.
    int FindOpponentByDistance(int casterId, bool farthest) const;
    void PlayMotionOnSpectators(const char* motion);
    void SetAllMovementLocked(bool locked);
    void SetAllInputLocked(bool locked);
    void LockAllPlayers();
    void SetPlayerTeam(int team, int id);
    void NotifyAIEndOfRound();
    void OnPointEnd(int team);

    // Scores.
    void AnnounceScore(bool withSound);
    // The lead banner for these scores under a match rule: 0 none, 1 to 3.
    static int ChooseLeadBanner(int rule, int pointsA, int pointsB, int gamesA, int gamesB);
    // The sound played 1.5 s after the point display for these points, 0 for none.
    static int ScoreAnnouncementSound(int pointsA, int pointsB);
    void SetScore(int pointsA, int pointsB, bool animate);
    void SetScoreAnimated(int pointsA, int pointsB, bool animate, float seconds);
    void SetGameScore(int gamesA, int gamesB, bool show);
    void GetScore(int* pointsA, int* pointsB, int* gamesA, int* gamesB) const;
    void PlayGameEndEffect();
    void ResetHudScore();
    void StartHudCountdown(bool start) override;
    bool IsHudCountdownDone() const override;

    // The referee and the HUD, members of the match.
    CReferee* GetReferee() override { return &m_referee; }
    CMatchHud* GetHud() { return &m_hud; }
    CPhaseHud* GetPhaseHud() { return &m_phaseHud; }
    CPlayerInfoPanel* GetInfoPanel() { return &m_infoPanel; }
    // The guardian modes' battle skills.
    CBattleSkillMgr* GetBattleSkills() override { return &m_battleSkills; }

    // Balls, hit data, textures and effects.
    CTennisBall* GetBall(int index) const override;
    int GetBallCount() const override { return static_cast<int>(m_balls.size()); }
    D3DXVECTOR3 GetBallPosition() const override;
    CHitSettings* GetHitData(int controlType, int model) const override;
    IKepTextureHandle* GetHudTexture(int index) const override;
    // Solid black: the shadows' dark and the item slots' cool-down wipe.
    IKepTextureHandle* GetBlackTexture() const override { return m_blackTexture; }
    // A skill use rests the skill keys for the duration (the item slot panel's cool-down).
    void StartItemCooldown(float durationMs) override { m_fieldItems.StartCooldown(durationMs); }
    CServeGauge* GetServeGauge() override { return &m_serveGauge; }
    IKepTextureHandle* GetSharedItemTexture(int index) const override;
    IKepTextureHandle* GetTrailObject(int index) const override;
    const CBallSetTable* GetBallSettings() const;
    bool PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                    const D3DXMATRIX* follow) override;
    bool PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                      const D3DXMATRIX* follow, int* id) override;
    bool PlayGuardianEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                            const D3DXMATRIX* follow, int* id) override;
    void PlayLevelUpEffect(CTennisPlayer* player);
    // The effect sequences' effects (IEffSeqHost).
    void PlayOnPlayer(int playerId, int effect, bool guardian, float scale) override;
    int PlayPlaced(int effect, bool guardian, float scale, const D3DXVECTOR3& position,
                   const D3DXVECTOR3& heading) override;
    IKepObject* CreateCharacterModel(int controlType, int model, bool townSet) override;

    // Camera, sky and drawing states.
    CMatchCamera* GetCamera() const override { return m_camera.get(); }
    // The special shots' cut-scenes.
    CRtMovieMgr* GetMovies() override { return &m_movies; }
    const CRtMovieMgr* GetMovies() const override { return &m_movies; }
    // The camera is in its animation mode with a flight still running.
    bool IsCameraAnimating() const;
    void ResetCamera();
    void SetCameraMode(int mode) override;
    void FollowPlayer(CTennisPlayer* player) override;
    // One of the three get-point flights on the local player (the referee's point camera).
    void PlayGetPointCamera() override;
    void ShakeCamera(float amplitude, float duration) override;
    // One of the three death flights on the player.
    void PlayDeathCamera(CTennisPlayer* player) override;
    void ResetCameraToLocalPlayer();
    void ReleaseSky();
    void ResetToDefaultSky();
    void UpdateTownView(float elapsedMs);
    // The fixed view the house, house-room and quest screens open with, set on the engine and the
    // frustum built from it, before their camera mode takes over; with or without a match.
    static void SetUpTownView(IKepEngine* engine);
    // Each frame of the house, house-room and quest screens: the engine's view, which the town
    // view's camera has set, handed to the frustum the maps cull with, with or without a match.
    static void PassViewToFrustum(IKepEngine* engine);
    // In the house room's view (camera mode 7) the camera turns back onto the local town character.
    void RecenterTownCamera();
    void LineUpForTutorial(int count) override;
    void SetDefaultRenderStates();
    void DrawShadows();
    // The blob-shadow quad under what stands on a map, in white over the shadow texture when it
    // is loaded.
    void DrawGroundMarker(const D3DXVECTOR3* centre, float size) override;
    void EnableFieldItems() override;
    // The peers' field-item packets, decoded (3100, 3101; 3102 and 3104 through GetFieldItems).
    void SpawnFieldItem(uint8_t id, uint8_t type, float x, float z);
    void RemoveFieldItem(uint8_t id);
    bool GiveFieldItem(int fieldItemId, int playerId, int dropItem);

    // Input (TennisGameMgr_Input.cpp): the keyboard's record, the chat room's mouse pick, the
    // debug free camera, and the sources that drive players in automated runs.
    void ReadKeyboardInput(MatchInputRecord* record) const;
    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    bool IsInputBlocked() const override { return m_inputBlocked; }
    // The match-wide item block (packet 6212): computer players may not use their items.
    void SetItemBlocked(bool blocked) override { m_itemBlocked = blocked; }
    bool IsItemBlocked() const override { return m_itemBlocked; }
    // How the computer serves on the quest-room and challenge screens: 0 a fast stroke, 1 a
    // stroke toward x 10, others a lob. Those screens choose it when they set a match up.
    void SetComputerServeVariant(int variant) { m_computerServeVariant = variant; }
    int GetComputerServeVariant() const override { return m_computerServeVariant; }
    void GetMouseRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction) const;
    void PickMoveTarget(float elapsedMs);
    // The chat room's walk target, set for the one frame of the click that picked it.
    bool IsMoveTargetSet() const { return m_moveTargetSet; }
    const D3DXVECTOR3& GetMoveTarget() const { return m_moveTarget; }
    void UpdateFreeCamera(float elapsedMs);
    bool IsFreeCameraOn() const { return m_freeCamera; }
    float GetFreeCameraFov() const { return m_freeCameraFov; }
    // The player of this id is driven by source instead of the keyboard (null: the keyboard again).
    void SetInputSource(int playerId, std::unique_ptr<IMatchInputSource> source);
    IMatchInputSource* GetInputSource(int playerId) const;
    // The source KORVEL_MATCH_INPUT named for the local player, made by Init; null: the keyboard.
    IMatchInputSource* GetLocalInputSource() const { return m_localInputSource.get(); }
    // "auto" or a key script's path; null and the reason in *error when the script is refused.
    static std::unique_ptr<IMatchInputSource> MakeInputSource(const char* name, std::string* error);

    // Flags the screens set.
    void SetPaused(bool paused) { m_paused = paused; }
    void SetBlobShadows(bool blobShadows) { m_blobShadows = blobShadows; }
    bool UsesBlobShadows() const { return m_blobShadows; }
    // The shell's display switches, given by the stage manager each frame (on unless a debug key
    // turned them off): without the interface no HUD; without the scene no players, balls,
    // shadows or effects.
    void SetInterfaceShown(bool shown) { m_interfaceShown = shown; }
    void SetSceneShown(bool shown) { m_sceneShown = shown; }
    bool IsInterfaceShown() const { return m_interfaceShown; }
    bool IsSceneShown() const { return m_sceneShown; }
    bool IsHudEnabled() const { return m_hudEnabled; }
    bool IsReadySent() const { return m_readySent; }
    bool IsFirstFrame() const { return m_firstFrame; }

    const CMatchStage& GetStage() const override { return m_stage; }
    CSkyDome* GetSky() const { return m_stage.GetSky(); }
    const CScreenFade& GetScreenFade() const { return m_fade; }
    const std::vector<IKepEffect*>& GetGlobalEffects() const { return m_globalEffects; }
    const std::vector<IKepEffect*>& GetGuardianEffects() const { return m_guardianEffects; }
    const std::vector<std::string>& GetHitFilesLoaded() const { return m_hitFilesLoaded; }
    IKepEngine* GetEngine() const override { return m_engine; }
    // Milliseconds since a player other than the local one last raised dust: they share the
    // clock.
    float* GetSharedDustClock() override { return &m_sharedDustTime; }
    // The tutorial screen's lesson guide.
    CInGameTutorial& GetTutorial() override { return m_tutorial; }
    // The battle items' definitions, icons and drop tables.
    CFieldItemMgr* GetFieldItems() override { return &m_fieldItems; }
    const CFieldItemMgr* GetFieldItems() const override { return &m_fieldItems; }

private:
    TennisGameMgr(const TennisGameMgr&) = delete;
    TennisGameMgr& operator=(const TennisGameMgr&) = delete;

    bool StartMatch();
    bool StartRoundEntrance();
    void EnterPhase(int phase);
    const char* EntranceCameraAnimation(int guardianMode) const;
    void SetScores(int pointsA, int pointsB, int gamesA, int gamesB);
    void UpdateReadyNotice(float elapsedMs);
    void UpdateHud(float rawMs);
    void RenderServeGauge();
    void UpdateCamera(float elapsedMs);
    void FollowCamera(float elapsedMs);
    // The match camera's frame, its matrices handed to the engine.
    void RunMatchCamera(float elapsedMs);
    void DrawWorldObjects(float seconds);
    void DrawStageObjects(float rawSeconds);
    void SendMatchCommand(int16_t command);
    void LoadHitFiles(int firstPlayerFile);
    void ClearHitTables();
    bool LoadEffectList(const char* const* entries, int count, bool replaceLanguage, std::vector<IKepEffect*>* out);
    void ReleaseEffects(std::vector<IKepEffect*>* effects);
    void ReleaseTextures(std::vector<IKepTextureHandle*>* textures);
    void LoadTexture(const char* file, int filter, std::vector<IKepTextureHandle*>* list);
    void PlacePlayerForEntrance(CTennisPlayer* player, int guardianMode);
    bool IsCandidate(const CTennisPlayer* caster, const CTennisPlayer* player) const;
    void MakeLocalInputSource();
    std::vector<MatchInputRecord> ReadPlayerInputs(int gameType, float elapsedMs);
    bool IsFreeCameraKeyDown() const;

    IKepEngine* m_engine;
    bool m_paused = false;
    bool m_hudEnabled = false;
    int m_phase = kPhaseIdle;
    std::vector<std::unique_ptr<CTennisPlayer>> m_players;
    // After the players: it goes first and may still give them back their control.
    CRtMovieMgr m_movies{ this };
    std::vector<CTennisBall*> m_balls;
    std::vector<IKepEffect*> m_globalEffects;
    std::vector<IKepEffect*> m_guardianEffects;
    std::vector<IKepTextureHandle*> m_racketTailTextures;
    std::vector<IKepTextureHandle*> m_ballTailTextures;
    std::vector<IKepTextureHandle*> m_footTrailTextures;
    std::vector<IKepTextureHandle*> m_hudTextures;
    // The player hit tables by character model (normal or alternative files) and the pet hit
    // tables by pet model; a file that failed keeps its slot empty so the models stay in place.
    std::vector<std::unique_ptr<CHitSettings>> m_playerHits;
    std::vector<std::unique_ptr<CHitSettings>> m_petHits;
    std::vector<std::string> m_hitFilesLoaded;
    std::vector<std::unique_ptr<CBallSetTable>> m_ballSettings;
    CMatchStage m_stage;
    std::unique_ptr<CMatchCamera> m_camera;
    bool m_matchCameraActive = false;
    bool m_readySent = false;
    float m_readyNoticeTime = 0.0f;
    CScreenFade m_fade;
    CServeGauge m_serveGauge;
    CReferee m_referee{ this };
    CMatchHud m_hud{ this };
    CPhaseHud m_phaseHud{ this };
    CPlayerInfoPanel m_infoPanel{ this };
    IKepTextureHandle* m_shadowTexture = nullptr;
    IKepTextureHandle* m_blackTexture = nullptr;
    bool m_blobShadows = true;
    int m_pointsA = 0;
    int m_gamesA = 0;
    int m_pointsB = 0;
    int m_gamesB = 0;
    bool m_inputBlocked = false;
    bool m_itemBlocked = false;
    int m_computerServeVariant = 0;
    bool m_hasPartner = false;
    bool m_guardianEffectsLoaded = false;
    D3DXVECTOR3 m_chatFloor[4];
    // Set at construction and by every return to the room: the next frame fades in.
    bool m_firstFrame = true;
    bool m_freeCamera = false;
    bool m_interfaceShown = true;
    bool m_sceneShown = true;
    D3DXVECTOR3 m_moveTarget{ 0, 0, 0 };
    bool m_moveTargetSet = false;
    // Degrees; kept by the return to the room.
    float m_freeCameraFov = 60.0f;
    std::map<int, std::unique_ptr<IMatchInputSource>> m_inputSources;
    std::unique_ptr<IMatchInputSource> m_localInputSource;
    float m_sharedDustTime = 0.0f;
    CInGameTutorial m_tutorial{ this };
    CFieldItemMgr m_fieldItems{ m_engine, this };
    CBattleSkillMgr m_battleSkills{ this };
};
