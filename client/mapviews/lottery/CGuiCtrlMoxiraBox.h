#pragma once

#include "client/gui/windows/CGuiModelViewControl.h"
#include "client/mapviews/lottery/ModelViewFrame.h"

class IKepEffect;
class MapObject;

// The pocket's box view during a transmutation: the two box models its owner loads and
// animates, with the box's loop and opening effects.
class CGuiCtrlMoxiraBox : public CGuiModelViewControl, private IModelViewPasses
{
public:
    static const int TypeId = 14;
    static constexpr float Scale = 1.5f;
    static const int MotionOpening = 2;
    static const int ReturnBlendMs = 100;

    explicit CGuiCtrlMoxiraBox(KepGuiDialog* owningLayout);
    ~CGuiCtrlMoxiraBox() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void RenderModel() override;

    // The first gives the effects their place and direction.
    void SetBoxModels(MapObject* first, MapObject* second);
    void PlayLoopEffect();
    void PlayOpenEffect();
    void StopEffect();
    int GetLoopEffectId() const { return m_loopId; }

private:
    void PlaceModels() override;
    void DrawOpaque(float dt) override;
    void DrawTranslucent() override;

    MapObject* m_first;
    MapObject* m_second;
    IKepEffect* m_loopEffect;
    IKepEffect* m_openEffect;
    int m_loopId;
};
