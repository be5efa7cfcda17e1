#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

class KepGuiStatic;

// The notice of an item just obtained: its picture and name, hidden again three seconds later.
class CGuiCtrlMaterialObtion : public CGuiCustomControl
{
public:
    static const int TypeId = 42;
    static constexpr float ShownSeconds = 3.0f;
    enum
    {
        IdImage = 0,
        IdInfo = 1,
        BindingCount = 2,
    };

    explicit CGuiCtrlMaterialObtion(KepGuiDialog* owningLayout);
    ~CGuiCtrlMaterialObtion() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    // Kept: the house room passes its elapsed milliseconds, the GUI's own walk its seconds, and
    // both go through here as milliseconds.
    bool Update(float elapsed) override;

    // Categories 1 costume parts, 3 quick items, 7 house decorations, 8 materials; any other, or
    // an index its table lacks, hides the notice.
    void SetItem(int category, int itemIndex);
    float GetTimer() const { return m_timer; }

private:
    KepGuiStatic* m_image;
    KepGuiStatic* m_info;
    float m_timer;
};
