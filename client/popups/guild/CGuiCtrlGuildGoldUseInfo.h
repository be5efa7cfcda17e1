#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CGuildGoldLog;

// A guild gold record row: time, amount, who, and the gold left.
class CGuiCtrlGuildGoldUseInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 48;

    explicit CGuiCtrlGuildGoldUseInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlGuildGoldUseInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    // Shows the row while it has a record (owned by CGuildData) and hides it otherwise.
    void SetGoldRecord(const CGuildGoldLog* record);
    const CGuildGoldLog* GetRecord() const { return m_record; }
    // Fills the children from the record; nothing without one.
    void RefreshRow();

private:
    const CGuildGoldLog* m_record;
};
