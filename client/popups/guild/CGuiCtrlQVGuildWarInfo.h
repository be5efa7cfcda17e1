#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CGuildInfo;

// A guild-war list entry: ranking, name, master, win percentage, level and league points.
class CGuiCtrlQVGuildWarInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 52;

    explicit CGuiCtrlQVGuildWarInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlQVGuildWarInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    void OnCommand(int childId) override;
    // Shows the row while it has a record (owned by CGuildData) and hides it otherwise.
    void SetGuild(const CGuildInfo* record);
    const CGuildInfo* GetRecord() const { return m_record; }
    // Fills the children from the record; nothing without one.
    void RefreshRow();

private:
    const CGuildInfo* m_record;
};
