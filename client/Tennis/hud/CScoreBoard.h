#pragma once

class IMatch;

// The score board of a match: the score call (its sounds and the panel that slides across the
// centre and pulses), the game-count panel, the flash strip behind them, and the corner score
// drawn every frame. It reads the scores and the deuce count CMatchHud stores into it.
class CScoreBoard
{
public:
    explicit CScoreBoard(IMatch* match) : m_match(match) {}

    void Setup();
    // Arms the call: its sounds are played now with their delays, the panel starts once the time
    // waited passes the delay.
    void StartScoreCall(float delaySeconds);
    void BeginScorePanel();
    void ShowGameCountPanel();
    void Pulse(float dt);
    void Update(float elapsedMs);
    void Reset();
    void Render();

    // Stored by CMatchHud.
    int m_gamesA = 0;
    int m_gamesB = 0;
    int m_pointsA = 0;
    int m_pointsB = 0;
    int m_deuceCount = 0;

    // The animations' state, read by the tests and the HUD.
    bool IsCallPanelShown() const { return m_panelShown; }
    int GetCallPanelState() const { return m_panelState; }
    float GetCallPanelX() const { return m_panelX; }
    float GetCallPanelScale() const { return m_panelScale; }
    bool IsGameCountShown() const { return m_countShown; }
    float GetGameCountAlpha() const { return m_countAlpha; }
    bool IsFlashShown() const { return m_flashShown; }
    float GetFlashAlpha() const { return m_flashAlpha; }
    bool IsCallPending() const { return m_callPending; }

private:
    bool IsDecidingGame() const { return m_gamesA == 2 && m_gamesB == 2; }
    void PlayCallSounds(float delaySeconds) const;
    void UpdateCallPanel(float dt);
    void UpdateGameCount(float dt);
    void UpdateFlash(float dt);
    void RenderCallPanel();
    void RenderGameCount();
    void RenderCorner();
    void RenderCentreDigit(int digit, float x, float alpha, float scale);
    void RenderCentrePoints(int points, bool teamA, float alpha, float scale);
    void RenderCornerPoints(int points, bool teamA);
    void RenderCornerDigit(int digit, float x);

    IMatch* m_match;

    bool m_panelShown = false;
    int m_panelState = 0;
    float m_panelX = 1337.0f;
    float m_panelScale = 1.0f;
    float m_holdTimer = 0.0f;
    int m_pulsePhase = 0;
    int m_pulseCount = 0;

    bool m_callPending = false;
    float m_callDelay = 0.0f;
    // One per board here: a single HUD exists, and the tests need it to start from nothing.
    float m_callWaited = 0.0f;

    bool m_countShown = false;
    int m_countState = 0;
    float m_countAlpha = 0.0f;
    float m_countHold = 0.0f;

    bool m_flashShown = false;
    int m_flashState = 0;
    float m_flashAlpha = 0.0f;
    float m_flashTimer = 0.0f;
};
