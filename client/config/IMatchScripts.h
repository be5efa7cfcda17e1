#pragma once

// The match's hit scripts as the context reaches them: the login option the server sends picks
// the normal or the alternative hit files. client/app hands down what forwards to the match
// manager while one exists.
class IMatchScripts
{
public:
    virtual ~IMatchScripts() = default;

    // TennisGameMgr::ReloadHitScripts (login option 0 to 8).
    virtual void ReloadHitScripts(int loginOption) = 0;
};

// Until one is handed down nothing is reloaded (no match manager has loaded any).
IMatchScripts* GetMatchScripts();
// Null takes it back; answers the one before (null: none).
IMatchScripts* SetMatchScripts(IMatchScripts* scripts);
