#pragma once
// One web request in the background with its outcome handed to one of two
// callbacks. Send() puts an HttpRequest on a new object of the active scene;
// the request starts when that object first runs (the next frame) and exactly
// one callback is called, once, on the main thread: `success` with the whole
// body, or `fail` with the web client's error text (no answer, a status of 400
// or more, or a method other than "GET" or "POST"). Afterwards the object
// stays, idle, until its scene is torn down; a teardown before the answer
// cancels the transfer and calls neither callback.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/WebClient.h"

// Form fields in the order they are sent.
using HttpFormData = engine::FormFields;
using HttpCallback = std::function<void(const std::string&)>;

class HttpRequest : public engine::Component {
public:
    std::string url;
    std::string method;
    HttpFormData formData;  // body of a POST; a GET sends none
    HttpCallback success;   // may be empty
    HttpCallback fail;      // may be empty

    static void Send(std::string url, HttpFormData formData, std::string method,
                     HttpCallback success, HttpCallback fail);

    // Requests sent whose callback has not come yet (not yet started ones
    // included); a request discarded with its scene no longer counts.
    static int InFlight();

    HttpRequest() = default;
    ~HttpRequest() override;
    void Start() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "HttpRequest"; }

private:
    engine::Routine Run();
    void Settle();
    engine::WebRequest request_;
    bool counted_ = false;
    static int inFlight_;
};
