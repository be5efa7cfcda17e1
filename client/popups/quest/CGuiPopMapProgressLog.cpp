/*
 * Fills a table of level, game type, successes over attempts and result from one of three
 * challenge logs, read anew from the IMapModeSource at each refresh. OnCommand turns a click into
 * a new log, page or sort state, then Refresh sorts the log, counts its pages, brings the page
 * into range and writes the cells. CreateInParent has to load the layout first, since Refresh
 * returns at once without it.
 */
#include "client/popups/quest/CGuiPopMapProgressLog.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/quest/IMapModeSource.h"
#include "client/popups/quest/MapQuestsModeSource.h"

namespace
{

enum
{
    IdClose = 3,
    IdPage = 4,
    IdArrowLeft = 5,
    IdArrowRight = 6,
    IdFirstHeader = 7,
    IdLastHeader = 10,
    // Each column is a run of ten ids, one per row, so a cell is the column's first id plus the
    // row: the result in row 3 is 41 + 3 = 44. The bindings below must keep these runs unbroken.
    IdFirstLevel = 11,
    IdFirstGameType = 21,
    IdFirstWinLose = 31,
    IdFirstResult = 41,
    TextUnits = 256,
};

// Tabs 0, 1, 2 show logs 1, 2, 0.
const int kTabLogs[] = { 1, 2, 0 };
// Indexed by an entry's m_gameMode, which Refresh checks against 0 to 2 first; a new key needs
// that check widened.
const char* const kGameTypeKeys[] = { "GUI_BASIC_MODE", "GUI_BATTLE_MODE", "GUI_GUARDIAN_BATTLE" };

const GuiControlBinding kBindings[CGuiPopMapProgressLog::RowCount] = {
    { 0, "btTabParts00", 3 },  { 1, "btTabParts01", 3 },  { 2, "btTabParts02", 3 },  { 3, "btClose", 1 },
    { 4, "stPage", 0 },        { 5, "btArrowLeft", 1 },   { 6, "btArrowRight", 1 },  { 7, "btHeader1", 1 },
    { 8, "btHeader2", 1 },     { 9, "btHeader3", 1 },     { 10, "btHeader4", 1 },    { 11, "stLevel01", 0 },
    { 12, "stLevel02", 0 },    { 13, "stLevel03", 0 },    { 14, "stLevel04", 0 },    { 15, "stLevel05", 0 },
    { 16, "stLevel06", 0 },    { 17, "stLevel07", 0 },    { 18, "stLevel08", 0 },    { 19, "stLevel09", 0 },
    { 20, "stLevel10", 0 },    { 21, "stGameType01", 0 }, { 22, "stGameType02", 0 }, { 23, "stGameType03", 0 },
    { 24, "stGameType04", 0 }, { 25, "stGameType05", 0 }, { 26, "stGameType06", 0 }, { 27, "stGameType07", 0 },
    { 28, "stGameType08", 0 }, { 29, "stGameType09", 0 }, { 30, "stGameType10", 0 }, { 31, "stWinLose01", 0 },
    { 32, "stWinLose02", 0 },  { 33, "stWinLose03", 0 },  { 34, "stWinLose04", 0 },  { 35, "stWinLose05", 0 },
    { 36, "stWinLose06", 0 },  { 37, "stWinLose07", 0 },  { 38, "stWinLose08", 0 },  { 39, "stWinLose09", 0 },
    { 40, "stWinLose10", 0 },  { 41, "stResult01", 0 },   { 42, "stResult02", 0 },   { 43, "stResult03", 0 },
    { 44, "stResult04", 0 },   { 45, "stResult05", 0 },   { 46, "stResult06", 0 },   { 47, "stResult07", 0 },
    { 48, "stResult08", 0 },   { 49, "stResult09", 0 },   { 50, "stResult10", 0 },
};

// Turns a missing text into an empty string, so callers can pass the result on without a null
// check.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

}

CGuiPopMapProgressLog::CGuiPopMapProgressLog()
    : m_source(MapQuestsModeSource::Get()), m_shownLog(1), m_page(0), m_pageCount(0),
      m_sortColumn(0), m_ascending{ 1, 0, 0, 0 }
{
}

