#pragma once

class IKepEngine;

// What start-up hands down to the configuration library, the context and the sessions, and
// shutdown takes back. The sessions' links go once the sessions exist (CreateGameNets); the
// display's once the engine has its window.

// The client's texts and configuration as the sessions read them; before the sessions build
// their server list.
void HandDownSessionSettings();
// The main session (config's IMainSession) and the account's player data (the context's and
// the sessions').
void HandDownSessionLinks();
// The engine (error boxes, display switch), start-up's cursor clip and the window tree's system
// (cursor, keys, tick, sounds).
void HandDownDisplayLinks(IKepEngine* engine);
// Everything handed down (the custom-control types too, which the GUI's start-up hands down),
// before the engine and the sessions go. The context's room user list
// goes with the player data that made it.
void TakeBackClientLinks();
