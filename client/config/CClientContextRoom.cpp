/*
 * Keeps the room choices of the client context, such as mode, player count and court, and answers
 * questions derived from them. BuildCourtLists turns the court switches of g_clientConfig into
 * lists and highest indices, which the random picks and ValidateCourt use, so it has to run again
 * after a switch changes. The stepping methods read the switches directly and need no lists.
 * Feature checks and the quick-join search go by the current character's level instead.
 */
#include "client/config/CClientContext.h"

#include "client/config/CClientConfig.h"
#include "client/config/ClientLinks.h"
#include "client/config/IContextPlayerData.h"
#include "client/config/IMainSession.h"
#include "client/config/IMatchScripts.h"
#include "client/config/IMatchSetupFlags.h"

namespace
{

const int kTutorialMode = 5;

// The next enabled court walking from index in steps of step (cyclic over 0..7, the index
// itself excluded); the index unchanged when no other is on.
int StepCourt(const int* switches, int index, int step)
{
    // The distance ends at CourtCount - 1, so the walk never comes back to index. Adding
    // CourtCount keeps a backward step in range: index 0 with step -1 gives -1, then 7.
    for (int distance = 1; distance < CClientContext::CourtCount; ++distance)
    {
        int candidate = ((index + step * distance) % CClientContext::CourtCount + CClientContext::CourtCount) %
                        CClientContext::CourtCount;
        if (switches[candidate] != 0)
            return candidate;
    }
    return index;
}

// An empty list (every switch off) falls back to court 0 instead of dividing by its length.
int RandomOf(const std::vector<int>& list)
{
    if (list.empty())
        return 0;
    return list[static_cast<size_t>(CClientContext::NextRandom()) % list.size()];
}

// With no switch on, highest is 0, just as when only court 0 is on; the empty list tells the two
// apart.
void BuildList(const int* switches, std::vector<int>* list, int* highest)
{
    list->clear();
    *highest = 0;
    for (int i = 0; i < CClientContext::CourtCount; ++i)
    {
        if (switches[i] != 0)
        {
            list->push_back(i);
            *highest = i;
        }
    }
}

}

void CClientContext::ResetRoomSettings()
{
    m_gameMode = -1;
    m_matchType = 1;
    m_roomKind = 0;
    m_matchRule = 0;
    m_playerCount = 0;
    m_court = 0;
    m_selectedMode = 0;
    m_loginOption = 1;
}

void CClientContext::SetGameMode(int mode)
{
    // Login option 0 turns modes 0 and 2 into 1. The option has to be set before the mode, because
    // SetLoginOption does not revisit a mode already stored.
    if ((mode == 0 || mode == 2) && m_loginOption == 0)
        mode = 1;
    m_gameMode = mode;
    m_matchType = 0;
    m_matchRule = 0;
    m_playerCount = 2;
    m_court = 0;
    if (mode == kTutorialMode)
        m_court = g_clientConfig.m_tutorialCourt;
}

void CClientContext::SetLoginOption(unsigned value)
{
    // The parameter is unsigned, so a negative argument arrives as a huge value and is dropped
    // here too, without a script reload.
    if (value > 8)
        return;
    m_loginOption = static_cast<int>(value);
    GetMatchScripts()->ReloadHitScripts(m_loginOption);
}

// Modes 0 and 1 go by the player count, mode 2 is never singles, and the rest, including the -1
// left by a reset, ask the match setup. In modes 0 and 1 a count other than 2 or 4 is neither
// singles nor doubles.
bool CClientContext::IsSinglesMatch() const
{
    if (m_gameMode == 0 || m_gameMode == 1)
        return m_playerCount == 2;
    if (m_gameMode == 2)
        return false;
    return GetMatchSetupFlags()->IsSingles();
}

bool CClientContext::IsDoublesMatch() const
{
    if (m_gameMode == 0 || m_gameMode == 1)
        return m_playerCount == 4;
    if (m_gameMode == 2)
        return true;
    return !GetMatchSetupFlags()->IsSingles();
}

bool CClientContext::IsSpecialMode() const
{
    return m_gameMode != 0 && m_gameMode != 1 && m_gameMode != 2;
}

bool CClientContext::BuildCourtLists()
{
    BuildList(g_clientConfig.m_enableChatCourt, &m_chatCourts, &m_chatCourtHighest);
    BuildList(g_clientConfig.m_enableCourt, &m_courts, &m_courtHighest);
    SetLanguage(m_languageOption);
    return true;
}

int CClientContext::GetPrevCourt(int index) const
{
    return StepCourt(g_clientConfig.m_enableChatCourt, index, -1);
}

int CClientContext::GetNextCourt(int index) const
{
    return StepCourt(g_clientConfig.m_enableChatCourt, index, 1);
}

int CClientContext::GetRandomCourt() const
{
    return RandomOf(m_chatCourts);
}

int CClientContext::GetPrevChatCourt(int index) const
{
    return StepCourt(g_clientConfig.m_enableCourt, index, -1);
}

int CClientContext::GetNextChatCourt(int index) const
{
    return StepCourt(g_clientConfig.m_enableCourt, index, 1);
}

int CClientContext::GetRandomChatCourt() const
{
    return RandomOf(m_courts);
}

int CClientContext::ValidateCourt(int kind, int index) const
{
    bool chat = kind == 1;
    const int* switches = chat ? g_clientConfig.m_enableChatCourt : g_clientConfig.m_enableCourt;
    int highest = chat ? m_chatCourtHighest : m_courtHighest;
    // The range tests must come before the array read. With courts 0, 2 and 5 on, highest is 5:
    // index 6 is out of range and 3 is off, so both are replaced by a random enabled court.
    if (index < 0 || index > highest || index >= CourtCount || switches[index] == 0)
        return chat ? GetRandomCourt() : GetRandomChatCourt();
    return index;
}

bool CClientContext::CanUseFeature(int type) const
{
    int level = PlayerData()->GetCurrentCharLevel();
    // A negative level refuses even types 0 and 1, which are otherwise open to every level.
    if (level < 0)
        return false;
    switch (type)
    {
    case 0:
    case 1:
        return true;
    case 2:
        return level < 6;
    case 3:
        return level > 5;
    case 4:
        return level > 30;
    case 7:
        return g_clientConfig.m_enableGuildSystem != 0;
    default:
        return false;
    }
}

const CChannelInfo* CClientContext::FindQuickJoinChannel() const
{
    const IMainSession* session = GetMainSession();
    int level = PlayerData()->GetCurrentCharLevel();
    // Levels 0 to 5 give type 2, 6 to 30 type 3 and higher ones type 4. Level 12 thus tries types
    // 3, 1 and 0 in that order, and the first channel found wins.
    int type = level < 0 ? 1 : level < 6 ? 2 : level <= 30 ? 3 : 4;
    for (int tried : { type, 1, 0 })
    {
        if (const CChannelInfo* channel = session->FindBestChannel(tried))
            return channel;
    }
    return nullptr;
}

bool CClientContext::GetMessengerFirstEntry() const
{
    return PlayerData()->HasPendingMessengerRequest();
}
