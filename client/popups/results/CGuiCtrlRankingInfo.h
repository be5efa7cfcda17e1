#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

struct CRankingRow;

// A row of the personal ranking; hidden until it gets a record.
class CGuiCtrlRankingInfo : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdRanking = 0,
        IdEmblemMark,
        IdUserName,
        IdUserLevel,
        IdUserExp,
        IdWinPercent,
        IdRankingPoint,
        ChildCount,
    };
    enum
    {
        TypeId = 53,
    };

    explicit CGuiCtrlRankingInfo(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void Refresh() override;
    // Null hides the row and keeps its texts.
    void SetRankingEntry(const CRankingRow* row);

    const CRankingRow* GetRankingEntry() const { return m_row; }

protected:
    bool CacheChildren() override;

private:
    const CRankingRow* m_row;
};
