#pragma once

#include "client/Tennis/match/ILocalMatchScreen.h"

#include <sstream>
#include <string>
#include <vector>

// The quest-room or challenge screen as the match sees it, handed down while it lives: points
// scored ("point 1") and hits applied ("hit 0 -20 4 0 0 0") recorded, the serve gauge's switch
// set by the test (header only).
class RecordingLocalMatchScreen : public ILocalMatchScreen
{
public:
    RecordingLocalMatchScreen() : m_previous(SetLocalMatchScreen(this)) {}
    ~RecordingLocalMatchScreen() override { SetLocalMatchScreen(m_previous); }
    RecordingLocalMatchScreen(const RecordingLocalMatchScreen&) = delete;
    RecordingLocalMatchScreen& operator=(const RecordingLocalMatchScreen&) = delete;

    void ScoreLocalPoint(int team) override { calls.push_back("point " + std::to_string(team)); }
    void ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z) override
    {
        std::ostringstream line;
        line << "hit " << playerId << " " << change << " " << sourceId << " " << cause << " " << x << " " << z;
        calls.push_back(line.str());
    }
    bool IsServeGaugeShown() const override { return serveGaugeShown; }

    std::vector<std::string> calls;
    bool serveGaugeShown = false;

private:
    ILocalMatchScreen* m_previous;
};
