/*
 * Takes a snapshot of what every listed slot holds as a test starts, then walks the list again as
 * it ends, failing the test and undoing the change where the two differ.
 */
#include "tests/support/handdown/HandedDownCheck.h"

#include "client/config/HandDown.h"

void HandedDownCheck::OnTestStart(const testing::TestInfo&)
{
    m_atStart.clear();
    for (HandedDownSlot* slot = HandedDownSlot::First(); slot != nullptr; slot = slot->Next())
        m_atStart.emplace_back(slot, slot->Held());
}

void HandedDownCheck::OnTestEnd(const testing::TestInfo&)
{
    for (HandedDownSlot* slot = HandedDownSlot::First(); slot != nullptr; slot = slot->Next())
    {
        if (slot->IsOnStandIn())
            continue;
        const void* found = nullptr;
        bool existed = false;
        for (const auto& start : m_atStart)
        {
            if (start.first == slot)
            {
                found = start.second;
                existed = true;
            }
        }
        if (existed && slot->Held() == found)
            continue;
        ADD_FAILURE() << "The test left " << slot->GetName()
                      << " handed down; hand it down through a scoped guard (tests/support/handdown).";
        // A slot absent from the snapshot has no earlier pointer to put back, so it is taken back
        // instead.
        if (existed)
            slot->PutBack(found);
        else
            slot->TakeBack();
    }
}
