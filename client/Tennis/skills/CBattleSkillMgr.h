#pragma once

#include "client/Tennis/match/IMatchSkills.h"
#include "client/Tennis/skills/SkillCourtObjects.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FieldItemDefinition;
struct FieldItemEffect;
class CSendPacket;
class CTennisPlayer;
class IMatch;
struct SkillCast;
struct SkillProjectile;

// The skills players unleash with battle items in the guardian modes: a cast (packet 6316, or a
// direct call in the local game types) turns a field-item definition into projectiles rebuilt
// alike on every client from the cast's seed; each client tests hits only for the players it
// simulates and reports hit-point changes (6221), and the server's result (6222) applies the
// change and its reaction everywhere. One per match, the manager's member; updated only in
// guardian modes 1 and 2. It also keeps the court's drop objects and area skills, which online
// only the host makes, names and removes (the others report touches to it over the peer link),
// the blasts of triggered drops, and each client's own short zones.
class CBattleSkillMgr : public IMatchSkills
{
public:
    // The network id of the guardian boss, also the source of the amounts nobody dealt.
    static constexpr int kGuardianId = 4;
    // Item index 250: no item (a cancelled cast).
    static constexpr int kNoItem = 250;
    // Homing projectiles fly at this height and never climb above it.
    static constexpr float kFlightHeight = 15.0f;
    static constexpr int kCauseConditionTick = 100;

    explicit CBattleSkillMgr(IMatch* match);
    ~CBattleSkillMgr() override;
    CBattleSkillMgr(const CBattleSkillMgr&) = delete;
    CBattleSkillMgr& operator=(const CBattleSkillMgr&) = delete;

    // The frame (seconds), in guardian modes 1 and 2 only.
    void Update(float seconds);
    void ResetForMatch();
    void ReleaseAll() override;
    void Clear();
    void DrawCastMarkers();

    // Packet 6316 as the in-game screen decoded it, or a cast of the local game types.
    void OnCastSkill(int caster, int target, int item, int seed, float x, float y, float z) override;
    void CastSkill(int caster, int target, int item, int seed, int delaySpread, const D3DXVECTOR3& point);
    // A hit-point change of a player: 6221 online (cause = item + 1), the local-match screen's
    // ApplyLocalHit in the local game types.
    void SendPlayerDamage(int playerId, int amount, int source, int item, float x, float z) override;
    // Packet 6222 as the in-game screen decoded it.
    void ApplyPlayerDamage(CTennisPlayer* player, int cause, float x, float z, int hitPoints, int extra);

    // The drop objects' models in the match's opaque (false) and translucent (true) passes, and
    // their ground markers in its shadow pass.
    void RenderDropModels(bool translucent);
    void DrawDropMarkers();

    // The court objects. The packet handlers take the fields the in-game screen decoded, with
    // fromPacket set; online the host ignores what only it may send (3200, 3201, 3204-3206) and a
    // peer what only the host acts on (3202, 3203). Positions of 3200 come as hundredths
    // (UnpackHundredths), so every client holds the host's rounded place.
    // A homing hit of an exploding item: online only the host places it and tells the peers.
    void SpawnDropObject(int kind, const D3DXVECTOR3& position);
    void AddDropObject(int kind, int dropId, const D3DXVECTOR3& position, bool fromPacket); // 3200
    void OnDropTriggered(int playerId, int dropId, bool fromPacket);                        // 3201
    void ConfirmDropTrigger(int playerId, int dropId);                                      // 3202
    void RemoveAreaObjectAsHost(int objectId);                                              // 3203
    void RemoveAreaObject(int objectId, bool fromPacket);                                   // 3204
    void AddAreaSkill(int areaId, int ownerId, int item, bool fromPacket);                  // 3205
    void SpawnAreaObject(int areaId, int objectId, float x, float z, bool fromPacket);      // 3206
    void AddZone(const D3DXVECTOR3& position, int casterId, int item, float radius, int property, float rate);

    int GetDropObjectCount() const { return static_cast<int>(m_dropObjects.size()); }
    int GetBlastCount() const { return static_cast<int>(m_blasts.size()); }
    int GetAreaSkillCount() const { return static_cast<int>(m_areaSkills.size()); }
    int GetZoneCount() const { return static_cast<int>(m_zones.size()); }
    // Null outside the lists.
    const DropObject* GetDropObject(int index) const;
    const DropBlast* GetBlast(int index) const;
    const AreaSkill* GetAreaSkill(int index) const;
    const SkillZone* GetZone(int index) const;
    // The next ids the host gives.
    int GetObjectCounter() const { return m_objectCounter; }
    int GetAreaCounter() const { return m_areaCounter; }

    // 1.0, or 0 while a scripted movie runs.
    float GetTimeScale() const { return m_timeScale; }
    int GetCastCount() const { return static_cast<int>(m_casts.size()); }
    // Null outside the list.
    const SkillCast* GetCast(int index) const;

