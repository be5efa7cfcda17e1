#pragma once

#include "client/Tennis/ai/TennisAIBase.h"

#include <vector>

class CTennisPlayer;
class IKepIniParser;

// The computer players of a match and their level tables: one table from AI_Default.ini and one
// per pet model (AI_PetA to AI_PetE.ini), loaded once a run; every AI registers while it lives,
// and the match broadcasts round starts and ends to all of them through here.
class TennisAIMgr
{
public:
    enum
    {
        TableCount = 6,
    };

    static TennisAIMgr* GetInstance();

    void Clear();
    bool LoadScripts();
    bool LoadScriptFile(const char* path, int table);
    bool GetLevelParams(int level, TennisAIBase* ai, int petModel);
    bool Register(TennisAIBase* ai);
    bool Unregister(TennisAIBase* ai);
    void ResetAll();
    void SignalEndOfRound();
    void SetTargetPlayer(CTennisPlayer* player);
    // A player leaves the match: it stops being the shared target.
    void ForgetPlayer(const CTennisPlayer* player);

    bool IsLoaded() const { return m_loaded; }
    bool GetTraceSwitch() const { return m_traceSwitch; }
    const std::vector<AILevelParams>& GetTable(int table) const { return m_tables[table]; }
    const std::vector<TennisAIBase*>& GetRegistry() const { return m_registry; }
    CTennisPlayer* GetTargetPlayer() const { return m_targetPlayer; }

    static const char* const kFiles[TableCount];

private:
    TennisAIMgr();
    bool ReadDefault(IKepIniParser* ini, const char* path, AILevelParams* defaults);
    bool ReadLevel(IKepIniParser* ini, const char* path, AILevelParams* row);

    bool m_loaded;
    bool m_traceSwitch;
    std::vector<AILevelParams> m_tables[TableCount];
    std::vector<TennisAIBase*> m_registry;
    CTennisPlayer* m_targetPlayer;
};
