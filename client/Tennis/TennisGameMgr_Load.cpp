/*
 * Loads and frees what a match draws and plays from: textures, effects, hit tables, ball settings,
 * scripts and the stage. LoadResources is the main path and runs LoadScripts and LoadEffectTable,
 * with keep-alives between the slow steps; the stage, the HUD textures and the guardian effects
 * have entry points of their own. Textures and effects are found by their place in a list, so a
 * failed load leaves a null entry instead of closing the gap. ReleaseResources unloads the scripts
 * and the stage before it drops textures and effects.
 */
#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cstdio>
#include <string>

namespace
{

// An entry's place is the index its effect is played by, so inserting or removing one in the
// middle shifts the rest. The list must fill kGlobalEffectCount: a short one would leave null
// pointers that ReplaceStars reads through. '*' becomes the language suffix.
const char* const kGlobalEffects[TennisGameMgr::kGlobalEffectCount] = {
    "EftA/EF_Hit_A.eft",
    "EftA/EF_Hit_B.eft",
    "EftA/EF_Hit_C.eft",
    "EftA/EF_Pem_Hit_B.Eft",
    "EftA/EF_Pem_Hit_C.Eft",
    "EftA/EF_Gorvash_Hit_B.Eft",
    "EftA/EF_Gorvash_Hit_C.Eft",
    "EftA/EF_Sefa_Hit_B.Eft",
    "EftA/EF_Sefa_Hit_C.Eft",
    "EftA/EF_Teno_Hit_B.Eft",
    "EftA/EF_Teno_Hit_C.Eft",
    "EftA/EF_BoundA.eft",
    "EftA/EF_BoundB.eft",
    "EftA/EF_BoundC.eft",
    "EftA/EF_delay_dust.eft",
    "EftA/EF_Charge01.eft",
    "EftA/EF_Charge02.eft",
    "EftA/EF_Mark00.eft",
    "EftA/EF_LobMark.eft",
    "EftTXT/*/EF_Receiver.eft",
    "EftA/EF_Stun.eft",
    "EftA/EF_Smash.Eft",
    "EftA/EF_Power_Serve.Eft",
    "EftA/EF_Hit_Guard_Break.Eft",
    "EftA/EF_Battle_Fire.Eft",
    "EftA/EF_ITEM.Eft",
    "EftA/EF_ITEM_Touch.Eft",
    "EftTXT/*/EF_Hit_Guard_Break_Text.Eft",
    "EftTXT/*/EF_Miss_Text.Eft",
    "EftA/EF_Pem_BoundC.Eft",
    "EftA/EF_Gorvash_BoundC.Eft",
    "EftA/EF_Sefa_BoundC.Eft",
    "EftA/EF_Teno_BoundC.Eft",
    "EftA/EF_LevelUp.Eft",
    "EftC/EF_delay_Ice.Eft",
    "EftC/EF_Meteor_Ice.Eft",
    "EftC/EF_Smash_Ice.Eft",
    "EftC/EF_Fish_Bite.Eft",
    "EftC/EF_Fish_Bite_Wave.Eft",
    "EftC/EF_Float_Wave.Eft",
    "EftTXT/*/EF_Guard_Text.Eft",
    "EftC/EF_Shield_Guard.Eft",
    "EftE/EF_Bottom_Tunnel_In.Eft",
    "EftE/EF_Bottom_Tunnel_Out.Eft",
    "EftE/EF_Bottom_Tunnel_In_Ice.Eft",
    "EftE/EF_Bottom_Tunnel_Out_Ice.Eft",
    "EftE/EF_Dragon_Shot.Eft",
    "EftE/EF_Dragon_Bound.Eft",
};

// Also played by index, and it must fill kGuardianEffectCount. These are loaded without language
// replacement, so a '*' here would reach the engine as it stands.
const char* const kGuardianEffects[TennisGameMgr::kGuardianEffectCount] = {
    "EftA/EF_Drug.Eft",
    "EftA/EF_Chant.Eft",
    "EftA/EF_Homing.Eft",
    "EftA/EF_TaVi_deathblow_attack_smoke.Eft",
    "EftA/EF_FireBall.Eft",
    "EftA/EF_Minimum.Eft",
    "EftA/EF_Shield.Eft",
    "EftA/EF_Shield_Attack.Eft",
    "EftB/EF_Apollon_flash.Eft",
    "EftB/EF_Spider_Dust.Eft",
    "EftB/EF_Spider_Boom.Eft",
    "EftE/EF_MagicCircle.Eft",
    "EftE/EF_MagicCircle_Appear.Eft",
    "EftE/EF_MagicCircle_Main.Eft",
    "EftE/EF_MagicCircle_Glow.Eft",
    "EftE/EF_MagicCircle_Touch.Eft",
    "EftF/EF_Healing.Eft",
    "EftF/EF_Shield_Group.Eft",
    "EftF/EF_Inferno.Eft",
    "EftA/EF_Resurrection.Eft",
    "EftF/EF_Guardian_Scarlo_Idle.Eft",
    "EftF/EF_Guardian_Scarlo_Hit.Eft",
    "EftF/EF_Guardian_Cast.Eft",
    "EftF/EF_Guardian_Attack.Eft",
    "EftF/EF_Titanor_Cast.Eft",
    "EftF/EF_Titanor_Attack.Eft",
    "EftG/EF_Scarlo_Enter.Eft",
    "EftG/EF_Titanor_Enter_A.Eft",
    "EftG/EF_Titanor_Enter_B.Eft",
    "EftF/EF_Statue_Idle.Eft",
};

// The HUD textures; '*' is the language folder.
const char* const kHudTextures[] = {
    "Res/GuiRes/Text01/*/InGameGUI04_*", "Res/GuiRes/Text01/*/InGameGUI05_*", "Res/GuiRes/Text01/*/InGameGUI06_*",
    "Res/GuiRes/Text01/*/InGameGUI07_*", "Res/GuiRes/Text01/*/InGameGUI09_*", "Res/GuiRes/Ingame/InGameGUI11",
    "Res/GuiRes/Ingame/InGameGUI12",
};

const char* const kBallSettingsFile = "Res/Script/ETC/BallASet.ini";
const char* const kCameraAnimationsFile = "Res/Script/Cam/CamAnimList.xml";
// kPlayerHitFiles holds the normal set from index 0 and the alternative set from index 6, one file
// per character model.
const int kPlayerHitFilesPerSet = 6;
const int kPetHitFileCount = 5;
// Counts the terminating zero, so the longest path kept is 259 characters.
const int kPathLimit = 260;

std::string ReplaceStars(const char* text, const char* replacement)
{
    std::string result;
    for (const char* at = text; *at != '\0'; ++at)
    {
        if (*at == '*')
            result += replacement;
        else
            result += *at;
    }
    return result;
}

// The loading keep-alive: without it the server drops a client that loads for long.
void SendLoadingKeepAlive()
{
    IMainSession* session = GetMainSession();
    // Only session modes 0 and 2 send; in the others loading stays silent. The session itself must
    // already exist.
    const int mode = session->GetSessionMode();
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(GameProtocol::kKeepAlive);
    session->SendTCP(&packet);
}

}

