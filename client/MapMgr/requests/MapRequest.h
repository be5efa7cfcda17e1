#pragma once

class CSendPacket;

// The map mode's one way to the game server: the request goes over the main session only while
// its mode is 0 (TCP) or 2 (both); in UDP-only mode there is no server to hear it. True when it
// went out.
bool SendMapRequest(CSendPacket* request);
