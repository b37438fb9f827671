// SPDX-License-Identifier: MIT
// A program for the log tests: makes COUNT log calls at LEVEL (3, "err", when not given) and returns from main;
// with "popup", appends an item to a popup menu whose append fails.
// with "dump", crashes a worker thread, as the program sets dumps up but with no dump folder beside the executable.
// Usage: quillrun_log_child COUNT [LEVEL] | quillrun_log_child popup | quillrun_log_child dump
#include "app/CQuillrunApp.h"
#include "tests/fake/FakePort.h"
#include "vorn/CMiniDumper.h"
#include "vorn/CPopup.h"
#include "vorn/CrashGuard.h"
#include "vorn/log/Log.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace {

class CLogAtLevel : public Vorn::CLogInterface {
public:
    explicit CLogAtLevel(uint32_t level) : CLogInterface(level) {}

protected:
    void Output() override { Submit(); }
};

[[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void WriteNull(void*)
{
    volatile int* volatile target = nullptr;
    *target = 42;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "dump") {
        KeepCrashDumpsInTheLogFolder();
        Vorn::CMiniDumper::SetDumpFolderForTesting("missing");
        bool returned = true;
        std::thread worker([&returned] { returned = Vorn::RunGuarded(WriteNull, nullptr); });
        worker.join();
        return returned ? 1 : 0;
    }
    if (argc > 1 && std::string(argv[1]) == "popup") {
        Fake::FakeWindowSystem system;
        system.failAppendsOfNextMenu = 1;
        Platform::IDialogWindow* owner = nullptr;
        Vorn::CPopup popup(system, owner);
        return popup.Add("&Exit", [] { return true; }) ? 1 : 0;
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    const long level = argc > 2 ? std::atol(argv[2]) : 3;
    for (int i = 0; i < count; ++i) {
        if (level == 3)
            Vorn::CLogError().Format("%s Load Failed CFG. %s", "CQuillrunDlg::LoadConfig", std::to_string(i).c_str());
        else
            CLogAtLevel(static_cast<uint32_t>(level)).Format("message %d", i);
    }
    return 0;
}
