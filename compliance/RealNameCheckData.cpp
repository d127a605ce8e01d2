/*
 * Turns the request and the verdict into one-line JSON and back. Both writers go through Dump.
 * Both readers parse without exceptions, return nothing when a required text is absent, and use a
 * default for the other members they read when the type is wrong.
 */
#include "compliance/RealNameCheckData.h"

#include <nlohmann/json.hpp>

namespace {

// The library's default handler throws on text that is not UTF-8; with replace, a bad byte in a
// name cannot make writing fail.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The contains test comes first because operator[] on a const object needs the key to exist. A
// float such as 1.0 is not an integer here and 3000000000 is above INT32_MAX, so both give the
// fallback.
int IntOr(const nlohmann::json& j, const char* key, int fallback) {
    if (!j.contains(key) || !j[key].is_number_integer()) return fallback;
    long long v = j[key].get<long long>();
    return v < INT32_MIN || v > INT32_MAX ? fallback : static_cast<int>(v);
}

}  // namespace

std::string RealNameCheckData::ToJsonLine() const {
    nlohmann::ordered_json j;
    j["uid"] = uid;
    j["app_id"] = app_id;
    j["channel"] = channel;
    j["real_name"] = real_name;
    j["id_card"] = id_card;
    j["game_type"] = game_type;
    j["game_version"] = game_version;
    j["device_data"] = nlohmann::ordered_json::object();
    return Dump(j);
}

std::optional<RealNameCheckData> RealNameCheckData::Read(std::string_view line) {
    // The false argument makes a syntax error give a discarded value instead of an exception.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    for (const char* key : {"app_id", "real_name", "id_card"})
        if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
    RealNameCheckData d;
    d.app_id = j["app_id"].get<std::string>();
    d.real_name = j["real_name"].get<std::string>();
    d.id_card = j["id_card"].get<std::string>();
    // The record's own defaults are the fallbacks: a line without uid reads as 5000.
    d.uid = IntOr(j, "uid", d.uid);
    d.game_type = IntOr(j, "game_type", d.game_type);
    if (j.contains("channel") && j["channel"].is_string())
        d.channel = j["channel"].get<std::string>();
    if (j.contains("game_version") && j["game_version"].is_string())
        d.game_version = j["game_version"].get<std::string>();
    return d;
}

std::string CheckRealNameResult::ToJsonLine() const {
    nlohmann::ordered_json j;
    j["code"] = code;
    j["msg"] = msg;
    j["nonage"] = nonage;
    return Dump(j);
}

std::optional<CheckRealNameResult> CheckRealNameResult::Read(std::string_view line) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    if (!j.contains("msg") || !j["msg"].is_string()) return std::nullopt;
    CheckRealNameResult r;
    r.msg = j["msg"].get<std::string>();
    // A missing code reads as 0, just like a written 0.
    r.code = IntOr(j, "code", 0);
    r.nonage = IntOr(j, "nonage", 0);
    return r;
}
