#pragma once

#include "client/gui/windows/CGuiModelViewControl.h"
#include "client/mapviews/lottery/ModelViewFrame.h"

#include <memory>

class MapObject;

// The outside of the player's house for the shop: the model of the house level (1 or 2),
// turned by dragging; other levels show nothing.
class CGuiCtrlOutDoorHouse : public CGuiModelViewControl, private IModelViewPasses
{
public:
    static const int TypeId = 17;
    static const int ModelCount = 2;

    explicit CGuiCtrlOutDoorHouse(KepGuiDialog* owningLayout);
    ~CGuiCtrlOutDoorHouse() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void RenderModel() override;

    int GetHouseType() const { return m_houseType; }
    // The shop shows a house product's level until the view is initialised again.
    void SetHouseType(int houseLevel) { m_houseType = houseLevel; }
    // The model of house level 1 or 2; null for any other.
    MapObject* GetModel(int houseLevel) const;

private:
    void PlaceModels() override;
    void DrawOpaque(float dt) override;
    void DrawTranslucent() override;
    MapObject* ShownModel() const;

    int m_houseType;
    std::unique_ptr<MapObject> m_models[ModelCount];
};
