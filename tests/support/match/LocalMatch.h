#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/match/LocalChallengeScreen.h"
#include "tests/support/platform/ScriptedInput.h"

#include <cstdlib>
#include <memory>
#include <string>

// Who plays the far side of the local match. The one place an opponent is chosen: a second
// player fed by the input hook ("auto" or a key script's path), or a computer player driven by
// the singles AI at a level of the AI files (1 to 13).
struct LocalOpponent
{
    enum Kind
    {
        kScript,
        kAI,
    };

    static constexpr int kLowestLevel = 1;
    static constexpr int kHighestLevel = 13;

    Kind kind = kScript;
    std::string input = "auto";
    int level = kLowestLevel;
};

// "--opponent KIND": false and why in *error for an unknown kind.
inline bool ParseLocalOpponentKind(const std::string& kind, LocalOpponent* opponent, std::string* error)
{
    if (kind == "script")
    {
        opponent->kind = LocalOpponent::kScript;
        return true;
    }
    if (kind == "ai")
    {
        opponent->kind = LocalOpponent::kAI;
        return true;
    }
    *error = "unknown opponent " + kind + " (script or ai)";
    return false;
}

// When the next point of a local match is due: 3 s after the screen decided the point (the
// referee's point camera comes 1.5 s after a game's end), or, when no judgement decided it, 30 s
// after it began (a serve never hit): that point is played again.
class LocalPointClock
{
public:
    static constexpr float kNextPointDelayMs = 3000.0f;
    static constexpr float kPointLimitMs = 30000.0f;

    void Start()
    {
        m_pointMs = 0.0f;
        m_sinceDecidedMs = -1.0f;
    }

    void Decide()
    {
        if (m_sinceDecidedMs < 0.0f)
            m_sinceDecidedMs = 0.0f;
    }
    bool IsDecided() const { return m_sinceDecidedMs >= 0.0f; }

    // True once, in the frame the next point is due.
    bool Update(float elapsedMs)
    {
        m_pointMs += elapsedMs;
        if (m_sinceDecidedMs < 0.0f)
            return m_pointMs >= kPointLimitMs;
        m_sinceDecidedMs += elapsedMs;
        return m_sinceDecidedMs >= kNextPointDelayMs;
    }

private:
    float m_pointMs = 0.0f;
    float m_sinceDecidedMs = -1.0f;
};

// The local match's keys as the match reads them: the keyboard's when there is one, and the Tab
// releases the local match sends to reach a play view asked for.
class LocalMatchInput : public ScriptedInput
{
public:
    static constexpr int kTabKey = 15;

    bool IsMouseButtonPressed(int button) override { return device != nullptr && device->IsMouseButtonPressed(button); }
    void GetMouseDelta(float* dx, float* dy, float* dz) override
    {
        if (device != nullptr)
            device->GetMouseDelta(dx, dy, dz);
        else
            *dx = *dy = *dz = 0.0f;
    }
    bool IsKeyPressed(int key) override { return device != nullptr && device->IsKeyPressed(key); }
    bool IsKeyHeld(int key) override { return device != nullptr && device->IsKeyHeld(key); }
    bool IsKeyReleased(int key) override
    {
        return (key == kTabKey && tabReleased) || (device != nullptr && device->IsKeyReleased(key));
    }

    IKepInput* device = nullptr;
    bool tabReleased = false;
};

// What a local match is played with: the opponent, the hook for the local player ("" the
// keyboard, "auto" or a key script's path), the fixed frame step, the seed of std::rand, a frame
// limit, the keyboard (null: none; the caller updates it once a frame), whether the local player
// holds a racket with an attack special (the cobra) and one special mark, and the screen effect
// played as play begins (-1: none).
struct LocalMatchSetup
{
    // The racket's attack special: the first shot of ShotInfo.ini.
    static constexpr int kCobraSpecial = 1;

    LocalOpponent opponent;
    std::string localInput;
    float stepMs = 1000.0f / 30.0f;
    unsigned seed = 1;
    int frameLimit = 900;
    IKepInput* keyboard = nullptr;
    bool special = false;
    int overlay = -1;
};

// A local match (tools/view-match --opponent script, its screen tests and the frame bench): the
// local player (id 0, team 0, near side) against the opponent (id 1, team 1, far side) on the
// room's court and game type, which the caller sets, on the challenge screen (LocalChallengeScreen)
// that keeps its score. Begin starts the match and flies the stage's intro; when it has flown the
// HUD's score is reset and the first point starts; each next one when LocalPointClock says, served
// by the team whose game it is; once a team has won the match the phase turns to the result (5).
// The match's devices are this object's while it lives (header only; link the match library).
class LocalMatch : public IMatchControls
{
public:
    static constexpr int kLocalId = 0;
    static constexpr int kOpponentId = 1;

