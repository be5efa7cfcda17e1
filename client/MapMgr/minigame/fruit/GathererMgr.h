#pragma once

#include "client/MapMgr/minigame/FishingBar.h"
#include "client/MapMgr/minigame/fruit/ClientFruit.h"
#include "client/MapMgr/minigame/fruit/ClientFruitTree.h"
#include "client/MapMgr/minigame/taiko/TaikoMgr.h"
#include "client/gui/windows/CSprite2D.h"

#include <cstdint>

class CSendPacket;
class IGathererMaps;
class IKepEngine;
class IKepTextureHandle;

// The shakeable fruit trees of the map mode, the fruit they drop, and the screen mini-games that
// go with the events: the fishing bar, the taiko rhythm game and the hit/miss picture shown after
// a try. Whether a shake yields fruit and where it falls is the server's word: in the quest map
// the local server's answers come to ProcessPacket, in the town the house room calls the
// per-player operations. One manager for the program; the screens running the map mode set it up
// on entry, update and draw it every frame and shut it down on leaving.
class GathererMgr
{
public:
    enum ResultState
    {
        kResultNone = 0,
        kResultHit = 1,
        kResultMiss = 2,
    };

    static constexpr int kHitSound = 222;
    static constexpr int kMissSound = 223;
    static constexpr const char* kResultTextureFile = "Res/GuiRes/Ingame/InGameTuto";

    static constexpr int kTreeCount = 16;
    // A fruit slot is the room position of the player it falls for.
    static constexpr int kFruitCount = 16;
    // Where between the tree and the player a fruit lands, and how high it starts.
    static constexpr float kDropShare = 0.75f;
    static constexpr float kDropHeight = 20.0f;
    static constexpr const wchar_t* kRefusedReplyText = L"STOP HACKING U NOOB!";

    static GathererMgr* GetInstance();

    // The trees' and fruits' models, the hit/miss picture's texture on engine, the bar and the
    // rhythm game, on the maps the screen shows; active after, unless a tree or fruit could not be
    // made.
    void Initialize(IKepEngine* engine, IGathererMaps* maps);
    void Shutdown();

    // A tree on the map cell; refused while inactive or with every slot in use.
    void CreateTree(int mapIndex, int col, int row);
    // The trees a loaded map's events name: every "EVENT_COMMAND_FRUITTREE" line of its spots'
    // events, up to an "EVENT_COMMAND_END", is a tree on that spot's cell.
    void CreateTreesOfMap(int mapIndex);
    ClientFruitTree* FindTree(int mapIndex, int col, int row);
    // -1 while inactive or for a cell without a tree.
    int GetTreeShakeState(int mapIndex, int col, int row);
    // The fruit of a slot in use; null for a free slot or one outside the sixteen.
    ClientFruit* GetFruit(int slot);
    void StartTreeShake(int mapIndex, int col, int row);
    void StopTreeShake(int mapIndex, int col, int row);
    // A fruit falls for the player of slot from that tree towards playerPosition; a slot outside
    // the sixteen is ignored.
    void DropFruit(int slot, int mapIndex, int col, int row, const D3DXVECTOR3& playerPosition);
    // The local server's tree answers (11306, 11325, 11330), read in place.
    void ProcessPacket(const CSendPacket& answer);

    // The picture with its sound, fading out over a second.
    void ShowTreeResult(bool hit);
    // The picture's centre goes 100 pixels above (x, y).
    void SetResultPosition(float x, float y);
    void Update(float seconds);
    // The world passes: the trees and the fruits of the map manager's current map.
    void RenderTrees();
    void RenderFruits();
    // The screen pass: the picture, the bar, the rhythm game.
    void Render();

    bool IsActive() const { return m_active != 0; }
    int GetResultState() const { return m_resultState; }
    float GetResultFadeTime() const { return m_resultFadeTime; }
    const CSprite2D& GetResultImage() const { return m_resultImage; }
    IKepTextureHandle* GetResultTexture() const { return m_resultTexture; }
    FishingBar* GetFishingBar() { return &m_fishingBar; }
    TaikoMgr* GetTaikoMgr() { return &m_taiko; }
    ClientFruitTree* GetTree(int slot) { return &m_trees[slot]; }
    ClientFruit* GetFruitSlot(int slot) { return &m_fruits[slot]; }
    // Back to a manager never set up.
    void ResetForTests();

private:
    GathererMgr();
    GathererMgr(const GathererMgr&) = delete;
    GathererMgr& operator=(const GathererMgr&) = delete;

    bool CreateModels(IKepEngine* engine);
    void OnShakeReply(const CSendPacket& answer);
    void OnShakeEnd(const CSendPacket& answer);
    void OnFruitDrop(const CSendPacket& answer);

    uint8_t m_active;
    // The stand-in until the first set-up; kept after a shutdown, as the maps outlive the screens.
    IGathererMaps* m_maps;
    ClientFruitTree m_trees[kTreeCount];
    ClientFruit m_fruits[kFruitCount];
    IKepTextureHandle* m_resultTexture;
    RECT m_missRect;
    RECT m_hitRect;
    CSprite2D m_resultImage;
    int32_t m_resultState;
    float m_resultFadeTime;
    float m_resultOffset[2];
    FishingBar m_fishingBar;
    TaikoMgr m_taiko;
};
