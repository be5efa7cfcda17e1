#pragma once

class CReceivePacket;

// The packets that carry the client context's settings, read and built here so the context
// itself never touches a packet: the server's notice comes in, the chosen game mode goes out.

// Stores the notice a notice packet carries, at most the context's notice size.
void SetNoticeFromPacket(CReceivePacket* packet);

// Sets the game mode (which resets the room's settings) and tells the server the mode it became
// when the main session speaks TCP.
void ChooseGameMode(int mode);
