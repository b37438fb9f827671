// SPDX-License-Identifier: MIT
// A program for the log tests: makes COUNT log calls at LEVEL (3, "err", when not given) and returns from main.
// Usage: quillrun_log_child COUNT [LEVEL]
#include "vorn/log/Log.h"

#include <cstdlib>
#include <string>

namespace {

class CLogAtLevel : public Vorn::CLogInterface {
public:
    explicit CLogAtLevel(uint32_t level) : CLogInterface(level) {}

protected:
    void Output() override { Submit(); }
};

} // namespace

int main(int argc, char** argv)
{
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
