// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the list-file reader. A file it loads is written back the way the dialog saves a list
// and read again: the same entries must come back, or the program would change a user's list by saving it.
#include "config/ListFile.h"
#include "config/ListFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_folder;
std::string g_listPath;

void RemoveFolder()
{
    ::unlink(g_listPath.c_str());
    ::rmdir(g_folder.c_str());
}

// Saves on a memory file system where there is one: every save flushes to disk.
std::string ScratchRoot()
{
    if (::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* temporary = std::getenv("TMPDIR");
    return temporary && *temporary ? temporary : "/tmp";
}

bool Save(const std::vector<Config::ListFileEntry>& entries)
{
    return static_cast<bool>(Config::SaveListFile(g_listPath, std::span<const Config::ListFileEntry>(entries)));
}

void PrintField(const char* name, const std::string& value)
{
    std::fprintf(stderr, " %s [", name);
    for (unsigned char c : value) {
        if (c >= 0x20 && c < 0x7F)
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputc(']', stderr);
}

void PrintEntries(const char* title, const std::vector<Config::ListFileEntry>& entries)
{
    std::fprintf(stderr, "%s: %zu entries\n", title, entries.size());
    for (const Config::ListFileEntry& entry : entries) {
        PrintField("Path", entry.Path);
        PrintField("Folder", entry.Folder);
        PrintField("Name", entry.Name);
        PrintField("Parameter", entry.Parameter);
        std::fputc('\n', stderr);
    }
}

bool SameEntries(const std::vector<Config::ListFileEntry>& a, const std::vector<Config::ListFileEntry>& b)
{
    const auto same = [](const Config::ListFileEntry& x, const Config::ListFileEntry& y) {
        return x.Path == y.Path && x.Folder == y.Folder && x.Name == y.Name && x.Parameter == y.Parameter;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string folder = ScratchRoot() + "/quillrun-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_folder = folder;
    g_listPath = folder + "/list.xml";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Config::ListFileEntry> entries;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (Config::ParseListFile(bytes, entries) != Config::ListFileStatus::Done)
        return 0;

    if (!Save(entries)) {
        std::perror("saving the list");
        std::abort();
    }
    std::vector<Config::ListFileEntry> again;
    const Config::ListFileResult loaded = Config::LoadListFile(g_listPath, again);
    if (!loaded || !SameEntries(again, entries)) {
        std::fprintf(stderr, "the saved list reads back %s\n", loaded ? "different" : "as no list");
        PrintEntries("read", entries);
        PrintEntries("read back", again);
        std::abort();
    }
    return 0;
}
