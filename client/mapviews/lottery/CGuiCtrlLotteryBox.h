#pragma once

#include "client/gui/windows/CGuiModelViewControl.h"
#include "client/mapviews/lottery/ModelViewFrame.h"

class IKepEffect;
class MapObject;

// The lottery machine's 3D view: the NPC beside the closed or the open capsule machine, which
// its owner loads and animates, with the machine's effects and the camera's zoom onto the ball.
class CGuiCtrlLotteryBox : public CGuiModelViewControl, private IModelViewPasses
{
public:
    static const int TypeId = 15;
    static constexpr float Scale = 1.1f;
    // The NPC's motion once the ball is out: the camera zooms in.
    static const int MotionBallOut = 3;
    static const int MotionOpening = 2;

    // The camera of the lottery view, one for the program: kept between frames and views.
    struct Camera
    {
        float m_distance;
        float m_eyeHeight;
        float m_lookHeight;
        float m_eyeX;
        float m_eyeZ;
    };

    explicit CGuiCtrlLotteryBox(KepGuiDialog* owningLayout);
    ~CGuiCtrlLotteryBox() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void RenderModel() override;

    void SetModels(MapObject* npc, MapObject* machine, MapObject* openMachine);
    void PlayLoopEffect();
    void PlayOpenEffects();
    void PlayBallEffect();
    void StopLoopEffect();
    void StopBallEffect();
    // Colours above 4 show colour 0.
    void SetBallColor(int color);

    int GetLoopEffectId() const { return m_loopId; }
    int GetBallEffectId() const { return m_ballId; }
    static const Camera& GetCamera();
    // Back to the camera the program starts with.
    static void ResetCamera();

private:
    void PlaceModels() override;
    void DrawOpaque(float dt) override;
    void DrawTranslucent() override;
    bool HasAllModels() const;
    MapObject* DrawnMachine() const;
    void MoveCamera(float step);

    MapObject* m_npc;
    MapObject* m_machine;
    MapObject* m_openMachine;
    IKepEffect* m_loopEffect;
    IKepEffect* m_openEffect;
    IKepEffect* m_ballEffect;
    int m_loopId;
    int m_ballId;
};

// Both machines show the same random capsule colours: one draw of std::rand per part from 2 on.
void ShuffleCapsuleColors(MapObject* machine, MapObject* openMachine);
