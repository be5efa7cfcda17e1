#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class KepGuiStatic;
struct ItemRecipeInfo;

// Mixes an owned recipe: its six material slots with the stock held and the count needed, and
// the gold it costs. OK hands over to the pocket screen (code 70), which checks the gold, plays
// the mixing and then sends the request through SendRequest.
class CGuiPopTransMutation : public CGuiDialogWindow
{
public:
    static const int SlotCount = 6;
    static const D3DCOLOR CountTextColor = 0xFF000000;
    enum
    {
        IdTitle = 0,
        IdFirstImage = 1,
        IdFirstCount = 7,
        IdGoldSum = 13,
        IdOK = 14,
        IdCancel = 15,
        BindingCount = 16,
        NotifyAccepted = 70,
        NotifyCancelled = 71,
    };

    CGuiPopTransMutation();
    ~CGuiPopTransMutation() override;

    void CreateInParent(CGuiWindow* parent) override;
    // False, and closed, while the recipe item or its recipe record is missing.
    bool OnOpen() override;
    void OnCommand(int id) override;
    // Closes the popup when the recipe item or its recipe record is gone.
    void Refresh() override;

    void SetRecipe(uint32_t recipeUid);
    uint32_t GetRecipeId() const { return m_recipeUid; }
    // The owner calls it every frame: OK and Cancel work unless a request is under way.
    void UpdateButtons();
    // The owner's gold check refused, or the answer came.
    void ClearBusy() { m_busy = false; }
    bool IsBusy() const { return m_busy; }
    bool HasMaterials() const { return m_materialsSufficient; }
    // Request 9150 {recipe uid}, not waited for.
    void SendRequest();

private:
    const ItemRecipeInfo* FindRecipe() const;

    KepGuiStatic* m_images[SlotCount];
    KepGuiStatic* m_counts[SlotCount];
    uint32_t m_recipeUid;
    bool m_materialsSufficient;
    bool m_busy;
};
