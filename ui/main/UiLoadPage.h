#pragma once
// The loading page: the picture, the title and the progress bar of the
// loading scene. It only carries the back reference to its controller.
#include <string>

#include "engine/GameObject.h"

namespace Ui {
class LoadCanvas;
}

class UiLoadPage : public engine::Component {
public:
    // Set by the LoadCanvas when it is created.
    engine::Ref<Ui::LoadCanvas> _mainCanvas;
    std::string TypeName() const override { return "UiLoadPage"; }
};
