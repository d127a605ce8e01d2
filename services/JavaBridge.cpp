/*
 * Carries named calls from the game to a host object and turns the host's answers into events on
 * the bus. Awake makes the host, through the installed factory or else from the settings, and
 * hands it the function its answers come back through. A factory must therefore be set before the
 * bridge awakes.
 */
#include "services/JavaBridge.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/DesktopHost.h"
#include "services/EventManager.h"
#include "services/Settings.h"

namespace Game {

namespace {
JavaBridge::HostFactory& Factory() {
    static JavaBridge::HostFactory f;
    return f;
}
}  // namespace

engine::Ref<JavaBridge> JavaBridge::_instance;
engine::History<HostCall> JavaBridge::callHistory(JavaBridge::kCallsKept);

std::string HostCall::ToText() const {
    std::string out = function;
    for (const auto& a : args) out += " " + a;
    return out;
}

JavaBridge& JavaBridge::Instance() {
    if (_instance) return *_instance;
    return CreatePersistent();
}

bool JavaBridge::HasInstance() { return static_cast<bool>(_instance); }

JavaBridge& JavaBridge::CreatePersistent() {
    if (_instance) return *_instance;
    engine::GameObject& obj = engine::SceneManager::Persistent().CreateObject("JavaBridge");
    return *obj.AddComponent<JavaBridge>();
}

void JavaBridge::SetHostFactory(HostFactory factory) { Factory() = std::move(factory); }

// Captures a reference that is tested on each answer instead of a bare this, so an answer arriving
// after the bridge is gone is dropped.
JavaBridge::Answer JavaBridge::AnswerFunction() {
    engine::Ref<JavaBridge> self(this);
    return [self](const std::vector<std::string>& args) {
        if (self) self->OnCallBack(args);
    };
}

void JavaBridge::Awake() {
    gameObject().DontDestroyOnLoad();
    // The first bridge stays the shared one; a later bridge still gets a host of its own below.
    if (!_instance) _instance = engine::Ref<JavaBridge>(this);
    if (Factory()) {
        host_ = Factory()(AnswerFunction());
    } else {
        DesktopHost::Options options;
        options.videoAdOverlay = Settings::Instance().videoAdOverlay;
        options.videoSeconds = static_cast<float>(Settings::Instance().videoAdSeconds);
        host_ = std::make_unique<DesktopHost>(AnswerFunction(), options);
    }
}

void JavaBridge::OnDestroy() { host_.reset(); }

void JavaBridge::Call(const std::string& functionName, const std::vector<std::string>& args) {
    // Recorded before the host is looked at, so a call made without a host is in the history too.
    callHistory.push_back({functionName, args});
    if (host_) host_->Call(functionName, args);
}

void JavaBridge::OnCallBack(const std::vector<std::string>& args) {
    if (args.empty()) {
        engine::Log::Warn("JavaBridge: host callback without text ignored");
        return;
    }
    // The text travels as std::string, so a chain registered with another argument type makes this
    // throw EventError.
    EventManager::Broadcast(JavaCallBack, args.front());
}

}  // namespace Game
