#pragma once

#include "client/gui/windows/CGuiWindow.h"

// A custom control built from its own layout outside any owning layout, as the loader would
// build it, telling owner (when given) what it notifies.
template <class Control>
class LoadedControl : public Control
{
public:
    template <class... Args>
    explicit LoadedControl(Args... args) : Control(nullptr, args...)
    {
    }
    bool Load(CGuiWindow* owner)
    {
        this->SetOwnerWindow(owner);
        return this->LoadLayout(this->m_layoutName, this->m_bindings, this->m_bindingCount, nullptr) &&
               this->CacheChildren() && this->OnInit();
    }
};