// Appends exactly one entry per call, null on failure. LoadResources counts on this when it picks
// its two single textures by index.
void TennisGameMgr::LoadTexture(const char* file, int filter, std::vector<IKepTextureHandle*>* list)
{
    IKepTextureHandle* texture = nullptr;
    if (m_engine == nullptr || m_engine->CreateKepTextureFromFile(file, 1, filter, D3DFMT_A8R8G8B8, &texture) != 0)
        texture = nullptr;
    list->push_back(texture);
}

// Returns true whatever failed on the way: a missing texture or effect shows only as a null
// pointer, and the results of LoadScripts and LoadEffectTable are not passed on.
bool TennisGameMgr::LoadResources()
{
    SendLoadingKeepAlive();
    SetScores(0, 0, 0, 0);
    m_serveGauge.LoadTextures();
    m_phaseHud.Setup();
    SendLoadingKeepAlive();
    // These three lists are appended to and not cleared here, so a second load needs
    // ReleaseResources first, or the old textures keep the front places.
    LoadTexture("Res/Effect/EftA/EF_RacketTail00", 1, &m_racketTailTextures);
    LoadTexture("Res/Object/Ball/Tail01", 1, &m_ballTailTextures);
    LoadTexture("Res/Effect/Extra/FootTrail", 1, &m_footTrailTextures);
    SendLoadingKeepAlive();
    // Only a carrier for the two pointers: its end releases nothing, and the members hold the
    // references until ReleaseResources.
    std::vector<IKepTextureHandle*> single;
    LoadTexture("Res/Effect/Extra/shadow", 0, &single);
    LoadTexture("Res/Effect/Extra/Black", 0, &single);
    m_shadowTexture = single[0];
    m_blackTexture = single[1];
    SendLoadingKeepAlive();
    LoadScripts();
    SendLoadingKeepAlive();
    LoadEffectTable();
    SendLoadingKeepAlive();
    return true;
}