    LocalMatch(IKepEngine* engine, const LocalMatchSetup& setup)
        : m_setup(setup), m_screen(&m_match), m_match(engine), m_previousControls(SetMatchControls(this))
    {
        m_input.device = setup.keyboard;
    }
    ~LocalMatch() override { SetMatchControls(m_previousControls); }
    LocalMatch(const LocalMatch&) = delete;
    LocalMatch& operator=(const LocalMatch&) = delete;

    // IMatchControls: the match reads the local player's hook when it is initialised.
    IKepInput* GetInput() override { return &m_input; }
    bool GetCursorInWindow(HWND, POINT*) override { return false; }
    const char* GetLocalInputSource() override { return m_setup.localInput.c_str(); }

    // The players and their sources, then the match with its intro; false and why in *error.
    bool Begin(std::string* error)
    {
        std::srand(m_setup.seed);
        if (!m_match.Init())
            return *error = "the match's AI files cannot be read", false;
        if (!m_setup.localInput.empty() && m_match.GetLocalInputSource() == nullptr)
            return *error = "the local player's input " + m_setup.localInput + " is refused", false;
        m_local = m_match.CreatePlayer(0, kLocalId, 0);
        if (m_local == nullptr)
            return *error = "the local player cannot be made", false;
        if (!MakeOpponent(error))
            return false;
        m_local->SetLocal(true);
        // The teams as the server's 6202 gives them: the referee judges by its team lists.
        m_match.SetPlayerTeam(0, kLocalId);
        m_match.SetPlayerTeam(1, kOpponentId);
        if (!m_match.BeginMatch())
            return *error = "the match cannot begin", false;
        // The match's round entrance puts the camera in play at once and the challenge screen
        // starts its first point as it opens; the viewer flies the stage's intro first.
        m_match.GetCamera()->PlayAnimation(m_local, m_match.GetStage().GetInfo().m_camIntro.c_str());
        if (m_setup.special)
            GiveSpecial(m_local);
        if (m_setup.opponent.kind == LocalOpponent::kAI)
        {
            // The players' AIs are made as the match begins, by the room's game type.
            if (m_opponent->GetAI() == nullptr)
                return *error = "the room's game type gives the opponent no AI", false;
            m_opponent->GetAI()->SetLevel(m_setup.opponent.level);
        }
        PlaceForPoint(m_local, false, true);
        PlaceForPoint(m_opponent, true, false);
        // The play views sit behind the local player's baseline.
        m_match.FollowPlayer(m_local);
        return true;
    }

    // One frame of the fixed step: the play view asked for, the match's own frame, and the next
    // point or the match's result when it is due.
    void Update()
    {
        m_input.tabReleased = m_wantedView >= 0 && m_match.GetCamera()->GetMode() == CMatchCamera::kModePlay &&
                              m_match.GetCamera()->GetView() != m_wantedView;
        if (m_setup.keyboard != nullptr)
            CPlayerControlInput::GetInstance()->Update(&m_input, false);
        m_match.Update(m_setup.stepMs);
        ++m_frame;
        if (m_points == 0)
        {
            if (m_match.IsCameraAnimating())
                return;
            // As the screens do on 6204: the intro's cinema bars go and the score shows.
            m_match.ResetHudScore();
            if (m_setup.overlay >= 0)
                CScreenEffectMgr::GetInstance().Play(m_setup.overlay);
            StartPoint(m_local);
            return;
        }
        if (m_match.GetPhase() != TennisGameMgr::kPhasePlay)
            return;
        if (m_screen.TakeDecided())
            m_clock.Decide();
        if (!m_clock.Update(m_setup.stepMs))
            return;
        if (m_screen.GetScore().IsOver())
            m_match.SetPhase(TennisGameMgr::kPhaseResult);
        else
            StartPoint(m_screen.GetScore().GetServingTeam() == 0 ? m_local : m_opponent);
    }

    // Update inside the engine's frame into the back buffer, not presented, and over it the
    // screen effects as the stage manager moves and draws them; false when the frame cannot begin.
    bool Draw()
    {
        IKepEngine* engine = m_match.GetEngine();
        engine->UpdateFrameTime();
        if (engine->BeginFrame() != 0)
            return false;
        engine->Clear(0xFF000000);
        Update();
        CScreenEffectMgr::GetInstance().Update(m_setup.stepMs * 0.001f);
        CScreenEffectMgr::GetInstance().Render();
        engine->EndFrame();
        return true;
    }

    // This moment drawn again, no time passing (no step, no point, no Tab), into the back buffer.
    bool DrawStill()
    {
        IKepEngine* engine = m_match.GetEngine();
        if (engine->BeginFrame() != 0)
            return false;
        engine->Clear(0xFF000000);
        m_input.tabReleased = false;
        m_match.Update(0.0f);
        CScreenEffectMgr::GetInstance().Render();
        engine->EndFrame();
        return true;
    }

