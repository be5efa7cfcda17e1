#pragma once

#include "client/popups/quest/QuestListRecord.h"

#include <memory>
#include <vector>

// The dungeon quests a player can start from the house map ("Res/Script/Quest/Quest_List.xml"),
// in file order. Loaded at start-up only while the configuration's quest switch is on.
class KorvelQuestListMgr
{
public:
    static KorvelQuestListMgr* GetInstance();
    ~KorvelQuestListMgr();

    // Empties the list, then reads the file: false when it does not open, has no QuestList, a
    // Quest misses a required attribute (reported) or names an icon no sheet registered (not
    // reported); the quests before it stay. No Quest element is an empty list (true).
    bool LoadQuestList();
    void Clear();

    int GetCount() const { return static_cast<int>(m_quests.size()); }
    // The first quest whose Index is key; null when none.
    const QuestListRecord* FindByIndex(int key) const;
    // The quest at position n in file order; null outside the list.
    const QuestListRecord* GetQuest(int n) const;

private:
    KorvelQuestListMgr() = default;
    KorvelQuestListMgr(const KorvelQuestListMgr&) = delete;
    KorvelQuestListMgr& operator=(const KorvelQuestListMgr&) = delete;

    std::vector<std::unique_ptr<QuestListRecord>> m_quests;
};
