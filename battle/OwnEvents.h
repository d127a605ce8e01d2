#pragma once
// Events a component raises for others while it also listens to the same
// names (for other components' use): while it raises one, it does not hear it.
#include <string_view>

#include "services/EventManager.h"

class OwnEvents {
public:
    // True while name is being raised through this object. By the text: the
    // same name spelt in two units need not be one pointer.
    bool IsRaising(std::string_view name) const { return !raising_.empty() && raising_ == name; }

    template <class T>
    void Raise(const char* name, const T& value) {
        const std::string_view outer = raising_;
        raising_ = name;
        EventManager::Broadcast(name, value);
        raising_ = outer;
    }

private:
    std::string_view raising_;
};
