#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CGuildApplicant;

// A guild applicant row: level, character, name and the time of the application.
class CGuiCtrlGuildApplicationUser : public CGuiCustomControl
{
public:
    static const int TypeId = 47;

    explicit CGuiCtrlGuildApplicationUser(KepGuiDialog* owningLayout);
    ~CGuiCtrlGuildApplicationUser() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    void OnCommand(int childId) override;
    // Shows the row while it has a record (owned by CGuildData) and hides it otherwise.
    void SetApplicant(const CGuildApplicant* record);
    const CGuildApplicant* GetRecord() const { return m_record; }
    // Fills the children from the record; nothing without one.
    void RefreshRow();

private:
    const CGuildApplicant* m_record;
};
