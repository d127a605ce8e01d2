#pragma once
// The configuration of junqi-ops, read from one JSON file. Every fault in it
// is reported with the file and the key, so a typo never starts a service
// that answers something else than the operator wrote.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ops {

// How an endpoint misbehaves on purpose, to show the game's failure paths.
struct Fault {
    int status = 0;          // answer with this status (and a short body) instead
    int delayMs = 0;         // wait this long before answering
    bool stall = false;      // never answer; the connection is held until the client gives up
    bool notBase64 = false;  // answer a body that is not Base64
    std::optional<std::string> body;  // answer this text instead of the real one
    bool any() const { return status || delayMs || stall || notBase64 || body; }
};

struct City {
    std::string cip;
    std::string cid;
    std::string cname;
};

struct Identity {
    std::string number;
    std::optional<std::string> name;  // when set, the name must match too
    bool pass = true;
};

struct Config {
    std::string appId;
    std::string payloadKey;
    std::string switchesJson;  // the switches record, served as written
    City defaultCity;
    std::map<std::string, City> cityByAddress;
    std::vector<Identity> identities;
    // "yyyy/MM/dd" days served as the holiday list; none: that endpoint is absent.
    std::optional<std::vector<std::string>> holidays;
    Fault switchesFault, cityFault, identityFault, holidayFault;

    // Reads and checks the file; false with "FILE: reason" in error.
    static bool Load(const std::string& path, Config& out, std::string& error);
};

}  // namespace ops
