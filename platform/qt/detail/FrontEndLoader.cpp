// SPDX-License-Identifier: MIT
#include "platform/qt/detail/FrontEnd.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#ifndef QUILLRUN_FRONT_END_MODULE
#error "QUILLRUN_FRONT_END_MODULE must name the front end's file"
#endif
#ifndef QUILLRUN_FRONT_END_INSTALLED_DIR
#error "QUILLRUN_FRONT_END_INSTALLED_DIR must name its folder relative to the installed executable's"
#endif

namespace Platform::Detail {

namespace {

std::string ExecutableFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// The entry `name` of the module: beside the executable in a build, in its library folder once installed. Only
// these two places count, never the library search path.
void* FrontEndEntry(const char* name)
{
    static void* module = nullptr;
    if (!module) {
        const std::string folder = ExecutableFolder();
        std::string errors;
        for (const std::string& path : {folder + QUILLRUN_FRONT_END_MODULE,
                                        folder + QUILLRUN_FRONT_END_INSTALLED_DIR "/" QUILLRUN_FRONT_END_MODULE}) {
            if (::access(path.c_str(), F_OK) != 0)
                continue;
            // Its symbols stay its own: the executable has copies of the same libraries.
            module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (module)
                break;
            errors += ::dlerror();
        }
        if (!module) {
            std::fprintf(stderr, "Quillrun: cannot load the window system's front end %s%s\n",
                         QUILLRUN_FRONT_END_MODULE, errors.empty() ? "" : (": " + errors).c_str());
            return nullptr;
        }
    }
    void* entry = ::dlsym(module, name);
    if (!entry)
        std::fprintf(stderr, "Quillrun: %s\n", ::dlerror());
    return entry;
}

} // namespace

int RunQtDialog(int& argc, char** argv, PosixInstanceRegistry& looked, const std::string& warning,
                const std::optional<std::string>& findText, bool hidden)
{
    auto* run = reinterpret_cast<RunDialogEntry*>(FrontEndEntry(kRunDialogEntry));
    return run ? run(&argc, argv, &looked, warning.c_str(), findText ? findText->c_str() : nullptr, hidden) : 1;
}

std::unique_ptr<IShell> LoadQtShell(int& argc, char** argv)
{
    auto* create = reinterpret_cast<CreateShellEntry*>(FrontEndEntry(kCreateShellEntry));
    return std::unique_ptr<IShell>(create ? create(&argc, argv) : nullptr);
}

} // namespace Platform::Detail