// Appends to all three lists, so they must be empty for a model to equal its index. The names go
// in whether or not the file loaded: six players first, then five pets, so pet model 0 is name 6.
void TennisGameMgr::LoadHitFiles(int firstPlayerFile)
{
    const char* region = g_clientContext.GetRegionFolder(false);
    for (int model = 0; model < kPlayerHitFilesPerSet; ++model)
    {
        // With firstPlayerFile 6, model 2 reads entry 8 but still lands in slot 2 of m_playerHits.
        const char* file = kPlayerHitFiles[firstPlayerFile + model];
        m_playerHits.emplace_back(LoadHitSettings(HitFilePath(region, file).c_str()));
        m_hitFilesLoaded.push_back(file);
    }
    for (int model = 0; model < kPetHitFileCount; ++model)
    {
        m_petHits.emplace_back(LoadHitSettings(HitFilePath(region, kPetHitFiles[model]).c_str()));
        m_hitFilesLoaded.push_back(kPetHitFiles[model]);
    }
}

// The three lists are cleared together because LoadHitFiles fills them in step. The tables are
// destroyed with their slots, so no raw pointer to one may be kept across this.
void TennisGameMgr::ClearHitTables()
{
    m_playerHits.clear();
    m_petHits.clear();
    m_hitFilesLoaded.clear();
}

// Starts with the normal hit files; ReloadHitScripts swaps them later if the login option asks for
// it. The result speaks for the camera list alone.
bool TennisGameMgr::LoadScripts()
{
    LoadHitFiles(0);
    // The table comes back as a raw pointer that m_ballSettings then owns. A failed load stores
    // nothing, so the list is empty rather than holding a null.
    CBallSetTable* ballSettings = LoadBallSettings(kBallSettingsFile, m_engine);
    if (ballSettings != nullptr)
        m_ballSettings.emplace_back(ballSettings);
    // A camera list that fails costs only the camera animations: the rest still loads.
    bool loaded = true;
    if (!m_camera->LoadAnimations(kCameraAnimationsFile))
    {
        KepTraceA("The camera animations of %s could not be loaded; the match plays without them.\n",
                  kCameraAnimationsFile);
        loaded = false;
    }
    // Reads Rtm00.ini to Rtm09.ini; a movie that does not load stops neither the loop nor the
    // rest.
    for (int movie = 0; movie < 10; ++movie)
    {
        char path[64];
        std::snprintf(path, sizeof(path), "Res/Script/Rtmovie/Rtm%02d.ini", movie);
        m_movies.Load(path);
    }
    m_fieldItems.Load("Res/Script/ETC/Fielditem_EU.ini");
    CShotInfoTable::GetInstance()->Load("Res/Script/ETC/ShotInfo.ini");
    CScreenEffectMgr::GetInstance().LoadAll();
    CPlayerResTable::GetInstance()->Load();
    // A list that fails part-way keeps the guardians read before it; the match runs with them.
    GuardianInfoMgr::GetInstance()->LoadList("Res/Script/MonSet/GuadianInfo.xml");
    GetMatchMaps()->LoadMapResources();
    return loaded;
}

// Clearing comes first because LoadHitFiles appends; otherwise the old tables would keep answering
// for each model. The pet tables are read again too, from the same files for either option.
void TennisGameMgr::ReloadHitScripts(int loginOption)
{
    ClearHitTables();
    // Login option 2 plays with the alternative hit files.
    LoadHitFiles(loginOption == 2 ? kPlayerHitFilesPerSet : 0);
}