    // Where a world point lies on a width x height screen of the match camera's view.
    POINT Project(const D3DXVECTOR3& point, int width, int height) const
    {
        const D3DXMATRIX both = m_match.GetCamera()->GetViewMatrix() * m_match.GetCamera()->GetProjectionMatrix();
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &both);
        POINT screen = { static_cast<LONG>((clip.x + 1.0f) * 0.5f * width),
                         static_cast<LONG>((1.0f - clip.y) * 0.5f * height) };
        return screen;
    }

    // The next point as the screen's round start places it: the ball back in the server's hand,
    // the server behind its baseline on its right, the receiver across from it, then the match's
    // round play.
    void StartPoint(CTennisPlayer* server)
    {
        CTennisBall* ball = m_match.GetBall(0);
        if (ball != nullptr)
            ball->Reset();
        for (CTennisPlayer* player : { m_local, m_opponent })
        {
            const bool serving = player == server;
            PlaceForPoint(player, player == m_opponent, serving);
            player->SetRoundRole(serving ? 1 : 3);
            // After the place: the serve's side is taken from it.
            player->SetPlayState(serving ? 0 : 1);
        }
        // A computer player begins every point from its new round, as the quest room tells it.
        m_match.NotifyAIEndOfRound();
        m_match.BeginRoundPlay();
        m_clock.Start();
        ++m_points;
    }

    // The play view (CMatchCamera::View) the match is to show: Tab is sent in play until it does.
    void RequestView(int view) { m_wantedView = view; }

    TennisGameMgr* GetMatch() { return &m_match; }
    CTennisPlayer* GetLocalPlayer() const { return m_local; }
    CTennisPlayer* GetOpponent() const { return m_opponent; }
    int GetPointsStarted() const { return m_points; }
    const LocalMatchScore& GetScore() const { return m_screen.GetScore(); }
    bool IsMatchOver() const { return m_match.GetPhase() == TennisGameMgr::kPhaseResult; }
    int GetFrame() const { return m_frame; }
    bool IsOverFrameLimit() const { return m_frame >= m_setup.frameLimit; }
    const LocalMatchSetup& GetSetup() const { return m_setup; }

private:
    bool MakeOpponent(std::string* error)
    {
        switch (m_setup.opponent.kind)
        {
        case LocalOpponent::kScript:
        {
            // Control type 0 without the local flag: the frame fills its record from its source.
            m_opponent = m_match.CreatePlayer(0, kOpponentId, 1);
            if (m_opponent == nullptr)
                return *error = "the opponent cannot be made", false;
            std::unique_ptr<IMatchInputSource> source =
                TennisGameMgr::MakeInputSource(m_setup.opponent.input.c_str(), error);
            if (!source)
                return *error = "the opponent's input " + m_setup.opponent.input + " is refused: " + *error, false;
            m_opponent->SetLocal(true);
            m_match.SetInputSource(kOpponentId, std::move(source));
            return true;
        }
        case LocalOpponent::kAI:
            m_opponent = m_match.CreatePlayer(2, kOpponentId, 0);
            if (m_opponent == nullptr)
                return *error = "the opponent cannot be made", false;
            m_opponent->SetLocal(true);
            return true;
        }
        return *error = "no such opponent", false;
    }

    // The racket's attack special while it holds the default racket, and one mark in a gauge of
    // one slot, so its next return is a special shot with its cut-scene.
    static void GiveSpecial(CTennisPlayer* player)
    {
        player->SetRacketStats(LocalMatchSetup::kCobraSpecial, 0);
        player->GetSpecialGauge()->Setup(1, player->GetSpecialGauge()->GetStep());
        player->GetSpecialGauge()->AddMark(0);
    }

    // The near side (court side 1) faces +z, the far side -z; the server stands behind its
    // baseline on its right, the receiver diagonally across, just inside its own.
    static void PlaceForPoint(CTennisPlayer* player, bool farSide, bool serving)
    {
        const float side = farSide ? -1.0f : 1.0f;
        player->SetCourtSide(farSide ? 0 : 1);
        player->SetDirection(D3DXVECTOR3(0, 0, side));
        player->SetPosition(D3DXVECTOR3(20.0f * side, 0.0f, (serving ? -110.0f : -100.0f) * side));
    }

    LocalMatchSetup m_setup;
    // Handed down before the match is made and taken back after it goes.
    LocalChallengeScreen m_screen;
    TennisGameMgr m_match;
    IMatchControls* m_previousControls;
    LocalMatchInput m_input;
    CTennisPlayer* m_local = nullptr;
    CTennisPlayer* m_opponent = nullptr;
    LocalPointClock m_clock;
    int m_points = 0;
    int m_frame = 0;
    int m_wantedView = -1;
};
