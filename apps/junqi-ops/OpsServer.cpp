/*
 * Answers four lookups from one Config: the switches record, the holiday list, the city of an
 * address and the identity check. The constructor moves the Config in and registers a handler per
 * path on the HttpFront; Bind then sets up TLS and the address, Run serves and Stop ends it. Where
 * a request has requirements, they are tested before the configured fault may take over; otherwise
 * the real answer follows. Handlers just read the Config, so the changing state they share here is
 * the log, which a mutex guards.
 */
#include "apps/junqi-ops/OpsServer.h"

#include <chrono>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "apps/junqi-ops/LogText.h"
#include "compliance/AESEncrypt.h"
#include "compliance/RealNameAuthUtils.h"
#include "compliance/RealNameCheckData.h"

namespace ops {
namespace {

std::mutex logMutex;

void LogLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cerr << "junqi-ops: " << line << std::endl;
}

void BadRequest(HttpResponse& res, const std::string& why) { res.Set(400, why + "\n"); }

// Only x is changed, the one letter an 18-character identity number can end in, so a number typed
// with x or X compares equal.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c == 'x') c = 'X';
    return s;
}

}  // namespace

Server::Server(Config config, const std::string& certFile, const std::string& keyFile,
               HttpLimits limits)
    : config_(std::move(config)),
      http_(limits),
      tls_(!certFile.empty() || !keyFile.empty()),
      certFile_(certFile),
      keyFile_(keyFile) {
    // The handlers capture this, so the object must stay where it was built. http_ is declared
    // after config_ and is therefore destroyed before it.
    Routes();
}

Server::~Server() = default;

bool Server::Bind(const std::string& host, int port, std::string& error) {
    if (tls_ && !http_.UseTls(certFile_, keyFile_, error)) return false;
    return http_.Bind(host, port, error);
}

void Server::Run() { http_.Run(); }

void Server::Stop() { http_.Stop(); }

void Server::Routes() {
    HttpFront& s = http_;
    s.SetLogger([](const HttpRequest& req, const HttpResponse& res) {
        LogLine((req.method.empty() ? "-" : LogText(req.method)) + " " +
                (req.path.empty() ? "-" : LogText(req.path)) + " from " + LogText(req.remoteAddr) +
                ": " + std::to_string(res.status));
    });

    // Returns true when the fault wrote the answer (or none is to be written).
    // A stall is held well past any client's time-out (the game gives up
    // after about 10 s) and a delay waits on the loop's timer, so neither
    // holds anything another client needs.
    auto misbehave = [](const Fault& f, HttpResponse& res) {
        // Set before the cases below, so a delay also applies to the real answer when no other
        // fault is configured.
        res.delayMs = f.delayMs;
        // The order ranks the faults: stall, status, notBase64, body. With status 503 and body "x"
        // the answer is 503 with "x"; with notBase64 and a body, the body is not used.
        if (f.stall) {
            res.stall = true;
            return true;
        }
        if (f.status) {
            res.Set(f.status, f.body.value_or("fault: status " + std::to_string(f.status) + "\n"));
            return true;
        }
        if (f.notBase64) {
            res.Set(200, "this is not Base64 %%%");
            return true;
        }
        if (f.body) {
            res.Set(200, *f.body);
            return true;
        }
        return false;
    };

    s.Handle("GET", "/game/tallowmere/douyin/brvt1.0.txt",
             [this, misbehave](const HttpRequest&, HttpResponse& res) {
                 if (misbehave(config_.switchesFault, res)) return;
                 res.Set(200, config_.switchesJson);
             });

    s.Handle("GET", "/holiday.json", [this, misbehave](const HttpRequest&, HttpResponse& res) {
        // Tested before the fault: without a list the endpoint counts as absent, and a holiday
        // fault has no effect.
        if (!config_.holidays) return res.Set(404, "no holiday list is configured\n");
        if (misbehave(config_.holidayFault, res)) return;
        res.Set(200, nlohmann::json(*config_.holidays).dump(), "application/json; charset=utf-8");
    });

    s.Handle("GET", "/cityjson", [this, misbehave](const HttpRequest& req, HttpResponse& res) {
        if (req.Param("ie") != "utf-8") return BadRequest(res, "expected ?ie=utf-8");
        if (misbehave(config_.cityFault, res)) return;
        auto it = config_.cityByAddress.find(req.remoteAddr);
        const City& c = it != config_.cityByAddress.end() ? it->second : config_.defaultCity;
        nlohmann::ordered_json j;
        j["cip"] = c.cip.empty() ? req.remoteAddr : c.cip;
        j["cid"] = c.cid;
        j["cname"] = c.cname;
        res.Set(200,
                "var returnCitySN = " +
                    j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ";",
                "application/javascript; charset=utf-8");
    });

    s.Handle("POST", "/gss", [this, misbehave](const HttpRequest& req, HttpResponse& res) {
        // A prefix test, so a header with "; charset=utf-8" after the type passes too.
        if (req.Header("content-type").rfind("application/x-www-form-urlencoded", 0) != 0)
            return BadRequest(res, "expected a form (application/x-www-form-urlencoded)");
        auto data = req.Param("json_data");
        if (req.Param("m") != "rna" || !data)
            return BadRequest(res, "expected the fields m=rna and json_data");
        // Decryption and parsing come before the fault, so a bad request gets its 400 even while a
        // fault is set.
        auto plain = AESEncrypt::TryDecrypt(*data, config_.payloadKey);
        if (!plain) return BadRequest(res, "json_data cannot be decrypted with the payload key");
        auto record = RealNameCheckData::Read(*plain);
        if (!record) return BadRequest(res, "json_data is not an identity record");
        if (misbehave(config_.identityFault, res)) return;

        CheckRealNameResult result;
        std::string verdict;
        if (record->app_id != config_.appId) {
            result = {1001, "应用标识不符", 0};
            verdict = "reject (unknown app_id)";
        } else {
            // CheckIDCard18 receives birth to fill in, and it is used below only when the number
            // is valid. The time is read once, so both checks use the same moment.
            engine::DateTime birth;
            engine::DateTime now = engine::Clock::Now();
            bool valid = RealNameAuthUtils::CheckIDCard18(record->id_card, birth, now);
            const Identity* listed = nullptr;
            for (const Identity& id : config_.identities)
                if (Upper(id.number) == Upper(record->id_card) &&
                    (!id.name || *id.name == record->real_name)) {
                    listed = &id;
                    break;
                }
            // A listed entry overrides the number check both ways: it can pass an invalid number
            // or reject a valid one. An unlisted number passes when it is valid.
            bool pass = listed ? listed->pass : valid;
            // A listed number need not be valid; its age is then unknown.
            bool minor = valid && !RealNameAuthUtils::CheckAdult(birth, now);
            if (pass) {
                // For an invalid number listed as pass, minor is false, the third field is 0 and
                // the log says "pass (age unknown, listed)".
                result = {0, CheckRealNameResult::kVerified, minor ? 1 : 0};
                verdict = std::string("pass (") +
                          (minor   ? "minor"
                           : valid ? "adult"
                                   : "age unknown") +
                          (listed ? ", listed)" : ")");
            } else {
                result = {1002, listed ? "认证失败" : "身份信息有误", 0};
                verdict = listed ? "reject (listed)" : "reject (number)";
            }
        }
        LogLine("identity check: " + verdict);
        // Rejections travel the same way as a pass: status 200 with the result encrypted under the
        // payload key.
        res.Set(200, AESEncrypt::Encrypt(result.ToJsonLine(), config_.payloadKey));
    });
}

}  // namespace ops