// Appends count entries to *out, which the callers empty beforehand. False means at least one
// effect is missing, not that the list is unusable.
bool TennisGameMgr::LoadEffectList(const char* const* entries, int count, bool replaceLanguage,
                                   std::vector<IKepEffect*>* out)
{
    bool complete = true;
    const char* language = g_clientContext.GetLanguageSuffix(false);
    for (int index = 0; index < count; ++index)
    {
        std::string path =
            std::string("Res/Effect/") + (replaceLanguage ? ReplaceStars(entries[index], language) : entries[index]);
        if (path.size() >= kPathLimit)
            path.resize(kPathLimit - 1);
        IKepEffect* effect = nullptr;
        if (m_engine == nullptr || m_engine->CreateKepEffect(path.c_str(), &effect) != 0)
            effect = nullptr;
        // A failed effect keeps its slot: the indices the match plays by stay in place.
        if (effect == nullptr)
        {
            KepTraceA("The match effect %d (%s) could not be loaded; it plays nothing.\n", index, path.c_str());
            complete = false;
        }
        out->push_back(effect);
    }
    return complete;
}

// Gives back one reference per entry and skips the slots of failed loads. The list ends empty, so
// a repeated call does nothing.
void TennisGameMgr::ReleaseEffects(std::vector<IKepEffect*>* effects)
{
    for (IKepEffect* effect : *effects)
    {
        if (effect != nullptr)
            effect->Release();
    }
    effects->clear();
}

// Clears only the list it is given: a caller that passes copies of member pointers must null the
// members itself.
void TennisGameMgr::ReleaseTextures(std::vector<IKepTextureHandle*>* textures)
{
    for (IKepTextureHandle* texture : *textures)
    {
        if (texture != nullptr)
            texture->Release();
    }
    textures->clear();
}

// Releasing first makes a repeated call a clean reload, with the indices starting at 0 again.
bool TennisGameMgr::LoadEffectTable()
{
    ReleaseEffects(&m_globalEffects);
    return LoadEffectList(kGlobalEffects, kGlobalEffectCount, true, &m_globalEffects);
}

// The flag is set only when every effect loaded. After a partial load the table can be used, but
// the next call reads the whole list again.
bool TennisGameMgr::LoadGuardianEffects()
{
    if (m_guardianEffectsLoaded)
        return true;
    // A try after a failed one starts from an empty table, so no index shifts.
    ReleaseEffects(&m_guardianEffects);
    m_guardianEffectsLoaded = LoadEffectList(kGuardianEffects, kGuardianEffectCount, false, &m_guardianEffects);
    return m_guardianEffectsLoaded;
}

// The language suffix fills both the folder and the end of the file name. The list is appended to,
// and the result is true even when some entries are null.
bool TennisGameMgr::LoadHudTextures()
{
    const char* language = g_clientContext.GetLanguageSuffix(false);
    for (const char* file : kHudTextures)
    {
        IKepTextureHandle* texture = nullptr;
        const std::string path = ReplaceStars(file, language);
        if (m_engine == nullptr ||
            m_engine->CreateKepTextureFromFile(path.c_str(), 1, 0, D3DFMT_UNKNOWN, &texture) != 0)
            texture = nullptr;
        m_hudTextures.push_back(texture);
    }
    return true;
}

// The stage comes first, since the intro animation's name and the fog distance are read from its
// info. If it fails, the camera is left as it was.
bool TennisGameMgr::SetupStage()
{
    const int graphicObject = g_clientContext.GetOptions().m_graphicObject;
    if (!m_stage.Setup(g_clientContext.GetCourt(), GetGameType(), graphicObject, g_clientConfig.m_optimizeLoading != 0))
        return false;
    m_camera->PlayAnimation(GetLocalPlayer(), m_stage.GetInfo().m_camIntro.c_str());
    // The far plane sits at the fog's far distance, so nothing beyond the fog is drawn.
    m_camera->SetClipPlanes(5.0f, m_stage.GetInfo().m_fogFar);
    return true;
}

