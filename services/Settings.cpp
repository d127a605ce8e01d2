#include "services/Settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/Paths.h"

Settings& Settings::Instance() {
    static Settings s;
    return s;
}

std::string Settings::DefaultPath() { return engine::Paths::ConfigDir() + "/settings.json"; }

bool Settings::Load(const std::string& path, Settings& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    auto text = [&](const char* key, std::string& dst) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) {
            error = path + ": \"" + key + "\" must be a text";
            return false;
        }
        dst = j[key].get<std::string>();
        return true;
    };
    auto integer = [&](const char* key, int& dst) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number_integer() || j[key].get<long long>() <= 0 ||
            j[key].get<long long>() > 100000) {
            error = path + ": \"" + key + "\" must be a positive integer";
            return false;
        }
        dst = j[key].get<int>();
        return true;
    };
    if (!text("remoteSwitchBaseUrl", out.remoteSwitchBaseUrl) ||
        !text("ipLookupBaseUrl", out.ipLookupBaseUrl) ||
        !text("identityCheckBaseUrl", out.identityCheckBaseUrl) || !text("appId", out.appId) ||
        !text("payloadKey", out.payloadKey) || !text("dataDir", out.dataDir) ||
        !text("profileFile", out.profileFile) || !text("fontFile", out.fontFile) ||
        !integer("windowWidth", out.windowWidth) || !integer("windowHeight", out.windowHeight))
        return false;
    if (j.contains("seed")) {
        if (!j["seed"].is_number_unsigned()) {
            error = path + ": \"seed\" must be a non-negative integer";
            return false;
        }
        out.seed = j["seed"].get<unsigned long long>();
    }
    for (auto [key, flag] :
         {std::pair{"videoAdOverlay", &out.videoAdOverlay}, std::pair{"showFps", &out.showFps}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_boolean()) {
            error = path + ": \"" + key + "\" must be true or false";
            return false;
        }
        *flag = j[key].get<bool>();
    }
    return true;
}
