#pragma once

#include "client/gui/windows/CGuiModelViewControl.h"
#include "client/mapviews/lottery/ModelViewFrame.h"

#include <memory>
#include <vector>

class MapFurniture;
class MapNpc;
class MapObject;

// The house decorations' 3D view of the pocket and the shop: either one piece of furniture
// turning on its own (mode 0) or the inside of the player's house, by house level, dressed with
// the chosen house parts (mode 1). It owns every model it draws: the house and one model per
// piece of furniture of the decoration table.
class CGuiCtrlFurniture : public CGuiModelViewControl, private IModelViewPasses
{
public:
    static const int TypeId = 16;
    enum
    {
        ModeFurniture = 0,
        ModeHouse = 1,
    };

    // One piece of furniture of the decoration table; its model stays null when the file did not load.
    struct Piece
    {
        int m_itemIndex;
        std::unique_ptr<MapFurniture> m_model;
    };

    explicit CGuiCtrlFurniture(KepGuiDialog* owningLayout);
    ~CGuiCtrlFurniture() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    // Also takes the house level again: after an upgrade the interior is the new level's.
    bool OnInit() override;
    void RenderModel() override;

    // A house part (decoration item index) the interior shows.
    void AddItem(int itemIndex);
    void ClearItems() { m_houseParts.clear(); }
    void SetShownItem(int mode, int itemIndex);
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    int GetShownItem() const { return m_shownItem; }
    const std::vector<int>& GetHouseParts() const { return m_houseParts; }
    const std::vector<Piece>& GetPieces() const { return m_pieces; }
    MapNpc* GetHouseModel() const { return m_house.get(); }
    // The piece of the shown item index, null when none (or its model did not load).
    MapFurniture* GetShownPiece() const;

    // The interior's model file for a house level; null for levels without one.
    static const char* InteriorFile(int houseLevel);
    // How far a piece's footprint type moves the single-piece camera, on x and z.
    static void FootprintOffset(int footprintType, float* dx, float* dz);

private:
    void PlaceModels() override;
    void DrawOpaque(float dt) override;
    void DrawTranslucent() override;
    void LoadPieces();
    void LoadHouse();
    bool HasHouse() const;
    // The model of the opaque pass: the interior in mode 1, else the shown piece; null when none.
    MapObject* DrawnModel() const;
    void DressHouse();

    int m_mode;
    int m_shownItem;
    std::unique_ptr<MapNpc> m_house;
    std::vector<int> m_houseParts;
    std::vector<Piece> m_pieces;
};
