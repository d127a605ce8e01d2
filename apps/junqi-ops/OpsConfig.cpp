/*
 * Turns one JSON file into the Config the server runs on and refuses the file at the first fault
 * it meets. Load parses the text, then checks the top-level keys, ids, switches, city, identities,
 * holidays and faults in that order, copying values into the caller's Config as it goes. The
 * Reader helpers share one error string: whichever finds a fault writes the message and returns
 * false, and the callers pass that false up. After a failure the Config may be partly filled and
 * must be thrown away.
 */
#include "apps/junqi-ops/OpsConfig.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "compliance/RealNameAuthUtils.h"
#include "engine/Clock.h"

namespace ops {
namespace {

using nlohmann::json;

struct Reader {
    const std::string& path;
    std::string& error;

    // Returns false so that a check can report and leave in one statement. A missing city name
    // reads: FILE: "city.default.cname" is missing.
    bool Fail(const std::string& key, const std::string& what) {
        error = path + ": \"" + key + "\" " + what;
        return false;
    }
    // An absent optional key leaves dst as it was, so the caller's initial value is the default;
    // the verdict in Load relies on this. A key holding null counts as present and is refused,
    // since null is not a text.
    bool Text(const json& j, const std::string& where, const char* key, std::string& dst,
              bool required) {
        if (!j.contains(key)) return required ? Fail(where + key, "is missing") : true;
        if (!j[key].is_string()) return Fail(where + key, "must be a text");
        dst = j[key].get<std::string>();
        return true;
    }
    bool ReadCity(const json& j, const std::string& where, City& c) {
        if (!j.is_object()) return Fail(where, "must be an object");
        if (!Text(j, where + ".", "cname", c.cname, true) ||
            !Text(j, where + ".", "cip", c.cip, false))
            return false;
        // The id may be written as a text or a bare integer and ends up as text either way: 110000
        // becomes "110000".
        if (j.contains("cid")) {
            if (j["cid"].is_string())
                c.cid = j["cid"].get<std::string>();
            else if (j["cid"].is_number_integer())
                c.cid = j["cid"].dump();
            else
                return Fail(where + ".cid", "must be a text or an integer");
        }
        return true;
    }
    // An endpoint without an entry keeps its default Fault, which changes nothing. The loop walks
    // the keys that are there instead of looking up known ones, so a misspelt key is refused
    // rather than ignored.
    bool ReadFault(const json& faults, const char* key, Fault& f) {
        if (!faults.contains(key)) return true;
        const json& j = faults[key];
        std::string where = std::string("faults.") + key;
        if (!j.is_object()) return Fail(where, "must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            if (k == "status") {
                // The type test must come first, because get throws on a text. The range is tested
                // as long long, before the value is narrowed to int, so a huge number cannot wrap
                // into the range.
                if (!v.is_number_integer() || v.get<long long>() < 100 || v.get<long long>() > 599)
                    return Fail(where + ".status", "must be an HTTP status 100-599");
                f.status = v.get<int>();
            } else if (k == "delayMs") {
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 600000)
                    return Fail(where + ".delayMs", "must be 0-600000");
                f.delayMs = v.get<int>();
            } else if (k == "stall" || k == "notBase64") {
                if (!v.is_boolean()) return Fail(where + "." + k, "must be true or false");
                (k == "stall" ? f.stall : f.notBase64) = v.get<bool>();
            } else if (k == "body") {
                if (!v.is_string()) return Fail(where + ".body", "must be a text");
                f.body = v.get<std::string>();
            } else {
                return Fail(where + "." + k,
                            "is not a fault (status, delayMs, stall, notBase64, body)");
            }
        }
        return true;
    }
};

// "yyyy/MM/dd" naming a real calendar day, as the game compares it.
bool IsYmdDate(const std::string& text) {
    // Length and slashes come first, so the fixed positions below exist: "2024/1/5" has 8
    // characters and stops here.
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    engine::DateTime date;
    date.year = std::stoi(text.substr(0, 4));
    date.month = std::stoi(text.substr(5, 2));
    date.day = std::stoi(text.substr(8, 2));
    return date.IsValid();
}

