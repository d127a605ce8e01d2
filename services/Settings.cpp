#include "services/Settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace {

bool IsAppId(const std::string& v) {
    if (v.size() != 24) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsPayloadKey(const std::string& v) {
    if (v.size() != 16) return false;
    for (char c : v)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// An http(s) URL with a host, no credentials and nothing a request line
// could be bent with.
bool IsBaseUrl(const std::string& url) {
    std::string scheme = Settings::UrlScheme(url);
    if (scheme.empty()) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '@' || c == '?' || c == '#') return false;
    return !Settings::UrlHost(url).empty();
}

}  // namespace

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
    return Parse(ss.str(), path, out, error);
}

bool Settings::Parse(const std::string& json, const std::string& path, Settings& out,
                     std::string& error) {
    // The reader stops at a NUL as if the text ended there, so whatever
    // follows it would pass unseen.
    if (auto nul = json.find('\0'); nul != std::string::npos) {
        error = path + ": a NUL byte at offset " + std::to_string(nul) + "; not a JSON object";
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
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
        !text("identityCheckBaseUrl", out.identityCheckBaseUrl) ||
        !text("holidayBaseUrl", out.holidayBaseUrl) || !text("appId", out.appId) ||
        !text("payloadKey", out.payloadKey) || !text("dataDir", out.dataDir) ||
        !text("profileFile", out.profileFile) || !text("fontFile", out.fontFile) ||
        !integer("windowWidth", out.windowWidth) || !integer("windowHeight", out.windowHeight))
        return false;
    if (!text("caFile", out.caFile) || !integer("webTimeoutSeconds", out.webTimeoutSeconds))
        return false;
    if (out.webTimeoutSeconds > 600) {
        error = path + ": \"webTimeoutSeconds\" must be at most 600";
        return false;
    }
    if (!integer("videoAdSeconds", out.videoAdSeconds)) return false;
    if (out.videoAdSeconds > 60) {
        error = path + ": \"videoAdSeconds\" must be at most 60";
        return false;
    }
    const std::pair<const char*, std::string*> urls[] = {
        {"remoteSwitchBaseUrl", &out.remoteSwitchBaseUrl},
        {"ipLookupBaseUrl", &out.ipLookupBaseUrl},
        {"identityCheckBaseUrl", &out.identityCheckBaseUrl},
        {"holidayBaseUrl", &out.holidayBaseUrl}};
    for (auto [key, url] : urls) {
        while (!url->empty() && url->back() == '/') url->pop_back();
        if (url->empty()) continue;
        if (!IsBaseUrl(*url)) {
            error = path + ": \"" + key + "\" must be an http:// or https:// address with a host";
            return false;
        }
        // HTTPS, so nobody on the way can switch the checks off, nor read or
        // answer an identity check (its payload cipher ties no answer to its
        // request: only the channel can).
        if (UrlScheme(*url) == "http" && !IsLoopbackHost(UrlHost(*url))) {
            error = path + ": \"" + key + "\" must use https:// for a host that is not loopback";
            return false;
        }
    }
    if (!out.appId.empty() && !IsAppId(out.appId)) {
        error = path + ": \"appId\" must be 24 lower-case hexadecimal characters";
        return false;
    }
    if (!out.payloadKey.empty() && !IsPayloadKey(out.payloadKey)) {
        error = path + ": \"payloadKey\" must be 16 ASCII characters";
        return false;
    }
    if (!out.caFile.empty()) {
        std::ifstream ca(out.caFile);
        if (!ca) {
            error = path + ": \"caFile\" cannot be read: " + out.caFile;
            return false;
        }
    }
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

std::string Settings::UrlScheme(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return "https";
    if (url.rfind("http://", 0) == 0) return "http";
    return {};
}

std::string Settings::UrlHost(const std::string& url) {
    std::string scheme = UrlScheme(url);
    if (scheme.empty()) return {};
    std::string rest = url.substr(scheme.size() + 3);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        return close == std::string::npos ? std::string() : rest.substr(0, close + 1);
    }
    return rest.substr(0, rest.find(':'));
}

bool Settings::IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

bool Settings::HasIdentityCheckKeys() const { return IsAppId(appId) && IsPayloadKey(payloadKey); }
