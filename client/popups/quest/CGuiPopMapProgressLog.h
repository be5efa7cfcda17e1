#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class IMapModeSource;

// The player's challenge log, ten entries a page, sorted by the column whose header was clicked
// last (each click turns that column's direction).
class CGuiPopMapProgressLog : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 51,
        RowsPerPage = 10,
        ColumnCount = 4,
    };

    CGuiPopMapProgressLog();
    ~CGuiPopMapProgressLog() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    // The owner's challenge logs; null goes back to the map quests client/app hands down.
    void SetSource(IMapModeSource* source);

    int GetShownLog() const { return m_shownLog; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending(int column) const { return m_ascending[column] != 0; }

private:
    IMapModeSource* m_source;
    int m_shownLog;
    int m_page;
    int m_pageCount;
    int m_sortColumn;
    uint8_t m_ascending[ColumnCount];
};
