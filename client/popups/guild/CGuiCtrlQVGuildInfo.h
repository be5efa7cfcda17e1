#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CGuildInfo;

// A guild list entry: name, public or private, levels, the characters it takes, a tooltip with the
// whole record, and the button that applies to it (8209).
class CGuiCtrlQVGuildInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 50;

    explicit CGuiCtrlQVGuildInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlQVGuildInfo() override;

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