    // The rules, apart so every client and test reaches the same numbers.
    // The projectile count of a cast by item and the caster's DEX (never 0).
    static int ProjectileCount(int item, int shotCount, int dexterity);
    // The homing launch direction (normalised) of projectile index of count, facing z f.
    static D3DXVECTOR3 LaunchDirection(int count, int index, float facingZ);
    // Current turned toward desired by at most maxDegrees; both unit vectors; never NaN.
    static D3DXVECTOR3 TurnToward(const D3DXVECTOR3& current, const D3DXVECTOR3& desired, float maxDegrees);
    // The amount of a hit: damage and rate of the definition; attacker values when there is one.
    struct DamageInputs
    {
        bool dodged;
        int damage;
        float damageRate;
        bool hasAttacker;
        int attackerStrength;
        int attackerMaxHitPoints;
        int targetStamina;
        bool targetShielded;
        bool targetPetrified;
    };
    static int DamageValue(const DamageInputs& inputs);
    // The 6221 body.
    static void BuildHitPointRequest(CSendPacket* packet, int playerId, int amount, int source, int cause, float x,
                                     float z);

private:
    bool IsOnline() const;
    // Online the session's flag; alone, every client is host.
    bool IsHost() const;
    bool IsTestedHere(const CTennisPlayer* player) const;
    void UpdatePlayerContacts(float seconds);
    // Answers whether the cast is finished.
    bool UpdateCast(SkillCast* cast, float seconds);
    void Steer(const SkillCast& cast, int index, SkillProjectile* projectile, float seconds);
    void ShakeOnce(const SkillCast& cast, SkillProjectile* projectile);
    void RunHitTests(SkillCast* cast);
    void CheckCastHits(SkillCast* cast, CTennisPlayer* player, bool authority, bool singleTarget, bool last);
    // False when testing the cast's projectiles stops.
    bool CheckHomingHit(SkillCast* cast, SkillProjectile* projectile, CTennisPlayer* player, bool authority,
                        bool singleTarget, bool last, float reach);
    void PlayHomingHitEffects(const SkillCast& cast, const SkillProjectile* projectile, CTennisPlayer* player,
                              const CTennisPlayer* target);
    std::vector<CTennisPlayer*> ListOpponents(const CTennisPlayer* caster) const;
    static std::unique_ptr<SkillCast> MakeCast(const FieldItemDefinition& definition, int casterId, int targetId,
                                               int item, int seed, int delaySpread);
    void BuildProjectiles(const FieldItemDefinition& definition, const CTennisPlayer* caster,
                          const std::vector<CTennisPlayer*>& opponents, SkillCast* cast);
    static const FieldItemEffect* ChooseEffect(const FieldItemDefinition& definition, int item);
    void PlaySupportEffects(int item, CTennisPlayer* caster);
    void ApplyInstantEffect(const SkillCast& cast, CTennisPlayer* caster);
    int HitAmount(const SkillCast& cast, CTennisPlayer* player) const;
    void PlayGuard(CTennisPlayer* player, int cause);
    void PlayDamageMotion(CTennisPlayer* player);
    void PlayReaction(CTennisPlayer* player, int cause, float x, float z, int extra);
    void ReleaseCast(SkillCast* cast);

    // The court objects (CBattleSkillMgr_Court.cpp).
    // Online a packet from a peer that only the host sends.
    bool IgnoresPeerPacket(bool fromPacket) const;
    static uint8_t NextId(uint8_t* counter);
    void SendToPeers(CSendPacket* packet) const;
    CTennisPlayer* FindPresent(int playerId) const;
    bool HasBlast(int dropId) const;
    void CheckBlastHits(CTennisPlayer* player);
    void CheckDropTriggers(CTennisPlayer* player);
    void CheckProjectileDropTriggers(const SkillCast& cast);
    void ReportDropTrigger(int playerId, int dropId);
    void AddBlast(int kind, const D3DXVECTOR3& position, int dropId, bool shake);
    void AnimateDrops(float seconds);
    void RemoveBlastedDrops();
    void UpdateBlasts(float seconds);
    void UpdateAreaSkills(float seconds);
    void ShowAreaRemovals();
    void BurstAreaSkills();
    void BurstOnOpponents(const AreaSkill& area, const CTennisPlayer* owner);
    void AgeAndSpawnAreaSkills(float seconds);
    void SpawnNextAreaObject(AreaSkill* area, const CTennisPlayer* owner);
    void TouchAreaObjects();
    void RequestRemoveAreaObject(int objectId);
    void ReleaseAreaSkill(AreaSkill* area);
    void UpdateZones(float seconds);
    void ClearCourtObjects();

    IMatch* m_match;
    std::vector<std::unique_ptr<SkillCast>> m_casts;
    float m_timeScale = 1.0f;
    uint8_t m_objectCounter = 0;
    std::vector<DropObject> m_dropObjects;
    uint8_t m_areaCounter = 0;
    std::vector<AreaSkill> m_areaSkills;
    std::vector<DropBlast> m_blasts;
    std::vector<SkillZone> m_zones;
};
