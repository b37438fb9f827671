// SPDX-License-Identifier: MIT
// Entries as people keep them, the same sequence on every run, for the list file benchmarks.
#pragma once

#include "app/ShortcutEntry.h"
#include "vorn/Path.h"

#include <cctype>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace Bench {

// Makes up shortcut entries from fixed word tables and one seeded random generator.
// EntryMaker::Next builds a path, derives the folder from it and adds a name and parameters; each
// draw advances the shared generator, so one draw more or less changes everything after it.
// Lengths are counted in UTF-8 characters rather than bytes, by the two free functions, which
// expect valid UTF-8.
inline size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    for (char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// The first `characters` characters of UTF-8 `text`.
inline std::string FirstCharacters(std::string_view text, size_t characters)
{
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        // Only a byte that begins a character is counted, so the cut never falls inside one. For
        // one character of "가나" the loop stops at byte 3, where the second begins; a shorter text
        // comes back whole.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == characters)
            break;
    }
    return std::string(text.substr(0, end));
}

// Entries as people keep them: names of 10 to 30 characters, a quarter of them Korean; paths of 30 to 60
// characters, some under Korean folders; parameters on about half, a few with characters that need escaping.
class EntryMaker {
public:
    ShortcutEntry Next()
    {
        // The path comes first because the usual working folder is the one it lies in; one entry
        // in ten gets an unrelated folder instead.
        const std::string path = MakePath();
        std::string folder = Vorn::FolderOfPath(path);
        if (Chance(10))
            folder = Pick(kWorkFolders);
        return ShortcutEntry(MakeName(), Chance(45) ? "" : Pick(kParameters), path, folder);
    }

private:
    static constexpr const char* kWords[] = {"Firefox", "Terminal", "Editor",  "Backup", "Notes",   "Mail",
                                             "Player",  "Viewer",   "Studio",  "Sync",   "Calc",    "Paint",
                                             "Office",  "Manager",  "Monitor", "Chat",   "Reader",  "Builder",
                                             "Remote",  "Desktop",  "Capture", "Photo",  "Scanner", "Git"};
    static constexpr const char* kKoreanWords[] = {"메모장", "계산기", "그림판", "터미널", "백업", "음악",
                                                   "사진",   "문서",   "편집기", "관리자", "메일", "일정",
                                                   "번역기", "사전",   "회계",   "보고서", "원격", "화면"};
    static constexpr const char* kPrefixes[] = {"/usr/bin/",   "/usr/local/bin/",         "/opt/",
                                                "/usr/lib/",   "/home/minji/.local/bin/", "/home/minji/문서/스크립트/",
                                                "/srv/tools/", "/home/minji/바탕화면/"};
    static constexpr const char* kSegments[] = {"jetbrains", "bin",     "tools",  "app",     "current", "x86_64",
                                                "share",     "libexec", "google", "mozilla", "release", "회사",
                                                "작업",      "scripts", "build",  "vendor"};
    static constexpr const char* kParameters[] = {"--new-window",
                                                  "-n",
                                                  "--profile work",
                                                  "--config ~/.config/app/settings.ini",
                                                  "%f",
                                                  "--lang ko_KR.UTF-8",
                                                  "-geometry 120x40",
                                                  "--url \"https://example.com/?q=1&lang=ko\"",
                                                  "--title \"업무 일지\"",
                                                  "-e htop",
                                                  "--data-dir /srv/data/<year>",
                                                  "--minimized --no-splash"};
    static constexpr const char* kWorkFolders[] = {"/home/minji/", "/home/minji/작업/", "/tmp/", "/srv/data/"};

    // The table's length is part of the calculation, so adding a word changes which words the same
    // seed picks.
    template <size_t N> const char* Pick(const char* const (&words)[N]) { return words[m_random() % N]; }
    bool Chance(unsigned percent) { return m_random() % 100 < percent; }
    // Both ends are included: Between(10, 30) is 10 plus a remainder of 0 to 20. `low` must not
    // exceed `high`.
    size_t Between(size_t low, size_t high) { return low + m_random() % (high - low + 1); }

    std::string MakeName()
    {
        const size_t length = Between(10, 30);
        const bool korean = Chance(25);
        std::string name;
        // Words are added until the name is long enough and the surplus is cut off, so a name has
        // exactly `length` characters but may end in the middle of a word.
        while (CharacterCount(name) < length) {
            if (!name.empty())
                name += Chance(70) ? " " : "_";
            // The choice is made anew for each word, so a Korean name usually mixes in English
            // words.
            name += korean && Chance(70) ? Pick(kKoreanWords) : Pick(kWords);
            if (Chance(20))
                name += std::to_string(m_random() % 100);
        }
        return FirstCharacters(name, length);
    }

    std::string MakePath()
    {
        const size_t length = Between(30, 60);
        std::string folder = Pick(kPrefixes);
        // Folders are added until at most 12 characters are left for the file. The longest segment
        // takes 10 with its slash, so at least 3 remain after one is added.
        while (CharacterCount(folder) + 12 < length)
            folder.append(Pick(kSegments)).push_back('/');
        const size_t fileLength = length > CharacterCount(folder) ? length - CharacterCount(folder) : 1;
        std::string file = Pick(kWords);
        for (char& c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Even the shortest file text, "git-0.AppImage", has 14 characters, more than the 12 that
        // can be left, so the cut below brings the path to exactly `length`; the extension is
        // often shortened by it.
        file.append("-").append(std::to_string(m_random() % 1000)).append(".AppImage");
        return folder + FirstCharacters(file, fileLength);
    }

    // The standard fixes the numbers mt19937 gives for a seed. Taking remainders of them avoids
    // the library's distributions, whose results differ between implementations.
    std::mt19937 m_random{20240611};
};

} // namespace Bench
