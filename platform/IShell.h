// SPDX-License-Identifier: MIT
// The desktop shell: opening a path and the icon it shows for a file.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

namespace Platform {

// What became of an open: made, or what stood in its way and the system's reason, in the user's language.
struct [[nodiscard]] OpenResult {
    enum class Failure {
        None,
        Path,     // the path itself: missing, not allowed, no program the system can run, ...
        Folder,   // the working folder cannot be entered
        NoOpener, // the desktop has nothing that opens it, or its opener refused
    };
    Failure failure = Failure::None;
    std::string reason; // empty when started; may be empty for NoOpener, where the system gives none

    static OpenResult Started() { return {}; }
    static OpenResult Failed(Failure failure, std::string reason) { return {failure, std::move(reason)}; }
    bool IsStarted() const { return failure == Failure::None; }
    friend bool operator==(const OpenResult&, const OpenResult&) = default;
};

class IShell {
public:
    virtual ~IShell() = default;

    // Opens `path` with `parameters` in `folder` (the current directory when empty): a program is started,
    // anything else goes to the desktop's opener.
    virtual OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) = 0;
    // The icon of the file that `path` names; Kind::None for a folder, a missing file or a file without one.
    virtual Icon ExtractIcon(std::string_view path) = 0;
};

} // namespace Platform
