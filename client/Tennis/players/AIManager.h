#pragma once

// Where the match reports what happens to its players, its ball and its field items, so that a
// computer player could read the match from one place. It stays disabled: the computer players
// read the match objects themselves, so every report is dropped as it arrives.
class AIManager
{
public:
    // The one sink, made disabled on first use.
    static AIManager* GetInstance();

    // type: the match report (0 to 37); data: what the sender passes with it, never read.
    void SendReport(int type, const void* data);
    // The same for one player's reports (10 to 26).
    void SendPlayerReport(int playerId, int type, const void* data);

    bool IsEnabled() const { return m_enabled; }

private:
    AIManager() = default;

    bool m_enabled = false;
};
