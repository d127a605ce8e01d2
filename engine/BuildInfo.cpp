/*
 * Reports the program's version, build type and compiler, and the libraries it uses. Libraries
 * gathers header versions and, where the library can be asked, the version running now; Describe
 * lays that list out as aligned text and points out differences.
 */
#include "engine/BuildInfo.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>
#include <spdlog/version.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/WebClient.h"

#if __has_include(<fmt/core.h>)
#include <fmt/core.h>
#endif

#ifndef JUNQI_VERSION
// These fallbacks apply when the build does not define the macros.
#define JUNQI_VERSION "unknown"
#endif
#ifndef JUNQI_APP_ID
#define JUNQI_APP_ID "junqi"
#endif
#ifndef JUNQI_BUILD_TYPE
#define JUNQI_BUILD_TYPE "unknown"
#endif

namespace engine {
namespace {
std::string Dotted(int major, int minor, int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
}  // namespace

std::string BuildInfo::Version() { return JUNQI_VERSION; }
std::string BuildInfo::AppId() { return JUNQI_APP_ID; }
std::string BuildInfo::BuildType() { return JUNQI_BUILD_TYPE; }

// Clang also defines __GNUC__, so it has to be tested first.
std::string BuildInfo::Compiler() {
#if defined(__clang__)
    return "Clang " + Dotted(__clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
    return "GCC " + Dotted(__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
    return "unknown compiler";
#endif
}

std::vector<LibraryVersion> BuildInfo::Libraries() {
    std::vector<LibraryVersion> out;
    out.push_back({"libcurl", LIBCURL_VERSION, WebClient::LibraryVersion()});
    // Both values are bare version numbers. The longer OPENSSL_VERSION text would never equal the
    // built one, and Describe would report a difference every time.
    out.push_back(
        {"OpenSSL", OPENSSL_FULL_VERSION_STR, OpenSSL_version(OPENSSL_FULL_VERSION_STRING)});
    out.push_back({"SQLite", SQLITE_VERSION, sqlite3_libversion()});
    out.push_back({"spdlog", Dotted(SPDLOG_VER_MAJOR, SPDLOG_VER_MINOR, SPDLOG_VER_PATCH), ""});
#ifdef FMT_VERSION
    // FMT_VERSION packs three numbers into one: 90100 becomes 9, 1 and 0.
    out.push_back(
        {"fmt", Dotted(FMT_VERSION / 10000, FMT_VERSION / 100 % 100, FMT_VERSION % 100), ""});
#endif
    out.push_back({"nlohmann-json",
                   Dotted(NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                          NLOHMANN_JSON_VERSION_PATCH),
                   ""});
    return out;
}

std::string BuildInfo::Describe(const std::vector<LibraryVersion>& libraries) {
    size_t width = 0;
    // The longest name sets the column: next to "nlohmann-json" (13), "fmt" gets 13 - 3 + 2 = 12
    // spaces.
    for (const auto& l : libraries) width = std::max(width, l.name.size());
    std::string out;
    for (const auto& l : libraries) {
        out += "  " + l.name + std::string(width - l.name.size() + 2, ' ') + l.built;
        // An empty loaded version means unknown, not different.
        if (!l.loaded.empty() && l.loaded != l.built) out += " (loaded " + l.loaded + ")";
        out += "\n";
    }
    return out;
}

}  // namespace engine
