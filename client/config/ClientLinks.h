#pragma once

class ICursorClip;
class IKepEngine;
class IMainSession;

// What the configuration library, and the folders above it through it, are handed by client/app
// once at start-up and given back (null) at shutdown. Each setter answers what it replaces, so
// a test's guard can put that back. While nothing is handed down, a use traces once and gives
// the neutral answer: no engine (error boxes without an owner, no display switch), a main
// session that has no connection (mode -1, nothing sent or waited for, no channel), no cursor
// clip.

// The engine the client runs on: its window owns error boxes and its display the options switch.
IKepEngine* SetDisplayEngine(IKepEngine* engine);
// Null while none was handed down.
IKepEngine* GetDisplayEngine();

IMainSession* SetMainSession(IMainSession* session);
// Never null.
IMainSession* GetMainSession();

ICursorClip* SetCursorClip(ICursorClip* clip);
// Never null.
ICursorClip* GetCursorClip();
