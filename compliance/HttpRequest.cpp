/*
 * Runs one web request as a coroutine on a component and keeps a shared count of the open ones.
 * Send fills in the fields after the component exists, which works because Start runs later; Start
 * launches Run, which picks the transfer, waits for it and hands over the result. The count drops
 * at the end of Run or in the destructor, whichever comes first.
 */
#include "compliance/HttpRequest.h"

#include <utility>

#include "engine/Scene.h"

void HttpRequest::Send(std::string url, HttpFormData formData, std::string method,
                       HttpCallback success, HttpCallback fail) {
    auto* r =
        engine::SceneManager::Active().CreateObject("HttpRequest").AddComponent<HttpRequest>();
    // Marks this instance as part of the total; a component added without Send stays out of it.
    r->counted_ = true;
    ++inFlight_;
    r->url = std::move(url);
    r->formData = std::move(formData);
    r->method = std::move(method);
    r->success = std::move(success);
    r->fail = std::move(fail);
}

int HttpRequest::inFlight_ = 0;

int HttpRequest::InFlight() { return inFlight_; }

HttpRequest::~HttpRequest() { Settle(); }

void HttpRequest::Settle() {
    // The flag lets the destructor come here after Run did without lowering the count twice.
    if (counted_) --inFlight_;
    counted_ = false;
}

void HttpRequest::Start() { StartCoroutine(Run()); }

void HttpRequest::OnDestroy() { request_.Cancel(); }

engine::Routine HttpRequest::Run() {
    // The callbacks are moved out before they run: a callback may destroy
    // this object, and none may be called a second time.
    if (method == "GET") {
        request_ = engine::WebClient::Get(url);
    } else if (method == "POST") {
        request_ = engine::WebClient::PostForm(url, engine::FormEncode(formData));
    } else {
        HttpCallback f = std::exchange(fail, nullptr);
        success = nullptr;
        Settle();
        if (f) f("unsupported method \"" + method + "\" (GET or POST)");
        co_return;
    }
    co_await engine::WaitUntil([this] { return request_.done(); });

    HttpCallback s = std::exchange(success, nullptr);
    HttpCallback f = std::exchange(fail, nullptr);
    // Settled before the callback, which may send the next request.
    Settle();
    if (request_.failed()) {
        if (f) f(request_.error());
    } else {
        if (s) s(request_.body());
    }
}
