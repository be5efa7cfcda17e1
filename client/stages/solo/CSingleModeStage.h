#pragma once

#include "client/popups/quest/CGuiPopMapGameMode.h"
#include "client/popups/quest/CGuiPopMapProgressLog.h"
#include "client/popups/quest/IMapModeSource.h"
#include "client/stages/CStage.h"

#include <vector>

// Stage 17, "Map Room": the single-player location menu. btLoc00 leads to the tutorial; the
// fourteen other location buttons open their location's map-mode popup and show only once the
// quest log the server keeps unlocks them. The quest log is asked for on entry while the client
// holds a stale one; the buttons follow whatever log is held when the stage opens.
class CSingleModeStage : public CStage, private IMapModeSource
{
public:
    enum
    {
        IdBackImage = 0,
        IdBack = 1,
        IdMessenger = 2,
        IdQuestLog = 3,
        IdMessengerNotify = 4,
        IdFirstLocation = 5,
        LocationCount = 15,
        BindingCount = 20,
        StageMainMenu = 3,
        StageTutorial = 11,
        GameModeTutorial = 5,
        CommandQuestLogRequest = 8710,
        CommandQuestLog = 8711,
        LocationTypeChallenge = 1,
        // The quest log the unlock rule and the progress log read.
        UnlockLog = 1,
        NoLocation = -1,
    };

    // What the unlock rule reads of one location: whether it exists, its game type and, for each
    // number of its "IndexCondition" list in order, the quest-log entry's cleared state (-1 no
    // entry, 0 not cleared, 1 cleared).
    struct LocationFacts
    {
        bool m_exists = false;
        int m_gameType = -1;
        std::vector<int> m_conditionStates;
    };

    CSingleModeStage();
    ~CSingleModeStage() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override {}
    void Refresh() override;
    void OnCommand(int id) override;
    bool OnPacket(CReceivePacket* packet) override;

    // Every button btLoc01 .. btLoc14 active exactly when its location is unlocked.
    void UpdateLocationButtons();
    // A challenge location is open when its list is empty, or when the last entry of the list
    // looked at (missing entries skipped, the first not cleared ending the look) is cleared.
    static bool IsLocationUnlocked(const LocationFacts& facts);

    int GetSelectedLocation() const { return m_selectedLocation; }
    CGuiPopMapGameMode& GetMapGameMode() { return m_mapGameMode; }
    CGuiPopMapProgressLog& GetProgressLog() { return m_progressLog; }

private:
    // The popups' map quests, answered from the map quest manager, and the stage's own selected location.
    const MapQuestLocation* FindLocation(int mapLocation) override;
    const MapQuestChallenge* FindChallenge(int index) override;
    int GetQuestLogSize(int log) override;
    const MapQuestLogEntry* GetQuestLogEntry(int log, int n) override;
    void SortQuestLog(int log, int column, bool ascending) override;
    void ResetSelectedLocation() override { m_selectedLocation = NoLocation; }

    static LocationFacts ReadLocationFacts(int location);
    void OpenLocation(int location);

    CGuiPopMapGameMode m_mapGameMode;
    CGuiPopMapProgressLog m_progressLog;
    int m_selectedLocation;
};
