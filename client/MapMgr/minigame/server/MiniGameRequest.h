#pragma once

class CSendPacket;

// Sends one mini-game request of the local player's actions: the quest map's local server sees
// it first (it answers only while active), then it goes to the game server over the main
// session when its mode is 0 or 2. True when it went out to the server.
bool SendMiniGameRequest(CSendPacket* request);
