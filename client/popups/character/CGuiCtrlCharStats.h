#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

class CCharInfo;
class KepGuiGauge;

// The stat panel: HP and the four stats with their bonus, and, unless read-only, buttons that
// move points between the stats and the points left; the apply button sends the new stats (or a
// notification the owner chose). Types 24 (read-only), 25 (editable) and 26 (editable, apply).
class CGuiCtrlCharStats : public CGuiCtrlFrame
{
public:
    enum
    {
        StatCount = 4,
        MaxRaisedStat = 64,
        HpRange = 900,
        StatRange = 100,
        ButtonGroup = 2,
    };

    enum
    {
        IdHpGauge = 0,
        IdFirstStatGauge = 1,
        IdHpText = 5,
        IdFirstStatText = 6,
        IdRemained = 10,
        IdFirstUp = 11,
        IdFirstDown = 15,
        IdApply = 19,
        BindingCount = 20,
    };

    CGuiCtrlCharStats(KepGuiDialog* owningLayout, int typeId);

    bool OnInit() override;
    void OnCommand(int id) override;

    // stats: STR, STA, DEX, WIL in the bytes of the value from the lowest up.
    void SetStats(int32_t hp, uint32_t stats, uint8_t remaining, int32_t hpBonus = 0, const uint8_t* bonus = nullptr);
    void SetBaseStats(uint32_t stats, uint8_t remaining);
    void SetCharStats(const CCharInfo& info, const uint8_t* bonus = nullptr, int32_t hpBonus = 0);
    void SetReadOnly(bool readOnly);
    void SetApplyNotify(int code, void* object, int value);

    int32_t GetHp() const { return m_hp; }
    uint8_t GetStat(int stat) const { return m_stats[stat]; }
    uint8_t GetRemaining() const { return m_remaining; }
    bool IsReadOnly() const { return m_readOnly != 0; }
    bool IsChanged() const;

    static uint32_t PackStats(const uint8_t* stats);

protected:
    bool CacheChildren() override;

private:
    void Redraw();
    void SendStats();

    int32_t m_hp;
    uint8_t m_stats[StatCount];
    uint8_t m_remaining;
    int32_t m_savedHp;
    uint8_t m_savedStats[StatCount];
    uint8_t m_savedRemaining;
    int32_t m_hpBonus;
    uint8_t m_bonus[StatCount];
    uint8_t m_readOnly;
    uint8_t m_applyVisible;
    int m_applyCode;
    void* m_applyObject;
    int m_applyValue;
    KepGuiGauge* m_hpGauge;
    KepGuiStatic* m_hpText;
    KepGuiGauge* m_statGauges[StatCount];
    KepGuiStatic* m_statTexts[StatCount];
    KepGuiStatic* m_remainedText;
};
