/*
 * Compares a control's normal-state look with a named image by dialog, texture slot and source
 * rectangle, and returns a gtest result whose failure text tells which slot and corner were shown
 * instead.
 */
#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiImage.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

#include <gtest/gtest.h>

// Whether the control's current element set draws the named image of the shared dialog.
inline testing::AssertionResult ShowsIcon(KepGuiControl* control, const char* icon)
{
    const KepGuiImage* image = KepGuiDialog::GetSharedDialog()->FindImage(icon);
    if (control == nullptr || image == nullptr)
        return testing::AssertionFailure() << "no control or no image " << icon;
    const KepGuiElementState& look = control->GetElement(0)->State(KEPGUI_STATE_NORMAL);
    // A slot number counts within its own dialog, so the dialogs are compared too; the source
    // rectangle tells apart icons cut from one sheet.
    if (look.m_dialog != image->m_dialog || look.m_textureSlot != image->m_textureSlot ||
        !EqualRect(&look.m_source, &image->m_source))
        return testing::AssertionFailure() << "shows slot " << look.m_textureSlot << " (" << look.m_source.left << ", "
                                           << look.m_source.top << "), not " << icon;
    return testing::AssertionSuccess();
}