void CGuiPopMapProgressLog::SetSource(IMapModeSource* source)
{
    // Nothing is redrawn here; the new source's entries appear at the next Refresh.
    m_source = source != nullptr ? source : MapQuestsModeSource::Get();
}

void CGuiPopMapProgressLog::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_MapProgressLog.xml", kBindings, RowCount, nullptr, false))
    {
        wchar_t header[TextUnits];
        FormatPopupText(header, TextUnits, L"%s / %s", { Text("GUI_SUCCESS"), Text("GUI_ATTEMPTS") });
        GetButton(IdFirstHeader + 2)->SetText(header);
    }
    m_shownLog = 1;
    m_page = 0;
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopMapProgressLog::OnOpen()
{
    Refresh();
    return true;
}

void CGuiPopMapProgressLog::OnCommand(int id)
{
    if (id >= 0 && id <= 2)
    {
        m_shownLog = kTabLogs[id];
        m_page = 0;
    }
    else if (id == IdClose)
    {
        SetOpen(false);
    }
    else if (id == IdArrowLeft)
    {
        // The arrows may step outside the log, to -1 or past the last page; the Refresh at the end
        // pulls the page back, so paging stops at both ends.
        --m_page;
    }
    else if (id == IdArrowRight)
    {
        ++m_page;
    }
    else if (id >= IdFirstHeader && id <= IdLastHeader)
    {
        m_sortColumn = id - IdFirstHeader;
        // The direction flips before it is used. Column 0 starts ascending, so its first click
        // sorts descending, while the other columns start at 0 and first sort ascending. Each
        // column remembers its own direction.
        m_ascending[m_sortColumn] = m_ascending[m_sortColumn] != 0 ? 0 : 1;
        m_page = 0;
    }
    Refresh();
}

void CGuiPopMapProgressLog::Refresh()
{
    if (m_layout == nullptr)
        return;
    // Clears ids 11 to 50, because the fill loop stops at the first missing entry and a short last
    // page would otherwise keep rows of the page shown before.
    for (int id = IdFirstLevel; id < IdFirstResult + RowsPerPage; ++id)
        GetStatic(id)->SetText(L"");
    // Sorting has to come before the entries are read by position; doing it on every refresh also
    // gives a newly chosen log the current column and direction.
    m_source->SortQuestLog(m_shownLog, m_sortColumn, m_ascending[m_sortColumn] != 0);
    const int entries = m_source->GetQuestLogSize(m_shownLog);
    // Rounds up: 23 entries give (23 + 9) / 10 = 3 pages.
    m_pageCount = entries > 0 ? (entries + RowsPerPage - 1) / RowsPerPage : 0;
    // An empty log has 0 pages, so this clamp yields -1 and the one after it must follow to
    // restore 0; the label then reads 01/00.
    if (m_page > m_pageCount - 1)
        m_page = m_pageCount - 1;
    if (m_page < 0)
        m_page = 0;
    wchar_t text[TextUnits];
    for (int row = 0; row < RowsPerPage; ++row)
    {
        const MapQuestLogEntry* entry = m_source->GetQuestLogEntry(m_shownLog, m_page * RowsPerPage + row);
        if (entry == nullptr)
            break;
        FormatPopupText(text, TextUnits, L"%d", { entry->m_level });
        GetStatic(IdFirstLevel + row)->SetText(text);
        const bool known = entry->m_gameMode >= 0 && entry->m_gameMode <= 2;
        GetStatic(IdFirstGameType + row)->SetText(known ? Text(kGameTypeKeys[entry->m_gameMode]) : L"Unknown");
        FormatPopupText(text, TextUnits, L"%d / %d", { entry->m_successes, entry->m_attempts });
        GetStatic(IdFirstWinLose + row)->SetText(text);
        GetStatic(IdFirstResult + row)->SetText(Text(entry->m_completed ? "GUI_COMPLETED" : "GUI_INCOMPLETE"));
    }
    FormatPopupText(text, TextUnits, L"%02d/%02d", { m_page + 1, m_pageCount });
    GetStatic(IdPage)->SetText(text);
}
