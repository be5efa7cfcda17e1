#include "client/popups/common/PopupChecks.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

// Apart from the GUI checks, so that the packet readers built on it carry no GUI with them.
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
