#pragma once
// The bridge to the host application: named calls from the game to the host
// (advertisements, notices, analytics) and the host's answers, raised as the
// "JavaCallBack" event with the answer's first text. One object for the whole
// run; it survives scene changes. Which host answers is chosen when the bridge
// is created: the desktop host by default, any HostApp in tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/History.h"

namespace Game {

class JavaBridge;

// The host side of the bridge. It answers, now or later, through the function
// it was given when made (see JavaBridge::HostFactory).
class HostApp {
public:
    virtual ~HostApp() = default;
    virtual void Call(const std::string& function, const std::vector<std::string>& args) = 0;
};

// One call the game made to the host.
struct HostCall {
    std::string function;
    std::vector<std::string> args;
    // "FUNCTION ARG ARG..."
    std::string ToText() const;
    friend bool operator==(const HostCall&, const HostCall&) = default;
};

class JavaBridge : public engine::Component {
public:
    // Name of the host callback event; its argument is a std::string.
    static constexpr const char* JavaCallBack = "JavaCallBack";

    // The first bridge created; made (persistent) on first request when no
    // scene has made one yet, so callers never find it missing.
    static JavaBridge& Instance();
    static bool HasInstance();
    static JavaBridge& CreatePersistent();

    // Makes the host of a new bridge; `answer` delivers a host callback to
    // the bridge (OnCallBack), valid for as long as the bridge lives.
    using Answer = std::function<void(const std::vector<std::string>&)>;
    using HostFactory = std::function<std::unique_ptr<HostApp>(Answer answer)>;
    // Host for bridges created from now on; null: the desktop host, set up
    // from Settings::Instance().
    static void SetHostFactory(HostFactory factory);

    // The calls the game made, oldest first, across bridges and scenes: the
    // last kCallsKept of them, so a long run does not grow it without end.
    static constexpr size_t kCallsKept = 1000;
    static engine::History<HostCall> callHistory;

    // Passes the call to the host; expects no result.
    void Call(const std::string& functionName, const std::vector<std::string>& args = {});
    // From the host: raises "JavaCallBack" with args[0]. A callback without
    // any text is logged and dropped.
    void OnCallBack(const std::vector<std::string>& args);

    HostApp* host() const { return host_.get(); }
    void SetHost(std::unique_ptr<HostApp> host) { host_ = std::move(host); }
    // The function a host of this bridge answers through.
    Answer AnswerFunction();

    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "JavaBridge"; }

private:
    std::unique_ptr<HostApp> host_;
    static engine::Ref<JavaBridge> _instance;
};

}  // namespace Game
