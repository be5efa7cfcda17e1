#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct CParcelInfo;

// One parcel of the messenger's lists: the other party, the time and the title as a memo row
// shows them. Its open button tells the owner (code 89 with the parcel).
class CGuiCtrlParcelInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 41;
    enum
    {
        IdOpen = 0,
        IdIcon = 1,
        IdName = 2,
        IdTime = 3,
        IdTitle = 4,
        BindingCount = 5,
        NotifyOpen = 89,
    };

    explicit CGuiCtrlParcelInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlParcelInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    void OnCommand(int childId) override;

    // The parcel stays the messenger's; the row only points at it.
    void SetParcel(CParcelInfo* parcel);
    CParcelInfo* GetParcel() const { return m_parcel; }

private:
    CParcelInfo* m_parcel;
};
