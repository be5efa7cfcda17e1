#pragma once

class CReceivePacket;

// What the screens call of services that are not built yet, one namespace each. Every entry is a
// replaceable function that does nothing (or answers "not taken") until its owner fills it in;
// tests swap single entries and put them back with ResetStageSeams.

// The 2D screen effects drawn over every screen.
namespace ScreenEffectSeam
{
inline void NoUpdate(float) {}
inline void NoRender() {}
inline void (*Update)(float seconds) = NoUpdate;
inline void (*Render)() = NoRender;
}

// The messenger's answers to notifications (its packets are the data model's).
namespace MessengerSeam
{
inline bool NotTaken(int, void*, int) { return false; }
inline bool (*OnNotify)(int code, void* object, int value) = NotTaken;
}

// The dungeon gates of the town maps.
namespace DungeonGateSeam
{
inline bool NotTaken(CReceivePacket*) { return false; }
inline bool (*ProcessPacket)(CReceivePacket* packet) = NotTaken;
}

inline void ResetStageSeams()
{
    ScreenEffectSeam::Update = ScreenEffectSeam::NoUpdate;
    ScreenEffectSeam::Render = ScreenEffectSeam::NoRender;
    MessengerSeam::OnNotify = MessengerSeam::NotTaken;
    DungeonGateSeam::ProcessPacket = DungeonGateSeam::NotTaken;
}
