#pragma once

#include <cstdint>

class CCharInfo;

// What the room slot controls share: the kick question and the request that closes or reopens a
// free place.

// The kick question "<MSG_KICK_CHAR>\n\n'<name>'", Yes/No with code 33 and the player's room id.
void AskKickPlayer(const CCharInfo& player);
// 7500 {u8 place, u8 1 while the place is open (close it), 0 while closed (open it)}.
void SendRoomPlaceClose(int slotIndex, bool closed);
// The room is a guardian room (the match type the client context keeps is 2).
bool IsGuardianRoom();

const int NotifyKickAsked = 33;
const int NotifyChangePosition = 35;
const int NotifyShowInfo = 41;
const int NotifyChatBlockOn = 64;
const int NotifyChatBlockOff = 65;
