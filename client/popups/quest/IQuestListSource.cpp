#include "client/popups/quest/IQuestListSource.h"

#include "client/config/HandDown.h"

namespace
{

class NoQuestList : public IQuestListSource
{
public:
    int GetQuestCount() override { return Trace(), 0; }
    const QuestListRecord* FindQuestByIndex(int) override { return Trace(), nullptr; }
    bool IsDungeonGateActive() override { return Trace(), false; }

private:
    void Trace()
    {
        // The flag is shared by the three queries, so together they trace once.
        TraceStandInOnce(&m_traced, "The quest popups asked the quest list", "the quest list", ": none known");
    }

    bool m_traced = false;
};

NoQuestList g_noQuestList;
HandedDown<IQuestListSource> g_questList("the quest list", &g_noQuestList);

}

IQuestListSource* GetQuestListSource()
{
    return g_questList.Get();
}

IQuestListSource* SetQuestListSource(IQuestListSource* source)
{
    return g_questList.Set(source);
}
