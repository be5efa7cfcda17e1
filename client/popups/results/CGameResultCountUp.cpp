/*
 * Turns the totals of a finished match into figures that grow over time. SetResult stores the
 * totals and shows the state before the match; the owner then calls Update each frame, which moves
 * from the wait through the count to the end and returns true whenever the figures changed. Every
 * step rewrites m_shown from the untouched m_values, so rounding never adds up from frame to
 * frame. The level is derived again after each step from the experience then shown.
 */
#include "client/popups/results/CGameResultCountUp.h"

#include "client/config/CLevelExpTable.h"
#include "client/config/IClientSound.h"

#include <cstring>

const float CGameResultCountUp::WaitSeconds = 0.5f;
const float CGameResultCountUp::CountSeconds = 2.0f;

namespace
{

// The product is formed in double, which holds every int32_t exactly, and is then cut toward zero:
// 99 at fraction 0.5 gives 49.
int32_t Part(int32_t value, float fraction)
{
    return static_cast<int32_t>(static_cast<double>(value) * fraction);
}

}

CGameResultCountUp::CGameResultCountUp(const CLevelExpTable* levelTable)
    : m_levelTable(levelTable), m_phase(PhaseIdle), m_phaseSeconds(0.0f), m_countSoundPlaying(false)
{
    std::memset(&m_values, 0, sizeof m_values);
    std::memset(&m_shown, 0, sizeof m_shown);
}

CGameResultCountUp::~CGameResultCountUp()
{
    StopCountSound();
}

void CGameResultCountUp::Reset()
{
    StopCountSound();
    std::memset(&m_values, 0, sizeof m_values);
    std::memset(&m_shown, 0, sizeof m_shown);
    m_phase = PhaseIdle;
    m_phaseSeconds = 0.0f;
}

void CGameResultCountUp::SetResult(const GameResultValues& values)
{
    // A result arriving in the middle of a count must silence the old loop first, because the
    // phase goes back to waiting.
    StopCountSound();
    m_values = values;
    // The names are terminated here whatever the caller's arrays hold, so at most 12 characters of
    // each are used.
    m_values.m_name[GameResultValues::NameUnits - 1] = L'\0';
    m_values.m_guildName[GameResultValues::NameUnits - 1] = L'\0';
    m_phase = PhaseWait;
    m_phaseSeconds = 0.0f;
    ShowWait();
}

bool CGameResultCountUp::Update(float seconds)
{
    if (m_phase == PhaseIdle || m_phase == PhaseDone)
        return false;
    m_phaseSeconds += seconds;
    if (m_phase == PhaseWait)
    {
        if (m_phaseSeconds < WaitSeconds)
            return false;
        m_phase = PhaseCount;
        // Time beyond the wait is dropped: 0.4 s followed by a 0.3 s frame starts the count at 0,
        // not at 0.2 s.
        m_phaseSeconds = 0.0f;
        GetClientSound()->PlayEffectSound(SoundCountUp, true);
        m_countSoundPlaying = true;
        m_shown.m_bonusFlags = m_values.m_bonusFlags;
        ShowFraction(0.0f);
        return true;
    }
    // At exactly 2 s the fraction is still drawn, as 1; the phase ends on the first update past
    // it.
    if (m_phaseSeconds > CountSeconds)
    {
        m_phase = PhaseDone;
        StopCountSound();
        ShowFinal();
        return true;
    }
    ShowFraction(m_phaseSeconds / CountSeconds);
    return true;
}

void CGameResultCountUp::ShowWait()
{
    std::memset(&m_shown, 0, sizeof m_shown);
    m_shown.m_experience = m_values.m_experienceBefore;
    m_shown.m_level = m_values.m_levelBefore;
    FollowLevel();
}

void CGameResultCountUp::ShowFraction(float fraction)
{
    if (fraction < 0.0f)
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    // Experience grows from its value before the match: 1000 before and 300 gained show 1150
    // halfway. The other figures start at zero.
    m_shown.m_experience = Part(m_values.m_totalExperience, fraction) + m_values.m_experienceBefore;
    m_shown.m_playSeconds = Part(m_values.m_playSeconds, fraction);
    m_shown.m_currentWins = Part(m_values.m_currentWins, fraction);
    m_shown.m_bestWins = Part(m_values.m_bestWins, fraction);
    m_shown.m_rankingPoints = Part(m_values.m_rankingPoints, fraction);
    m_shown.m_guildPoints = Part(m_values.m_guildPoints, fraction);
    m_shown.m_guildGold = Part(m_values.m_guildGold, fraction);
    m_shown.m_baseExperience = Part(m_values.m_baseExperience, fraction);
    m_shown.m_bonusExperience = Part(m_values.m_bonusExperience, fraction);
    m_shown.m_specialExperience = Part(m_values.m_specialExperience, fraction);
    m_shown.m_totalExperience = Part(m_values.m_totalExperience, fraction);
    m_shown.m_baseGold = Part(m_values.m_baseGold, fraction);
    m_shown.m_bonusGold = Part(m_values.m_bonusGold, fraction);
    m_shown.m_specialGold = Part(m_values.m_specialGold, fraction);
    m_shown.m_totalGold = Part(m_values.m_totalGold, fraction);
    FollowLevel();
}

void CGameResultCountUp::ShowFinal()
{
    ShowFraction(1.0f);
    // The sum is taken in integers, without scaling.
    m_shown.m_experience = m_values.m_experienceBefore + m_values.m_totalExperience;
    m_shown.m_bonusFlags = m_values.m_bonusFlags;
    // Without a level table this value stays; with one, FollowLevel replaces it when the table
    // disagrees. A result word of 0x0503 means level 5.
    m_shown.m_level = GetLevelAfter();
    FollowLevel();
}

void CGameResultCountUp::FollowLevel()
{
    if (m_levelTable == nullptr)
        return;
    const int level = m_levelTable->GetLevelForExp(m_shown.m_experience);
    if (level == m_shown.m_level)
        return;
    m_shown.m_level = level;
    // m_levelUp stays set until the shown values are cleared, so further level changes update the
    // number silently.
    if (m_shown.m_levelUp)
        return;
    m_shown.m_levelUp = true;
    GetClientSound()->PlayEffectSound(SoundLevelUp, false);
}

void CGameResultCountUp::StopCountSound()
{
    // The flag makes repeated calls harmless, so callers need not check the phase.
    if (!m_countSoundPlaying)
        return;
    m_countSoundPlaying = false;
    GetClientSound()->StopEffectSound(SoundCountUp);
}
