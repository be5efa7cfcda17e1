#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/pocket/LotteryReply.h"

#include <cstdint>
#include <vector>

class KepGuiStatic;

// The items a mix or a lottery pull gave, three a page: picture, name as tooltip and the count
// gained. OK tells the owner (code 72).
class CGuiPopTransMutationResult : public CGuiDialogWindow
{
public:
    static const int SlotCount = 3;
    enum
    {
        IdFirstImage = 0,
        IdFirstCount = 3,
        IdPage = 6,
        IdPrevPage = 7,
        IdNextPage = 8,
        IdOK = 9,
        BindingCount = 10,
        NotifyClosed = 72,
    };

    CGuiPopTransMutationResult();
    ~CGuiPopTransMutationResult() override;

    void CreateInParent(CGuiWindow* parent) override;
    // The page count follows the entries; the page stays (ClearResults before filling).
    bool OnOpen() override;
    void OnCommand(int id) override;
    void Refresh() override;

    void ClearResults();
    void AddResult(uint32_t uid, int32_t gained);
    const std::vector<LotteryPrize>& GetResults() const { return m_results; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }

private:
    KepGuiStatic* m_images[SlotCount];
    std::vector<LotteryPrize> m_results;
    int m_page;
    int m_pageCount;
};
