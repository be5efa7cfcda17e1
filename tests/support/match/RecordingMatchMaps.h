/*
 * Installs itself through SetMatchMaps on construction and puts the earlier maps back on
 * destruction, so nested instances must end in reverse order. Map queries report nothing there,
 * while talk-script loads, their clears and floating numbers collect in public members for a test
 * to read.
 */
#pragma once

#include "client/Tennis/match/IMatchMaps.h"
#include "tests/support/match/MatchEngine.h"

#include <string>
#include <vector>

// The maps as the match sees them, handed down while it lives: no current map, no map character,
// and the floating numbers the match adds recorded as "-30 at 512,300 follow -1" ("monster" after
// a monster's).
class RecordingMatchMaps : public IMatchMaps
{
public:
    RecordingMatchMaps() : m_previous(SetMatchMaps(this)) {}
    ~RecordingMatchMaps() override { SetMatchMaps(m_previous); }
    RecordingMatchMaps(const RecordingMatchMaps&) = delete;
    RecordingMatchMaps& operator=(const RecordingMatchMaps&) = delete;

    bool IsInHouse() override { return false; }
    bool IsCurrentMapTown() override { return false; }
    // Both zeros are written before the comma expression yields false, so neither pointer may be
    // null.
    bool GetTileGridSize(int* width, int* height) override { return *width = 0, *height = 0, false; }
    bool GetWorldSize(float* width, float* depth) override { return *width = 0.0f, *depth = 0.0f, false; }
    void LoadMapResources() override {}
    void ClearMapResources() override {}
    void ClearFloatingNumbers() override {}
    void UpdateFloatingNumbers(float) override {}
    void RenderFloatingNumbers() override {}
    IMatchMapCharacter* GetLocalMapCharacter() override { return nullptr; }
    void LoadTalkScripts(const char* indexPath) override
    {
        // A null path becomes an empty entry, as a std::string cannot be built from null.
        talkIndexes.push_back(indexPath != nullptr ? indexPath : "");
    }
    void ClearTalkScripts() override { ++talkClears; }
    void AddFloatingNumber(int characterId, float x, float y, int value, bool monster) override
    {
        // The id moves from first argument to last: (7, 512, 300, -30, true) gives "-30 at 512,300
        // follow 7 monster".
        numbers.push_back(std::to_string(value) + " at " + MatchLogNumber(x) + "," + MatchLogNumber(y) + " follow " +
                          std::to_string(characterId) + (monster ? " monster" : ""));
    }

    std::vector<std::string> numbers;
    std::vector<std::string> talkIndexes;
    int talkClears = 0;

private:
    IMatchMaps* m_previous;
};
