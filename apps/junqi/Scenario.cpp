#include <iostream>

#include "apps/junqi/Game.h"

int RunScenario(const Options&, const Settings&) {
    std::cerr << "junqi: scenarios are not available yet\n";
    return 2;
}
