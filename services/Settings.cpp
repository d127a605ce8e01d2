#include "services/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace {

// Upper-case digits are refused too: the value has to match the form exactly, since nothing here
// converts it.
bool IsAppId(const std::string& v) {
    if (v.size() != 24) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Accepts the printable range from space to tilde. Bytes above 0x7F fail whether char is signed or
// not: as negative values they are below 0x20, as positive ones above 0x7E.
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
    // Read as unsigned so that a byte above 0x7F is not negative and taken for a control
    // character. Refusing ? and # keeps a query or fragment from swallowing the path that is
    // appended to the base later.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '@' || c == '?' || c == '#') return false;
    return !Settings::UrlHost(url).empty();
}

}  // namespace

Settings& Settings::Instance() {
    // Built on the first call; C++ guarantees that this happens once even when threads race for
    // it.
    static Settings s;
    return s;
}

std::string Settings::DefaultPath() { return engine::Paths::ConfigDir() + "/settings.json"; }

bool Settings::Load(const std::string& path, Settings& out, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        // A link to itself, a name longer than a file name may be, a directory
        // we may not enter: named, never taken for a missing file.
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string text;
    if (!ReadSettingsFile(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool Settings::ReadSettingsFile(const std::string& path, std::string& text, std::string& error) {
    // Not blocking on open: a FIFO would wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ok = false;
    } else if (ok && st.st_size > kMaxFileBytes) {
        error = path + ": " + std::to_string(st.st_size) +
                " bytes, more than a settings file may be (" + std::to_string(kMaxFileBytes) + ")";
        ok = false;
    }
    text.clear();
    char buffer[1 << 14];
    while (ok) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = path + ": cannot be read: " + std::strerror(errno);
            ok = false;
        } else if (text.size() + static_cast<size_t>(got) > kMaxFileBytes) {
            error = path + ": more than a settings file may be (" + std::to_string(kMaxFileBytes) +
                    " bytes)";
            ok = false;
        } else {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return ok;
}

bool Settings::Parse(const std::string& json, const std::string& path, Settings& out,
                     std::string& error) {
    // The reader stops at a NUL as if the text ended there, so whatever
    // follows it would pass unseen.
    if (auto nul = json.find('\0'); nul != std::string::npos) {
        error = path + ": a NUL byte at offset " + std::to_string(nul) + "; not a JSON object";
        return false;
    }
    // Keys of the top object as they come: the reader keeps the last of a
    // key given twice.
    std::vector<std::string> keys;
    nlohmann::json j = nlohmann::json::parse(
        json,
        [&keys](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (depth == 1 && event == nlohmann::json::parse_event_t::key)
                keys.push_back(parsed.get<std::string>());
            return true;
        },
        false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    // Every key this reading looks at; any other is unknown.
    std::set<std::string> consulted;
    auto has = [&](const char* key) {
        consulted.insert(key);
        return j.contains(key);
    };
    auto text = [&](const char* key, std::string& dst) {
        if (!has(key)) return true;
        if (!j[key].is_string()) {
            error = path + ": \"" + key + "\" must be a text";
            return false;
        }
        dst = j[key].get<std::string>();
        // Every text key is an address, a path or a short code; a longer
        // value is a mistake, and echoing it whole would flood the terminal.
        if (dst.size() > kMaxTextBytes) {
            error = path + ": \"" + key + "\" is " + std::to_string(dst.size()) +
                    " bytes long, more than " + std::to_string(kMaxTextBytes) + ": " +
                    ShortText(dst);
            return false;
        }
        return true;
    };
    auto integer = [&](const char* key, int& dst) {
        if (!has(key)) return true;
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
        // Checked at the start, not at the first request: a directory or a
        // file of other things would fail every request later, unexplained.
        std::string pem, fault;
        if (!ReadCaFile(out.caFile, pem, fault)) {
            error = path + ": \"caFile\" " + fault;
            return false;
        }
    }
    if (has("seed")) {
        if (!j["seed"].is_number_unsigned()) {
            error = path + ": \"seed\" must be a non-negative integer";
            return false;
        }
        out.seed = j["seed"].get<unsigned long long>();
    }
    for (auto [key, flag] :
         {std::pair{"videoAdOverlay", &out.videoAdOverlay}, std::pair{"showFps", &out.showFps}}) {
        if (!has(key)) continue;
        if (!j[key].is_boolean()) {
            error = path + ": \"" + key + "\" must be true or false";
            return false;
        }
        *flag = j[key].get<bool>();
    }
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        // A typo runs with the default; a key twice runs with one of them.
        if (!consulted.count(key))
            out.warnings.push_back(path + ": unknown key " + ShortText(key) + " is ignored");
        else if (!seen.insert(key).second)
            out.warnings.push_back(path + ": key " + ShortText(key) +
                                   " is given more than once; the last one counts");
    }
    return true;
}

std::string Settings::ShortText(const std::string& text) {
    if (text.size() <= 80) return "\"" + text + "\"";
    // Cut at a character boundary of UTF-8.
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + text.substr(0, cut) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

bool Settings::ReadCaFile(const std::string& file, std::string& pem, std::string& fault) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        fault = "cannot be read: " + file + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        fault = "is not a regular file: " + file;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fault = "cannot be read: " + file;
        return false;
    }
    pem.assign(std::istreambuf_iterator<char>(in), {});
    if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        fault = "holds no PEM certificate: " + file;
        return false;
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
    // The 3 is the length of "://". Without a slash after the host, find gives npos and the next
    // line keeps the whole rest.
    std::string rest = url.substr(scheme.size() + 3);
    rest = rest.substr(0, rest.find('/'));
    // Brackets are handled before the port is cut, because an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]", where a cut at the first colon would leave "[". An unclosed
    // bracket gives no host.
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        return close == std::string::npos ? std::string() : rest.substr(0, close + 1);
    }
    // "localhost:8080" gives "localhost"; ":8080" gives an empty host, which IsBaseUrl refuses.
    return rest.substr(0, rest.find(':'));
}

bool Settings::IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    // Digits and dots alone may follow, so a host name that merely begins with "127." is not taken
    // for loopback.
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

// Stricter than Parse, which lets empty values through: an empty string fails the length tests of
// both helpers.
bool Settings::HasIdentityCheckKeys() const { return IsAppId(appId) && IsPayloadKey(payloadKey); }

void Settings::LogWarnings() const {
    for (const std::string& warning : warnings) engine::Log::Warn(warning);
}
