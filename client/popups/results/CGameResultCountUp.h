#pragma once

#include <cstdint>

class CLevelExpTable;

// What a match brought the local player, as the in-game screen hands it to the result detail.
struct GameResultValues
{
    enum
    {
        NameUnits = 13,
        HiddenValues = 4,
    };

    wchar_t m_name[NameUnits];
    wchar_t m_guildName[NameUnits];
    // Of the current mode, after the match.
    int32_t m_currentWins;
    int32_t m_bestWins;
    int32_t m_levelBefore;
    int32_t m_experienceBefore;
    // Byte 0: the result shown (an element set); byte 1: the level after.
    int32_t m_resultWord;
    int32_t m_baseExperience;
    int32_t m_baseGold;
    int32_t m_bonusExperience;
    int32_t m_bonusGold;
    int32_t m_specialExperience;
    int32_t m_specialGold;
    int32_t m_totalExperience;
    int32_t m_totalGold;
    int32_t m_hiddenWord;
    int32_t m_playSeconds;
    int32_t m_rankingPoints;
    int32_t m_guildPoints;
    int32_t m_guildGold;
    int32_t m_bonusFlags;
    int32_t m_hiddenValues[HiddenValues];
};

// The values the result detail shows at a moment of its count-up.
struct GameResultShown
{
    int32_t m_experience;
    int32_t m_level;
    bool m_levelUp;
    int32_t m_playSeconds;
    int32_t m_currentWins;
    int32_t m_bestWins;
    int32_t m_rankingPoints;
    int32_t m_guildPoints;
    int32_t m_guildGold;
    int32_t m_baseExperience;
    int32_t m_bonusExperience;
    int32_t m_specialExperience;
    int32_t m_totalExperience;
    int32_t m_baseGold;
    int32_t m_bonusGold;
    int32_t m_specialGold;
    int32_t m_totalGold;
    int32_t m_bonusFlags;
};

// The result detail's count-up: a 0.5 s wait, a 2 s count-up under the looping sound 15, then the
// final values; the level follows the experience shown and sound 16 marks the first level change.
class CGameResultCountUp
{
public:
    enum Phase
    {
        // No result yet: nothing counts.
        PhaseIdle = -1,
        PhaseWait = 0,
        PhaseCount = 1,
        PhaseDone = 2,
    };
    enum
    {
        SoundCountUp = 15,
        SoundLevelUp = 16,
    };
    static const float WaitSeconds;
    static const float CountSeconds;

    // The table the level is looked up in; null keeps the level as the result gives it.
    explicit CGameResultCountUp(const CLevelExpTable* levelTable);
    ~CGameResultCountUp();

    // Back to idle; a count-up sound still looping stops.
    void Reset();
    // Stores the result and starts the wait.
    void SetResult(const GameResultValues& values);
    // True when the values shown changed.
    bool Update(float seconds);

    int GetPhase() const { return m_phase; }
    const GameResultValues& GetValues() const { return m_values; }
    const GameResultShown& GetShown() const { return m_shown; }
    const CLevelExpTable* GetLevelTable() const { return m_levelTable; }
    // The result byte: the element set of the result static.
    int GetResultSet() const { return m_values.m_resultWord & 0xFF; }
    int GetLevelAfter() const { return (m_values.m_resultWord >> 8) & 0xFF; }

private:
    CGameResultCountUp(const CGameResultCountUp&) = delete;
    CGameResultCountUp& operator=(const CGameResultCountUp&) = delete;

    void ShowWait();
    void ShowFraction(float fraction);
    void ShowFinal();
    void FollowLevel();
    void StopCountSound();

    const CLevelExpTable* m_levelTable;
    GameResultValues m_values;
    GameResultShown m_shown;
    int m_phase;
    float m_phaseSeconds;
    bool m_countSoundPlaying;
};
