#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

struct CGuildRankingRow;

// A row of the guild ranking; hidden until it gets a record. The guild mark is left as the layout
// has it.
class CGuiCtrlGuildRankingInfo : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdGuildRanking = 0,
        IdGuildMark,
        IdGuildName,
        IdGuildLevel,
        IdGuildPublic,
        IdWinPercent,
        IdGuildPoint,
        ChildCount,
    };
    enum
    {
        TypeId = 54,
    };

    explicit CGuiCtrlGuildRankingInfo(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void Refresh() override;
    // Null hides the row and keeps its texts.
    void SetRankingEntry(const CGuildRankingRow* row);

    const CGuildRankingRow* GetRankingEntry() const { return m_row; }

protected:
    bool CacheChildren() override;

private:
    const CGuildRankingRow* m_row;
};
