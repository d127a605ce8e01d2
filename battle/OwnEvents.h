#pragma once
// Events a component raises for others while it also listens to the same
// names (for other components' use): while it raises one, it does not hear it.
#include "services/EventManager.h"

class OwnEvents {
public:
    // True while name is being raised through this object.
    bool IsRaising(const char* name) const { return raising_ == name; }

    template <class T>
    void Raise(const char* name, const T& value) {
        const char* outer = raising_;
        raising_ = name;
        EventManager::Broadcast(name, value);
        raising_ = outer;
    }

private:
    const char* raising_ = nullptr;
};
