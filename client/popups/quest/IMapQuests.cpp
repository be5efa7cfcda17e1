#include "client/popups/quest/IMapQuests.h"

#include "client/config/HandDown.h"

namespace
{

class NoMapQuests : public IMapQuests
{
public:
    const MapQuestLocation* FindLocation(int) override { return Trace(), nullptr; }
    const MapQuestChallenge* FindChallenge(int) override { return Trace(), nullptr; }
    int GetQuestLogSize(int) override { return Trace(), 0; }
    const MapQuestLogEntry* GetQuestLogEntry(int, int) override { return Trace(), nullptr; }
    void SortQuestLog(int, int, bool) override { Trace(); }

private:
    void Trace()
    {
        // All five queries share m_traced, so whichever comes first uses up the single trace.
        TraceStandInOnce(&m_traced, "The popups asked the map quests", "the map quest manager", ": none known");
    }

    bool m_traced = false;
};

NoMapQuests g_noQuests;
HandedDown<IMapQuests> g_quests("the map quests", &g_noQuests);

}

IMapQuests* GetMapQuests()
{
    return g_quests.Get();
}

IMapQuests* SetMapQuests(IMapQuests* quests)
{
    return g_quests.Set(quests);
}
