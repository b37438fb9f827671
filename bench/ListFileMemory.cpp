// SPDX-License-Identifier: MIT
// The memory a list file can make a load take. `write KIND FILE` writes one of the heaviest files the reader
// takes, at its caps; `load FILE` loads a file through the dialog as at start-up, over the tests' recording fake,
// and tells what the process held before the load and at its peak. bench/list-file-memory.sh runs each kind
// under /usr/bin/time -v.
#include "app/CQuillrunDlg.h"
#include "config/ListFileReader.h"
#include "tests/fake/FakePort.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr size_t kEntries = Config::kMaxListEntries;
constexpr size_t kNodes = Config::kListFileXmlLimits.nodes;

std::string Repeated(const std::string& text, size_t times)
{
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// The room each of `count` parts may take so that `fixed` bytes and the parts fill a file to its cap.
size_t Share(size_t fixed, size_t count)
{
    return (Config::kMaxListFileSize - fixed) / count;
}

// `count` entries in the hand-written layout, each with `extra` attributes more than its four, and its four values
// filled alike with `fill` (ASCII, or two-byte CP949 characters) so that the file reaches its cap: four long texts
// take more memory than one of their length together.
std::string HandWritten(size_t count, size_t extra, const std::string& fill)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<ShortCutList>\n";
    const std::string tail = "</ShortCutList>\n";
    std::string attributes;
    for (size_t i = 0; i < extra; ++i)
        attributes += " x" + std::to_string(i) + "='v'";
    const std::string markup = "<ShortCut Name='' Folder='' Parameter='' Path=''" + attributes + "/>\n";
    const size_t room = (Share(head.size() + tail.size(), count) - markup.size()) / 4;
    const std::string value = Repeated(fill, std::min<size_t>(room, 172) / fill.size());
    const std::string line = "<ShortCut Name='" + value + "' Folder='" + value + "' Parameter='" + value + "' Path='" +
                             value + "'" + attributes + "/>\n";
    return head + Repeated(line, count) + tail;
}

std::string Kind(const std::string& kind)
{
    if (kind == "empty")
        return "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ShortCutList>\r\n</ShortCutList>\r\n";
    // The program's own layout: the most entries, their paths as long as the file allows.
    if (kind == "own") {
        const std::string head = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ShortCutList>\r\n";
        const std::string open = "\t<ShortCut Path = \"/";
        const std::string close = "\" Folder = \"/f\" Name = \"n\" Parameter = \"-p\"/>\r\n";
        const size_t room = Share(head.size() + 17, kEntries) - open.size() - close.size();
        return head + Repeated(open + std::string(std::min<size_t>(room, 258), 'p') + close, kEntries) +
               "</ShortCutList>\r\n";
    }
    // The same read by the parser, in ASCII and in Hangul, which grows by half as UTF-8.
    if (kind == "parsed")
        return HandWritten(kEntries, 0, "p");
    if (kind == "parsed-hangul")
        return HandWritten(kEntries, 0, "\xB0\xA1");
    // Every node the parser may build spent on the entries' attributes.
    if (kind == "attributes")
        return HandWritten(kEntries - 1, kNodes / kEntries - 5, "p");
    // Every node spent on the smallest markup there is, and the rest of the file one comment.
    if (kind == "markup") {
        const std::string head = "<ShortCutList>";
        const std::string markup = Repeated("<>", kNodes - 2);
        const size_t fill = Config::kMaxListFileSize - head.size() - markup.size() - 7 - 15;
        return head + markup + "<!--" + std::string(fill, 'c') + "-->" + "</ShortCutList>";
    }
    // Every node a text between two comments.
    if (kind == "texts")
        return "<ShortCutList>" + Repeated("t<!---->", kNodes / 2 - 1) + "</ShortCutList>";
    return {};
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Load(const std::string& path)
{
    // The dialog writes its record below the current folder.
    const fs::path scratch = fs::temp_directory_path() / ("quillrun-memory-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    int result = 1;
    {
        Fake::FakeWindowSystem system;
        Fake::FakeShell shell{system.log};
        CQuillrunDlg dialog{system, shell};
        system.SetApplicationTitle("Quillrun");
        if (dialog.Create()) {
            system.log.clear();
            const long idle = ResidentKilobytes();
            dialog.LoadConfig(path);
            const long peak = PeakKilobytes();
            std::printf("entries %zu, loaded %s\nresident before the load %ld kB, peak %ld kB, above idle %ld kB\n",
                        dialog.Entries().size(), dialog.CurrentListPath() == path ? "yes" : "no", idle, peak,
                        peak - idle);
            result = 0;
        }
    }
    fs::remove_all(scratch);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const std::string bytes = Kind(argv[2]);
        if (bytes.empty()) {
            std::fprintf(stderr, "kinds: empty own parsed parsed-hangul attributes markup texts\n");
            return 2;
        }
        std::ofstream(argv[3], std::ios::binary) << bytes;
        std::printf("%s: %zu bytes\n", argv[2], bytes.size());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0)
        return Load(argv[2]);
    std::fprintf(stderr, "usage: %s write KIND FILE | load FILE\n", argv[0]);
    return 2;
}
