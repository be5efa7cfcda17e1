#pragma once

#include "client/popups/quest/IQuestListSource.h"

#include "client/gui/windows/CGuiDialogWindow.h"

class CCharInfo;
class CGuiCtrlQuestInfo;
class IQuestListSource;

// The quests a player may start, six a page; a quest above the character's level is shown but
// disabled.
class CGuiPopQuestList : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 10,
        QuestRows = 6,
    };
    static constexpr unsigned TooHighColour = 0xFFFF7777;
    static constexpr unsigned NormalColour = 0xFFFFFFFF;

    CGuiPopQuestList();
    ~CGuiPopQuestList() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    void SetCharacter(const CCharInfo* character) { m_character = character; }
    // The owner's quests and gate, for the list and its rows; null goes back to the quest list
    // client/app hands down.
    void SetSource(IQuestListSource* source);
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    CGuiCtrlQuestInfo* GetRow(int row) const { return m_rows[row]; }

private:
    // The owner's, else the one client/app hands down (null).
    IQuestListSource* Source() const { return m_source != nullptr ? m_source : GetQuestListSource(); }
    IQuestListSource* m_source;
    const CCharInfo* m_character;
    int m_page;
    int m_pageCount;
    CGuiCtrlQuestInfo* m_rows[QuestRows];
};
