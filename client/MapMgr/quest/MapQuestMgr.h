#pragma once

#include "client/popups/quest/IMapQuests.h"

#include <memory>
#include <vector>

class CReceivePacket;

// The single-player map quests ("Res/Script/ETC/MapQuest.xml"): locations grouping challenges,
// the challenges (a match against a computer opponent each), and the player's quest log that
// the server sends with 8711. The single-mode popups read it as their map quests.
class MapQuestMgr : public IMapQuests
{
public:
    enum
    {
        LogCount = 3,
        // Only this log is ever filled or sorted.
        ChallengeLog = 1,
    };

    static MapQuestMgr* GetInstance();
    ~MapQuestMgr() override;

    // Clears, then reads the file; the result is also the loaded flag. A missing required
    // attribute is reported and ends the load (the records before it stay, no log is built).
    bool LoadMapQuestFile(const char* path);
    void Clear();
    bool IsLoaded() const { return m_loaded; }

    const MapQuestLocation* FindLocation(int mapLocation) override;
    const MapQuestChallenge* FindChallenge(int index) override;
    int GetQuestLogSize(int log) override;
    const MapQuestLogEntry* GetQuestLogEntry(int log, int n) override;
    void SortQuestLog(int log, int column, bool ascending) override;

    // 8711: u16 count, count x {i16 challenge index, i16 successes, u16 attempts}, each applied to
    // log 1; then the client's quest log is no longer stale. A body shorter than its count
    // changes nothing.
    void OnQuestLogPacket(CReceivePacket* packet);
    // The first entry of the log whose index matches as a 16-bit value takes the counts; any
    // success marks it completed for good.
    void UpdateLogEntry(int log, int index, int successes, int attempts);

    int GetLocationCount() const { return static_cast<int>(m_locations.size()); }
    int GetChallengeCount() const { return static_cast<int>(m_challenges.size()); }
    const MapQuestLocation* GetLocation(int n) const;
    const MapQuestChallenge* GetChallenge(int n) const;

private:
    MapQuestMgr() = default;
    std::vector<std::unique_ptr<MapQuestLogEntry>>* Log(int log);

    bool m_loaded = false;
    std::vector<std::unique_ptr<MapQuestLocation>> m_locations;
    std::vector<std::unique_ptr<MapQuestChallenge>> m_challenges;
    std::vector<std::unique_ptr<MapQuestLogEntry>> m_logs[LogCount];
};
