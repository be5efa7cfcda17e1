#pragma once

class CReceivePacket;
class KepGuiControl;

// Checks for values that come from packets and tables before a popup uses them.

// Shows the element set of that index; an index the layout lacks shows set 0 (traced).
void SetElementSetChecked(KepGuiControl* control, int index);

// Reads a reply's i16 record count; false (nothing to apply) when the read passed the body's end,
// the count is negative or above maxCount, or the body behind it is too short for that many
// records of recordBytes.
bool ReadRecordCount(CReceivePacket* packet, int recordBytes, int maxCount, int* count);
