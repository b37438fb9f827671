// SPDX-License-Identifier: MIT
// The main window of another running copy, reached over its local socket with plain POSIX calls: one text line per
// request. The running copy carries out only the requests a later start sends to hand over to it.
#pragma once

#include "platform/IInstanceRegistry.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class PosixRemoteWindow : public IRemoteWindow {
public:
    using Clock = std::chrono::steady_clock;

    // What came back to the iconic question so far.
    enum class Reply { Iconic, NotIconic, Pending, Closed };

    // The request lines, without their line end.
    static constexpr std::string_view kIconicRequest = "iconic?";
    static constexpr std::string_view kForegroundRequest = "foreground";
    static std::string ShowRequest(int showCommand);
    static std::string PostRequest(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // The foreground request with the token the desktop handed this start, which lets the other copy take the focus.
    static constexpr std::string_view kActivatePrefix = "activate ";
    static std::string ActivateRequest(std::string_view token);
    // The quick window with a text (see IsFindText), and the token when there is one: "find TEXT" or
    // "find-activate TOKEN TEXT".
    static constexpr std::string_view kFindPrefix = "find ";
    static constexpr std::string_view kFindActivatePrefix = "find-activate ";
    static std::string FindRequest(std::string_view token, std::string_view text);
    // What a find request asks for; none for a line that is not a valid one.
    struct Find {
        std::string token;
        std::string text;
    };
    static std::optional<Find> ParseFindRequest(std::string_view line);

    // A token a request may carry: 1 to kMaxActivationToken printable ASCII characters without spaces, as the
    // desktops' xdg-activation tokens and startup ids are.
    static constexpr size_t kMaxActivationToken = 200;
    static bool IsActivationToken(std::string_view token);
    // The token of this start: $XDG_ACTIVATION_TOKEN (Wayland), else $DESKTOP_STARTUP_ID (X11); empty when neither
    // is a token.
    static std::string StartActivationToken();
    static std::string StartActivationToken(const char* xdgActivationToken, const char* desktopStartupId);

    // Connected to the socket at `path` when a process of this user listens there; null otherwise, also while the
    // listener's queue of connections is full.
    static std::unique_ptr<PosixRemoteWindow> Connect(const std::string& path);
    ~PosixRemoteWindow() override;
    PosixRemoteWindow(const PosixRemoteWindow&) = delete;
    PosixRemoteWindow& operator=(const PosixRemoteWindow&) = delete;

    // False also when the other copy does not answer within a second.
    bool IsIconic() override;
    void ShowWindow(int showCommand) override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Sends the activation token of this start along, when it has one.
    void SetForegroundWindow() override;
    // False when the text is not one to hand over, or the request could not be sent.
    bool OpenQuickWindow(std::string_view text) override;

    // The iconic question in two halves, so a caller can watch something else while the answer is outstanding:
    // the question sent (false when it could not be), then its answer awaited until `until`.
    [[nodiscard]] bool AskIsIconic();
    Reply AwaitIsIconic(Clock::time_point until);

private:
    explicit PosixRemoteWindow(int socket);
    bool Send(std::string_view line);

    int m_socket;
    std::string m_received; // what came in after the last answer line
};

} // namespace Platform
