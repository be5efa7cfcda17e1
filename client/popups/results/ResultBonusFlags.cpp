/*
 * Ties the bits of a result's flag word to a run of child controls. The children from firstId on
 * must be consecutive and in the order of kBits, with the internet cafe flag last.
 */
#include "client/popups/results/ResultBonusFlags.h"

#include "client/config/CClientConfig.h"
#include "client/gui/windows/CGuiCustomControl.h"

namespace
{

// Position 7 is bit 16, mask 65536; bits 7 to 15 have no static.
const int kBits[kResultBonusFlagCount] = { 0, 1, 2, 3, 4, 5, 6, 16, 17, 18, 19 };

}

int32_t ResultBonusFlagBit(int position)
{
    if (position < 0 || position >= kResultBonusFlagCount)
        return 0;
    return int32_t(1) << kBits[position];
}

void ShowResultBonusFlags(CGuiCustomControl* control, int firstId, int32_t flags)
{
    for (int position = 0; position < kResultBonusFlagCount; ++position)
    {
        KepGuiControl* flag = control->GetChild(firstId + position);
        if (flag != nullptr)
            flag->SetEnabled((flags & ResultBonusFlagBit(position)) != 0);
    }
}

void ApplyInternetCafeSwitch(CGuiCustomControl* control, int firstId)
{
    KepGuiControl* cafe = control->GetChild(firstId + kResultBonusFlagCount - 1);
    if (cafe != nullptr)
        cafe->Show(g_clientConfig.m_internetCafeBonus != 0);
}
