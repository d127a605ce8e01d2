/*
 * Opens a library by its name, or by the name a test put in its place, looks up symbols in it and
 * keeps the first error, which decides ok().
 */
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

#include <map>

#include "engine/Log.h"

namespace engine {
namespace {
std::map<std::string, std::string>& Substitutes() {
    static std::map<std::string, std::string> m;
    return m;
}
int g_generation = 0;
}  // namespace

SharedLibrary::SharedLibrary(const std::string& soname) : soname_(soname) {
    std::string file = soname;
    if (auto it = Substitutes().find(soname); it != Substitutes().end()) file = it->second;
    // Lazy binding: only the functions called are resolved.
    handle_ = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : file + ": cannot be opened";
    }
}

// Without a handle it gives null and leaves the message from dlopen as it is.
void* SharedLibrary::Find(const char* symbol) {
    if (!handle_) return nullptr;
    dlerror();
    void* p = dlsym(handle_, symbol);
    // Later misses do not overwrite the first.
    if (!p && error_.empty()) error_ = soname_ + " lacks " + symbol;
    return p;
}

int SharedLibrary::Generation() { return g_generation; }

void SharedLibrary::SubstituteForTests(const std::string& soname, const std::string& replacement) {
    if (replacement.empty())
        Substitutes().erase(soname);
    else
        Substitutes()[soname] = replacement;
    // A LazyLibrary compares this count at each Get(), so it binds anew after the change.
    ++g_generation;
}

void ReportMissingLibrary(const std::string& error, const char* without) {
    Log::Warn(error + "; " + without);
}

}  // namespace engine
