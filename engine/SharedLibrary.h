#pragma once
// Libraries the first frame does not need (sound, image files, the web
// client) are opened with dlopen when first used instead of by the loader at
// exec: each one pulls in dozens of libraries of its own. A table of typed
// function pointers is bound from the library; when the library or a symbol
// is missing the table stays unbound and the caller carries on without it.
#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens soname (locally: its symbols do not join the program's). Never closed.
    explicit SharedLibrary(const std::string& soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Binds fn to the symbol; a missing one makes the library not ok.
    template <class F>
    void Bind(F*& fn, const char* symbol) {
        fn = reinterpret_cast<F*>(Find(symbol));
    }
    bool ok() const { return error_.empty(); }
    // "libfoo.so.1: cannot open shared object file ..." or "libfoo.so.1 lacks bar".
    const std::string& error() const { return error_; }

    // Counts the substitutions below: a table bound under an older count is
    // bound again, so a test sees its substitution take effect.
    static int Generation();
    // Tests: opens replacement in place of soname from now on (empty: soname again).
    static void SubstituteForTests(const std::string& soname, const std::string& replacement);

private:
    void* Find(const char* symbol);
    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

// A table of functions bound from a library at its first use. Api is a
// struct of function pointers with a static `Bind(SharedLibrary&, Api&)`.
// Get() is null while the library cannot be loaded; the reason is logged
// once per attempt, naming what goes without it.
template <class Api>
class LazyLibrary {
public:
    LazyLibrary(const char* soname, const char* without) : soname_(soname), without_(without) {}
    const Api* Get() {
        if (generation_ != SharedLibrary::Generation()) {
            generation_ = SharedLibrary::Generation();
            // Bound aside: a table handed out before stays whole.
            Api api{};
            SharedLibrary lib(soname_);
            if (lib.ok()) Api::Bind(lib, api);
            ok_ = lib.ok();
            if (ok_) api_ = api;
            error_ = lib.error();
            if (!ok_) Report();
        }
        return ok_ ? &api_ : nullptr;
    }
    // Why Get() is null; empty while it is not.
    const std::string& error() const { return error_; }

private:
    void Report() const;
    const char* soname_;
    const char* without_;
    int generation_ = -1;
    bool ok_ = false;
    Api api_{};
    std::string error_;
};

// One warning line: "<error>; <without>".
void ReportMissingLibrary(const std::string& error, const char* without);

template <class Api>
void LazyLibrary<Api>::Report() const {
    ReportMissingLibrary(error_, without_);
}

}  // namespace engine
