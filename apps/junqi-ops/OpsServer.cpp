#include "apps/junqi-ops/OpsServer.h"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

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

void BadRequest(httplib::Response& res, const std::string& why) {
    res.status = 400;
    res.set_content(why + "\n", "text/plain; charset=utf-8");
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c == 'x') c = 'X';
    return s;
}

}  // namespace

Server::Server(Config config, const std::string& certFile, const std::string& keyFile)
    : config_(std::move(config)) {
    if (!certFile.empty() || !keyFile.empty()) {
        http_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
        tls_ = true;
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    Routes();
}

Server::~Server() { Stop(); }

bool Server::Bind(const std::string& host, int port, std::string& error) {
    if (!http_->is_valid()) {
        error = "the certificate or the key cannot be used";
        return false;
    }
    port_ =
        port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void Server::Run() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        running_ = true;
    }
    http_->listen_after_bind();
    std::lock_guard lock(mutex_);
    running_ = false;
}

void Server::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    if (!http_) return;
    // The library ignores a stop until its listener has begun, so a stop
    // that arrives while Run() is still getting there (a SIGTERM right after
    // the start) would be lost and Run() would serve forever.
    for (;;) {
        http_->stop();
        std::lock_guard lock(mutex_);
        if (!running_ || http_->is_running()) break;
        std::this_thread::yield();
    }
    http_->stop();
}

bool Server::WaitFor(int ms) {
    std::unique_lock lock(mutex_);
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void Server::Routes() {
    httplib::Server& s = *http_;
    // The forms are small; anything bigger is not one of ours.
    s.set_payload_max_length(64 * 1024);
    // One request per connection, so a stop never waits out idle keep-alives.
    s.set_keep_alive_max_count(1);
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        LogLine(req.method + " " + req.path + " from " + req.remote_addr + ": " +
                std::to_string(res.status));
    });

    // Returns true when the fault wrote the answer (or none is to be written).
    auto misbehave = [this](const Fault& f, httplib::Response& res) {
        if (f.stall) {
            // Held well past any client's time-out (the game gives up after
            // about 10 s), then released so stalls cannot use up the workers.
            WaitFor(120 * 1000);
            res.status = 503;
            return true;
        }
        if (f.delayMs > 0 && !WaitFor(f.delayMs)) {
            res.status = 503;
            return true;
        }
        if (f.status) {
            res.status = f.status;
            res.set_content(f.body.value_or("fault: status " + std::to_string(f.status) + "\n"),
                            "text/plain; charset=utf-8");
            return true;
        }
        if (f.notBase64) {
            res.set_content("this is not Base64 %%%", "text/plain; charset=utf-8");
            return true;
        }
        if (f.body) {
            res.set_content(*f.body, "text/plain; charset=utf-8");
            return true;
        }
        return false;
    };

    s.Get("/game/tallowmere/douyin/brvt1.0.txt",
          [this, misbehave](const httplib::Request&, httplib::Response& res) {
              if (misbehave(config_.switchesFault, res)) return;
              res.set_content(config_.switchesJson, "text/plain; charset=utf-8");
          });

    s.Get("/holiday.json", [this, misbehave](const httplib::Request&, httplib::Response& res) {
        if (!config_.holidays) {
            res.status = 404;
            res.set_content("no holiday list is configured\n", "text/plain; charset=utf-8");
            return;
        }
        if (misbehave(config_.holidayFault, res)) return;
        res.set_content(nlohmann::json(*config_.holidays).dump(),
                        "application/json; charset=utf-8");
    });

    s.Get("/cityjson", [this, misbehave](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("ie") != "utf-8") return BadRequest(res, "expected ?ie=utf-8");
        if (misbehave(config_.cityFault, res)) return;
        auto it = config_.cityByAddress.find(req.remote_addr);
        const City& c = it != config_.cityByAddress.end() ? it->second : config_.defaultCity;
        nlohmann::ordered_json j;
        j["cip"] = c.cip.empty() ? req.remote_addr : c.cip;
        j["cid"] = c.cid;
        j["cname"] = c.cname;
        res.set_content("var returnCitySN = " +
                            j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ";",
                        "application/javascript; charset=utf-8");
    });

    s.Post("/gss", [this, misbehave](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
            return BadRequest(res, "expected a form (application/x-www-form-urlencoded)");
        if (req.get_param_value("m") != "rna" || !req.has_param("json_data"))
            return BadRequest(res, "expected the fields m=rna and json_data");
        auto plain = AESEncrypt::TryDecrypt(req.get_param_value("json_data"), config_.payloadKey);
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
            bool pass = listed ? listed->pass : valid;
            // A listed number need not be valid; its age is then unknown.
            bool minor = valid && !RealNameAuthUtils::CheckAdult(birth, now);
            if (pass) {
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
        res.set_content(AESEncrypt::Encrypt(result.ToJsonLine(), config_.payloadKey),
                        "text/plain; charset=utf-8");
    });
}

}  // namespace ops
