/*
 * Switches a control to one of its element sets, testing the index against the control's own count
 * before it is used.
 */
#include "client/popups/common/PopupChecks.h"

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "engine/include/KepExports.h"

void SetElementSetChecked(KepGuiControl* control, int index)
{
    if (control == nullptr)
        return;
    if (index < 0 || index >= control->GetElementCount())
    {
        KepTraceA("Control %s has no element set %d; set 0 shown.\n", control->GetName(), index);
        index = 0;
    }
    control->SetStage(index);
}
