#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class IMapModeSource;
struct MapQuestChallenge;

// A single-mode location and its challenges, page by page: what each challenge asks and gives,
// and the start of a tutorial or a challenge match.
class CGuiPopMapGameMode : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 30,
        TutorialGameMode = 5,
        ChallengeGameMode = 6,
        ChallengeStartCommand = 8712,
        LocationTutorial = 0,
        LocationChallenge = 1,
        LocationMiniGame = 2,
    };
    static constexpr uint32_t RestrictionColour = 0xFFDC0000;
    static constexpr uint32_t NormalColour = 0xFF606060;

    CGuiPopMapGameMode();
    ~CGuiPopMapGameMode() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    bool SetMapStage(int mapLocation);
    // The owner's locations, challenges, log and match setup; null goes back to the map quests
    // client/app hands down, with no selected location (MapQuestsModeSource).
    void SetSource(IMapModeSource* source);

    int GetLocationType() const { return m_locationType; }
    int GetLocationId() const { return m_locationId; }
    int GetPage() const { return m_page; }
    bool IsDebug() const { return m_debug != 0; }
    bool IsLevelTooLow() const { return m_levelTooLow != 0; }

private:
    void ShowChallenge(const MapQuestChallenge& challenge);
    void ShowRewards(const MapQuestChallenge& challenge);
    void ShowDebugSwitch();
    void StartChallenge();
    bool IsChallengeDone(int index) const;
    void SetLine(int line, const wchar_t* text);

    IMapModeSource* m_source;
    int m_locationType;
    int m_locationId;
    int m_page;
    int m_firstChallenge;
    int m_challengeCount;
    uint8_t m_debug;
    uint8_t m_levelTooLow;
};