// Both lists are emptied even when the model is refused. Model 3 with attack 4 and defence 0 gives
// Att_003 and Att_004 and no defence file; model 5 with 0 and 0 gives Att_005, Att_006 and
// Def_000.
bool TennisGameMgr::BallEffectFiles(int model, int attack, int defence, std::vector<const char*>* attackFiles,
                                    std::vector<const char*>* defenceFiles)
{
    struct ModelFiles
    {
        const char* attack[2];
        const char* defence;
    };
    // The row is the model number, so the order is fixed. The pointers handed out are string
    // literals and stay valid after the call.
    static const ModelFiles kFiles[] = {
        { { "Res/Effect/Particle/Att_000.ssp", nullptr }, "Res/Effect/Particle/Def_000.ssp" },
        { { "Res/Effect/Particle/Att_001.ssp", nullptr }, "Res/Effect/Particle/Def_001.ssp" },
        { { "Res/Effect/Particle/Att_002.ssp", nullptr }, "Res/Effect/Particle/Def_002.ssp" },
        { { "Res/Effect/Particle/Att_003.ssp", "Res/Effect/Particle/Att_004.ssp" }, "Res/Effect/Particle/Def_003.ssp" },
        { { "Res/Effect/Particle/Att_017.ssp", nullptr }, "Res/Effect/Particle/Def_017.ssp" },
        { { "Res/Effect/Particle/Att_005.ssp", "Res/Effect/Particle/Att_006.ssp" }, "Res/Effect/Particle/Def_000.ssp" },
    };
    attackFiles->clear();
    defenceFiles->clear();
    if (model < 0 || model > 5)
        return false;
    const ModelFiles& files = kFiles[model];
    // The guardian's effects show when it has no racket specials; the players' when they have.
    const bool attackShows = model == 5 ? attack == 0 : attack != 0;
    const bool defenceShows = model == 5 ? defence == 0 : defence != 0;
    // Attack value 9 replaces the model's own files for models 0 to 4. Model 5 with 9 falls
    // through to the rule above and shows no attack files.
    if (model < 5 && attack == 9)
    {
        attackFiles->push_back("Res/Effect/Particle/Att_018.ssp");
        attackFiles->push_back("Res/Effect/Particle/Att_019.ssp");
    }
    else if (attackShows)
    {
        for (const char* file : files.attack)
        {
            if (file != nullptr)
                attackFiles->push_back(file);
        }
    }
    if (defenceShows)
        defenceFiles->push_back(files.defence);
    return true;
}

// Adds one group per player, marked with the player's id, so the players and their racket values
// must be in place before the ball is set up.
void TennisGameMgr::SetupBallEffects(CTennisBall* ball)
{
    for (const auto& player : m_players)
    {
        std::vector<const char*> attackFiles;
        std::vector<const char*> defenceFiles;
        const int attack = player->GetRacketStatA();
        const int defence = player->GetRacketStatB();
        // A model outside 0 to 5 gets no group at all, while a known model without specials still
        // gets one with empty lists.
        if (!BallEffectFiles(player->GetModel(), attack, defence, &attackFiles, &defenceFiles))
            continue;
        ball->AddEffectGroup(attackFiles, defenceFiles, player->GetId());
    }
}

void TennisGameMgr::ReleaseStage()
{
    m_stage.Release();
}

// Empties what LoadScripts filled, including tables in shared singletons, so LoadScripts must run
// again before the next match. The camera must still exist here.
void TennisGameMgr::UnloadScripts()
{
    ClearHitTables();
    m_ballSettings.clear();
    m_camera->ClearAnimations();
    m_movies.Clear();
    m_fieldItems.ClearDefinitions();
    CShotInfoTable::GetInstance()->Clear();
    CScreenEffectMgr::GetInstance().Clear();
    CPlayerResTable::GetInstance()->Clear();
    GetMatchMaps()->ClearMapResources();
}

void TennisGameMgr::ReleaseResources()
{
    UnloadScripts();
    ReleaseStage();
    ReleaseTextures(&m_racketTailTextures);
    ReleaseTextures(&m_ballTailTextures);
    ReleaseTextures(&m_footTrailTextures);
    // The list holds copies of the two pointers, so releasing through it leaves the members
    // pointing at released textures until they are nulled below.
    std::vector<IKepTextureHandle*> single = { m_shadowTexture, m_blackTexture };
    ReleaseTextures(&single);
    m_shadowTexture = nullptr;
    m_blackTexture = nullptr;
    ReleaseEffects(&m_globalEffects);
    ReleaseEffects(&m_guardianEffects);
}
