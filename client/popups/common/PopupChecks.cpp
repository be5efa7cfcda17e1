#include "client/popups/common/PopupChecks.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"
#include "client/gui/widgets/controls/KepGuiControl.h"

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

bool ReadRecordCount(CReceivePacket* packet, int recordBytes, int maxCount, int* count)
{
    if (count != nullptr)
        *count = 0;
    if (packet == nullptr || count == nullptr)
        return false;
    const int read = packet->GetShort();
    if (packet->HasReadError() || read < 0 || read > maxCount)
    {
        KepTraceA("Reply %d: record count %d refused.\n", packet->GetCommand(), read);
        return false;
    }
    if (recordBytes > 0 && read > packet->GetRemaining() / recordBytes)
    {
        KepTraceA("Reply %d: %d records do not fit the %d bytes left.\n", packet->GetCommand(), read,
                  packet->GetRemaining());
        return false;
    }
    *count = read;
    return true;
}
