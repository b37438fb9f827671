// SPDX-License-Identifier: MIT
#include "platform/qt/detail/FrontEnd.h"

#include "app/Texts.h"
#include "vorn/Path.h"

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

// The entry `name` of the module: beside the executable in a build, in its library folder once installed. Only
// these two places count, never the library search path.
void* FrontEndEntry(const char* name)
{
    static void* module = nullptr;
    if (!module) {
        const std::string folder = Vorn::GetExecutableFolder();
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
            const std::string message =
                FormatText(Tr("cannot load the window system's front end %s"), {QUILLRUN_FRONT_END_MODULE});
            std::fprintf(stderr, "Quillrun: %s%s\n", message.c_str(), errors.empty() ? "" : (": " + errors).c_str());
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
