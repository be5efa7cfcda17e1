#pragma once

#include "client/Tennis/hud/CCinemaBars.h"
#include "client/Tennis/hud/CScoreBoard.h"

class IMatch;

// The match's flat overlay on the 1024 x 768 screen: the score board, six banners, the guardian
// round's entrance, the ten-second serve countdown and the cinema bars. The manager calls its
// operations as scores change and rounds begin, and its HUD pass updates and draws it each
// frame; textures are the manager's HUD textures, fetched at every draw.
class CMatchHud
{
public:
    enum Banner
    {
        kOddGame = 0,
        kGameEnd,
        kGuardianRound,
        kRoundStart,
        kGamePoint,
        kDecidingGame,
        kBannerCount
    };

    static constexpr float kCountdownDelay = 2.0f;
    static constexpr float kCountdownTime = 10.0f;

    explicit CMatchHud(IMatch* match);

    void Setup();
    void Update(float elapsedMs);
    void Render();

    void SetScore(int a, int b);
    void StartScoreAnimation(float delaySeconds);
    void SetGameCount(int a, int b);
    void ShowGameCountPanel();
    void ShowOddGameBanner();
    void PlayGameEndAnimation();
    void StartRoundPlay();
    void ShowRoundStartBanner();
    void ShowRoundStartBannerAlt();
    void ShowGamePointBanner();
    void ShowMatchPointBanner();
    void ShowDecidingGameBanner();
    void ShowCinemaBars();
    void ResetScoreBoard();
    void StartCountdown(bool on);
    bool IsCountdownDone() const { return m_countdownDone; }

    // What the tests and the manager read.
    CScoreBoard& GetScoreBoard() { return m_board; }
    const CCinemaBars& GetCinemaBars() const { return m_bars; }
    bool IsBannerShown(int banner) const;
    // The digit the countdown shows now, -1 while it shows none.
    int GetCountdownDigit() const;
    // Whether the score board is drawn in this room and on this screen.
    bool IsScoreBoardDrawn() const;

private:
    struct BannerState
    {
        bool shown = false;
        // The second form of the round-start and game-point banners.
        bool alt = false;
        float elapsed = 0.0f;
    };

    void StartBanner(int banner, bool alt);
    void UpdateBanner(int banner, float dt);
    void RenderBanner(int banner) const;
    void UpdateGuardianRound(float dt);

    IMatch* m_match;
    BannerState m_banners[kBannerCount];
    float m_countdownElapsed = 0.0f;
    float m_countdownTime = 0.0f;
    bool m_countdownRunning = false;
    bool m_countdownDone = false;
    CScoreBoard m_board;
    CCinemaBars m_bars;
    bool m_guardianShowPending = false;
    bool m_guardianShotPending = false;
    bool m_guardianRunning = false;
    float m_guardianElapsed = 0.0f;
};
