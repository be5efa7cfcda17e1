#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CGuildMember;

// A guild member row: rank number or master / sub-master mark, level, character, name, points.
class CGuiCtrlGuildUser : public CGuiCustomControl
{
public:
    static const int TypeId = 46;

    explicit CGuiCtrlGuildUser(KepGuiDialog* owningLayout);
    ~CGuiCtrlGuildUser() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    void OnCommand(int childId) override;
    // Shows the row while it has a record (owned by CGuildData) and hides it otherwise.
    void SetMember(const CGuildMember* record);
    const CGuildMember* GetRecord() const { return m_record; }
    // Fills the children from the record; nothing without one.
    void RefreshRow();

private:
    const CGuildMember* m_record;
};
