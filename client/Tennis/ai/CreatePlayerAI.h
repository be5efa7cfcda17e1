#pragma once

class CTennisPlayer;
class TennisAIBase;

// The computer control a player gets at each match start, by game type, screen, control type,
// team and pet: the singles or the doubles AI, made, set active or not and given its level; null
// where the player gets none.
TennisAIBase* CreatePlayerAI(CTennisPlayer* player);
