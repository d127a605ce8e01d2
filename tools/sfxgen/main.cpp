// sfxgen <outdir>: writes every game sound clip as <outdir>/<clip>.wav.
#include <iostream>
#include <string>

#include "Sfx.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sfxgen <output directory>\n";
        return 2;
    }
    const std::string error = sfx::GenerateAll(argv[1]);
    if (!error.empty()) {
        std::cerr << error << '\n';
        return 1;
    }
    return 0;
}
