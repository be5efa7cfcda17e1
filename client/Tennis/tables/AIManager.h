#pragma once

// Where the match reports what happens to its players, its ball and its field items, so that a
// computer player could read the match from one place. It stays disabled: the computer players
// read the match objects themselves, so no report is acted on. The sink only counts what reaches
// it, so that the senders' reports can be told apart from their silences.
class AIManager
{
public:
    // Report types 0 to 37: the match's (0-9, 27-37) and the players' own (10-26).
    static constexpr int kReportTypes = 38;

    // The one sink, made disabled on first use.
    static AIManager* GetInstance();

    // type: the match report; data: what the sender passes with it, never read. Types outside
    // 0..37 are ignored.
    void SendReport(int type, const void* data);
    // The same for one player's reports.
    void SendPlayerReport(int playerId, int type, const void* data);

    bool IsEnabled() const { return m_enabled; }
    // Reports of a type that reached the sink since the last ResetCounts (0 outside 0..37), and
    // the player of the last player report counted (-1 before any).
    int GetReportCount(int type) const;
    int GetLastReportedPlayer() const { return m_lastPlayer; }
    void ResetCounts();

private:
    AIManager() = default;

    bool m_enabled = false;
    int m_counts[kReportTypes] = {};
    int m_lastPlayer = -1;
};
