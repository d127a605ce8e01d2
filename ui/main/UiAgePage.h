#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class MainCanvas;

namespace Ui {

// The age-rating notice: passive, closed by its button.
class UiAgePage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    std::string TypeName() const override { return "UiAgePage"; }
};

}  // namespace Ui
