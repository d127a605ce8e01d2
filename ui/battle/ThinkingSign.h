#pragma once
// Shows its child "Thinking" (the "对手思考中" sign) while the computer
// thinks out its move, and hides it otherwise.
#include <string>

#include "engine/GameObject.h"

class ThinkingSign : public engine::Component {
public:
    void Update(float dt) override;
    std::string TypeName() const override { return "ThinkingSign"; }

private:
    // The child found last, while it is still this object's child of that name.
    engine::Ref<engine::GameObject> sign_;
};
