#pragma once

#include "client/gui/widgets/controls/KepGuiButton.h"

#include <vector>

// A button that toggles; its bound groups of controls are active only while it is checked.
class KepGuiCheckBox : public KepGuiButton
{
public:
    explicit KepGuiCheckBox(KepGuiDialog* dialog);

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool ContainsPoint(int x, int y) override;
    KepGuiCheckBox* AsCheckBox() override { return this; }
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave() override;
    void OnHotkey() override;

    virtual void SetChecked(bool checked, bool byUser);

    void AddBoundGroup(int groupId) { m_boundGroups.push_back(groupId); }
    void ClearBoundGroups() { m_boundGroups.clear(); }
    void ApplyBoundGroups(bool active);
    bool GetChecked() const { return m_checked; }
    const RECT& GetBoxRect() const { return m_boxRect; }
    const RECT& GetTextRect() const { return m_textRect; }

protected:
    // Space up or a left release: what the box does when the user toggles it.
    virtual void OnUserToggle() { SetChecked(!m_checked, true); }

    bool m_boxImagesGiven;
    bool m_checked;
    RECT m_boxRect;
    RECT m_textRect;
    std::vector<int> m_boundGroups;
};
