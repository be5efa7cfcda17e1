#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"
#include "client/popups/results/CGuiCtrlUserRankResult.h"

#include <vector>

class CReceivePacket;

// The match's finishing order: up to four rank rows, one per player still in the match.
class CGuiCtrlGameResultRank : public CGuiCtrlFrame
{
public:
    enum
    {
        TypeId = 55,
        RowCount = 4,
    };

    explicit CGuiCtrlGameResultRank(KepGuiDialog* owningLayout);

    // The finishing order (6216). A body without its count changes nothing.
    void ReadFromPacket(CReceivePacket* packet);
    void Refresh() override;

    int GetEntryCount() const { return int(m_entries.size()); }
    const GameResultRankEntry* GetEntry(int index) const;

private:
    std::vector<GameResultRankEntry> m_entries;
};
