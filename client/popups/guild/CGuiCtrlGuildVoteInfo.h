#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

// A guild vote row; nothing fills it, it only loads its layout.
class CGuiCtrlGuildVoteInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 49;

    explicit CGuiCtrlGuildVoteInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlGuildVoteInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
};