// Capital A-F is refused: the server compares the app id byte for byte, so one spelling has to
// hold.
bool IsHex24(const std::string& v) {
    if (v.size() != 24) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

// Expects a fresh Config: identities are appended and addresses merged, so a second load into the
// same object would keep entries of the first.
bool Config::Load(const std::string& path, Config& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // The text is kept because it is parsed twice: json sorts object keys by name, and the later
    // ordered_json pass restores the written order for the switches.
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    Reader r{path, error};
    static const char* known[] = {"appId",      "payloadKey", "switches", "city",
                                  "identities", "holidays",   "faults",   "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
            return r.Fail(it.key(), "is not a known key");

    if (!r.Text(j, "", "appId", out.appId, true) ||
        !r.Text(j, "", "payloadKey", out.payloadKey, true))
        return false;
    if (!IsHex24(out.appId)) return r.Fail("appId", "must be 24 lower-case hexadecimal characters");
    // The size counts bytes, and the character list runs from space to tilde, so a multi-byte
    // character or a control byte fails even when the length is 16.
    if (out.payloadKey.size() != 16 ||
        out.payloadKey.find_first_not_of(
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
            "abcdefghijklmnopqrstuvwxyz{|}~") != std::string::npos)
        return r.Fail("payloadKey", "must be 16 ASCII characters");

    if (!j.contains("switches")) return r.Fail("switches", "is missing");
    if (!RealNameAuthUtils::ReadNetConfig(j["switches"].dump()) || !j["switches"].is_object())
        return r.Fail("switches",
                      "must be an object with integer realName, privacy, blockState and a list "
                      "of texts blockArea");
    // As the operator wrote it, key order included.
    out.switchesJson = nlohmann::ordered_json::parse(ss.str())["switches"].dump(
        -1, ' ', false, json::error_handler_t::replace);

    if (!j.contains("city") || !j["city"].is_object())
        return r.Fail("city", "must be an object with \"default\"");
    const json& city = j["city"];
    if (!city.contains("default")) return r.Fail("city.default", "is missing");
    if (!r.ReadCity(city["default"], "city.default", out.defaultCity)) return false;
    if (city.contains("byAddress")) {
        if (!city["byAddress"].is_object())
            return r.Fail("city.byAddress", "must be an object of address: city");
        for (auto it = city["byAddress"].begin(); it != city["byAddress"].end(); ++it) {
            City c;
            if (!r.ReadCity(it.value(), "city.byAddress." + it.key(), c)) return false;
            out.cityByAddress[it.key()] = c;
        }
    }

    if (j.contains("identities")) {
        if (!j["identities"].is_array()) return r.Fail("identities", "must be a list");
        int n = 0;
        for (const json& e : j["identities"]) {
            std::string where = "identities[" + std::to_string(n++) + "]";
            if (!e.is_object()) return r.Fail(where, "must be an object");
            Identity id;
            if (!r.Text(e, where + ".", "number", id.number, true)) return false;
            if (e.contains("name")) {
                // Read through a plain string because id.name is an optional: without the key it
                // stays unset and the number alone decides the match.
                std::string name;
                if (!r.Text(e, where + ".", "name", name, false)) return false;
                id.name = name;
            }
            std::string verdict = "pass";
            if (!r.Text(e, where + ".", "verdict", verdict, false)) return false;
            if (verdict != "pass" && verdict != "reject")
                return r.Fail(where + ".verdict", "must be \"pass\" or \"reject\"");
            id.pass = verdict == "pass";
            // File order matters: the server takes the first entry that matches, so an entry with
            // a name must stand before a nameless one for the same number to have effect.
            out.identities.push_back(std::move(id));
        }
    }

    if (j.contains("holidays")) {
        if (!j["holidays"].is_array())
            return r.Fail("holidays", "must be a list of \"yyyy/MM/dd\" dates");
        std::vector<std::string> days;
        for (size_t i = 0; i < j["holidays"].size(); ++i) {
            const json& v = j["holidays"][i];
            if (!v.is_string() || !IsYmdDate(v.get<std::string>()))
                return r.Fail("holidays[" + std::to_string(i) + "]",
                              "must be a \"yyyy/MM/dd\" date");
            days.push_back(v.get<std::string>());
        }
        // An empty list still sets holidays and is served as []; a missing key leaves it unset,
        // which makes the endpoint answer 404.
        out.holidays = std::move(days);
    }

    if (j.contains("faults")) {
        const json& f = j["faults"];
        if (!f.is_object()) return r.Fail("faults", "must be an object");
        // The names are those of the endpoints, not of the sections: "holiday" is right here,
        // while "holidays" is refused.
        for (auto it = f.begin(); it != f.end(); ++it)
            if (it.key() != "switches" && it.key() != "city" && it.key() != "identity" &&
                it.key() != "holiday")
                return r.Fail("faults." + it.key(),
                              "is not an endpoint (switches, city, identity, holiday)");
        if (!r.ReadFault(f, "switches", out.switchesFault) ||
            !r.ReadFault(f, "city", out.cityFault) ||
            !r.ReadFault(f, "identity", out.identityFault) ||
            !r.ReadFault(f, "holiday", out.holidayFault))
            return false;
    }
    return true;
}

}  // namespace ops
