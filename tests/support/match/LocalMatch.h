#pragma once

#include "client/Tennis/IMatchControls.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepEngine.h"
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

// "--opponent KIND": false and why in *error for a kind not built.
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

// When the next point of a local match is due while no referee scores them: 2.5 s after the ball's
// second landing since the point's first shot, or when a point has run for 20 s without one (a
// serve never hit).
class LocalPointClock
{
public:
    static constexpr float kRestartDelayMs = 2500.0f;
    static constexpr float kPointLimitMs = 20000.0f;

    void Start()
    {
        m_pointMs = 0.0f;
        m_sinceLandingMs = -1.0f;
    }

    // True once, in the frame the next point is due.
    bool Update(const CTennisBall* ball, float elapsedMs)
    {
        m_pointMs += elapsedMs;
        if (m_sinceLandingMs >= 0.0f)
            m_sinceLandingMs += elapsedMs;
        else if (ball != nullptr && ball->GetShotCount() > 0 && ball->GetBounceCount() >= 2)
            m_sinceLandingMs = 0.0f;
        return (m_sinceLandingMs >= kRestartDelayMs) || (m_sinceLandingMs < 0.0f && m_pointMs >= kPointLimitMs);
    }

private:
    float m_pointMs = 0.0f;
    float m_sinceLandingMs = -1.0f;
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
// limit, and the keyboard (null: none; the caller updates it once a frame).
struct LocalMatchSetup
{
    LocalOpponent opponent;
    std::string localInput;
    float stepMs = 1000.0f / 30.0f;
    unsigned seed = 1;
    int frameLimit = 900;
    IKepInput* keyboard = nullptr;
};

// A local match (tools/view-match --opponent script, its screen test and the frame bench): the
// local player (id 0, near side) against the opponent (id 1, far side) on the room's court and
// game type, which the caller sets. Begin starts the match, whose stage intro flies first; the
// first point starts when play begins, and each next one when LocalPointClock says, the server
// alternating. The match's devices are this object's while it lives (header only; link the match
// library).
class LocalMatch : public IMatchControls
{
public:
    static constexpr int kLocalId = 0;
    static constexpr int kOpponentId = 1;

    LocalMatch(IKepEngine* engine, const LocalMatchSetup& setup)
        : m_setup(setup), m_match(engine), m_previousControls(SetMatchControls(this))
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
        if (!m_match.BeginMatch())
            return *error = "the match cannot begin", false;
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
    // point when it is due.
    void Update()
    {
        m_input.tabReleased = m_wantedView >= 0 && m_match.GetCamera()->GetMode() == CMatchCamera::kModePlay &&
                              m_match.GetCamera()->GetView() != m_wantedView;
        if (m_setup.keyboard != nullptr)
            CPlayerControlInput::GetInstance()->Update(&m_input, false);
        m_match.Update(m_setup.stepMs);
        ++m_frame;
        if (m_match.GetPhase() < TennisGameMgr::kPhasePlay)
            return;
        if (m_points == 0 || m_clock.Update(m_match.GetBall(0), m_setup.stepMs))
            StartPoint(m_points % 2 == 0 ? m_local : m_opponent);
    }

    // Update inside the engine's frame into the back buffer, not presented; false when the frame
    // cannot begin.
    bool Draw()
    {
        IKepEngine* engine = m_match.GetEngine();
        engine->UpdateFrameTime();
        if (engine->BeginFrame() != 0)
            return false;
        engine->Clear(0xFF000000);
        Update();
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
        engine->EndFrame();
        return true;
    }

    // Where a world point lies on a width x height screen of the match camera's view.
    POINT Project(const D3DXVECTOR3& point, int width, int height) const
    {
        const D3DXMATRIX both = m_match.GetCamera()->GetViewMatrix() * m_match.GetCamera()->GetProjectionMatrix();
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &both);
        POINT screen = { static_cast<LONG>((clip.x + 1.0f) * 0.5f * width), static_cast<LONG>((1.0f - clip.y) * 0.5f * height) };
        return screen;
    }

    // The next point: the ball back in the server's hand, the server behind its baseline on its
    // right, the receiver across from it.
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
        m_clock.Start();
        ++m_points;
    }

    // The play view (CMatchCamera::View) the match is to show: Tab is sent in play until it does.
    void RequestView(int view) { m_wantedView = view; }

    TennisGameMgr* GetMatch() { return &m_match; }
    CTennisPlayer* GetLocalPlayer() const { return m_local; }
    CTennisPlayer* GetOpponent() const { return m_opponent; }
    int GetPointsStarted() const { return m_points; }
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
            std::unique_ptr<IMatchInputSource> source = TennisGameMgr::MakeInputSource(m_setup.opponent.input.c_str(), error);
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
