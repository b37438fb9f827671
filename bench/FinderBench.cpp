// SPDX-License-Identifier: MIT
// Finding as the quick window finds: every keystroke of every text of a table over generated lists of mixed Korean
// and English names, ranking and the top 9 included, one core. Prints the 95th percentile per keystroke and the
// index's bytes against the names'.
//   quillrun_finder_bench                      the table over 2,000 and 150,000 names
//   quillrun_finder_bench --write N LIST NAMES  writes N generated entries as a list file and their names one a line
//   quillrun_finder_bench --match-step          each ASCII text's whole match over 150,000 names, index built first
#include "app/Finder.h"
#include "config/ListFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <time.h>

namespace {

// The time this thread ran, in milliseconds: on a machine shared with other work, the wall clock counts their time.
double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

const char* const kEnglish[] = {
    "Visual", "Studio",   "Code",    "Terminal", "Chrome",   "Firefox",    "Office",    "Word",    "Excel",
    "Power",  "Point",    "Notepad", "Paint",    "Media",    "Player",     "Photo",     "Editor",  "Manager",
    "Mail",   "Music",    "Video",   "Game",     "Launcher", "Steam",      "Discord",   "Slack",   "Zoom",
    "Viewer", "Reader",   "Backup",  "Sync",     "Cloud",    "Drive",      "Designer",  "Builder", "Monitor",
    "System", "Settings", "Control", "Panel",    "Network",  "Remote",     "Desktop",   "Server",  "Client",
    "Update", "Tool",     "Kit",     "Pro",      "Lite",     "Calculator", "Character", "Map",     "Kate",
    "Vim",    "Diff",     "Git",     "Shell",    "Python",   "Debugger",   "Studio",    "Blender", "Inkscape"};
const char* const kKorean[] = {"카카오톡", "크롬",   "한글",       "메모장",     "그림판",     "계산기", "탐색기",
                               "네이버",   "다음",   "멜론",       "게임",       "사진",       "동영상", "음악",
                               "편집기",   "관리자", "설정",       "도구",       "백신",       "은행",   "증권",
                               "뉴스",     "지도",   "번역기",     "사전",       "캡처",       "녹화",   "뷰어",
                               "플레이어", "오피스", "워드",       "엑셀",       "파워포인트", "한컴",   "알집",
                               "알약",     "반디집", "곰플레이어", "팟플레이어", "안녕하세요", "카카오", "톡"};

std::vector<ShortcutEntry> GenerateEntries(size_t count)
{
    std::mt19937 random(42);
    const auto pick = [&](auto& words) { return std::string(words[random() % std::size(words)]); };
    std::vector<ShortcutEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        const int words = 1 + static_cast<int>(random() % 3);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                name += ' ';
            name += random() % 2 ? pick(kKorean) : pick(kEnglish);
        }
        if (random() % 3 == 0)
            name += ' ' + std::to_string(random() % 100);
        std::string tool = pick(kEnglish);
        std::transform(tool.begin(), tool.end(), tool.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string path = "/opt/" + tool + "/bin/" + tool + std::to_string(random() % 10);
        const std::string parameter = random() % 4 == 0 ? "--profile " + std::to_string(random() % 50) : "";
        entries.emplace_back(name, parameter, path, "");
    }
    return entries;
}

struct Query {
    const char* kind;
    const char* text;
};

const Query kQueries[] = {
    {"ascii", "chrome"},        {"ascii", "terminal"},    {"ascii", "visual studio"}, {"ascii", "player"},
    {"ascii", "settings"},      {"ascii", "calculator"},  {"korean", "카카오톡"},     {"korean", "메모장"},
    {"korean", "곰플레이어"},   {"korean", "안녕하세요"}, {"initials", "ㅋㅋㅇㅌ"},   {"initials", "ㅁㅁㅈ"},
    {"initials", "ㄱㅍㄹㅇㅇ"}, {"layout", "zmfha"},      {"layout", "zkzkdhxhr"},    {"layout", "초개ㅡㄷ"},
    {"layout", "ㅍㅑㄴㅕ미"},   {"fuzzy", "vsc"},         {"fuzzy", "pwpt"},          {"fuzzy", "gmplr"},
    {"fuzzy", "trmnl"},
};

// The texts a field shows after each key: a character at a time, and a Hangul syllable first as its initial
// consonant, then without its final consonant, then whole, as the input method composes it.
std::vector<std::string> Keystrokes(const std::string& text)
{
    static const char32_t kInitialJamo[] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                            0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                            0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
    const auto encode = [](char32_t c) {
        std::string out;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        return out;
    };
    std::vector<std::string> steps;
    std::string done;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = text.substr(i, length);
        i += length;
        if (length == 3) {
            const char32_t c = ((lead & 0x0F) << 12) | ((text[i - 2] & 0x3F) << 6) | (text[i - 1] & 0x3F);
            if (c >= 0xAC00 && c <= 0xD7A3) {
                const char32_t index = c - 0xAC00;
                steps.push_back(done + encode(kInitialJamo[index / (21 * 28)]));
                if (index % 28 != 0)
                    steps.push_back(done + encode(c - index % 28));
            }
        }
        done += character;
        steps.push_back(done);
    }
    return steps;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

void Measure(size_t count)
{
    const std::vector<ShortcutEntry> entries = GenerateEntries(count);
    size_t nameBytes = 0;
    size_t textBytes = 0;
    for (const ShortcutEntry& entry : entries) {
        nameBytes += std::string_view(entry.Name).size();
        textBytes += std::string_view(entry.Path).size() + std::string_view(entry.Parameter).size();
    }
    CFinder finder;
    const auto built = std::chrono::steady_clock::now();
    finder.Rebuild(entries);
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
    // A few entries used, as a real list has.
    std::vector<double> use(entries.size(), 0.0);
    for (size_t i = 0; i < entries.size(); i += 97)
        use[i] = static_cast<double>(i % 13);

    std::printf("%zu names (%zu bytes; paths and parameters %zu bytes): index %zu bytes = %.2fx the names, "
                "built in %.1f ms CPU\n",
                count, nameBytes, textBytes, finder.IndexBytes(),
                static_cast<double>(finder.IndexBytes()) / static_cast<double>(nameBytes), buildMs);
    std::vector<double> all;
    std::vector<double> allWall;
    size_t found = 0;
    for (const char* kind : {"ascii", "korean", "initials", "layout", "fuzzy"}) {
        std::vector<double> times;
        std::vector<double> wall;
        for (const Query& query : kQueries) {
            if (std::string_view(query.kind) != kind)
                continue;
            for (const std::string& step : Keystrokes(query.text)) {
                for (int round = 0; round < 3; ++round) {
                    const auto start = std::chrono::steady_clock::now();
                    const double cpuStart = CpuMilliseconds();
                    found += finder.Find(step, use, 9).size();
                    times.push_back(CpuMilliseconds() - cpuStart);
                    wall.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
            }
        }
        std::printf("  %-9s %4zu keystrokes  CPU p50 %7.3f  p95 %7.3f  max %7.3f ms   wall p95 %7.3f ms\n", kind,
                    times.size(), Percentile(times, 0.5), Percentile(times, 0.95), Percentile(times, 1.0),
                    Percentile(wall, 0.95));
        all.insert(all.end(), times.begin(), times.end());
        allWall.insert(allWall.end(), wall.begin(), wall.end());
    }
    std::printf("  %-9s %4zu keystrokes  CPU p50 %7.3f  p95 %7.3f  max %7.3f ms   wall p95 %7.3f ms  (%zu found)\n",
                "all", all.size(), Percentile(all, 0.5), Percentile(all, 0.95), Percentile(all, 1.0),
                Percentile(allWall, 0.95), found);
}

// What --match does once the list is loaded: the index, then every name found for the text, best first. The find
// alone is what the quick window does at each key over the index it keeps; the index is built once a list change.
void MeasureMatchStep(size_t count)
{
    const std::vector<ShortcutEntry> entries = GenerateEntries(count);
    double totalFind = 0;
    double totalBuild = 0;
    int texts = 0;
    for (const Query& query : kQueries) {
        const std::string_view text = query.text;
        if (std::string_view(query.kind) == "korean" || std::string_view(query.kind) == "initials" ||
            text.find(' ') != std::string_view::npos || static_cast<unsigned char>(text[0]) >= 0x80)
            continue;
        const double start = CpuMilliseconds();
        CFinder finder;
        finder.Rebuild(entries);
        const double built = CpuMilliseconds();
        const size_t found = finder.Find(text, {}, entries.size()).size();
        const double foundAt = CpuMilliseconds();
        std::printf("  match step %-10s %6zu found  %7.1f ms CPU  index %5.1f ms  find %5.1f ms\n", query.text, found,
                    foundAt - start, built - start, foundAt - built);
        totalBuild += built - start;
        totalFind += foundAt - built;
        ++texts;
    }
    std::printf("  match step average over %d ASCII texts: %.1f ms CPU (index %.1f ms, find %.1f ms)\n", texts,
                (totalBuild + totalFind) / texts, totalBuild / texts, totalFind / texts);
}

int Write(size_t count, const std::string& list, const std::string& names)
{
    const std::vector<ShortcutEntry> entries = GenerateEntries(count);
    std::vector<Config::ListFileEntry> file;
    std::ofstream out(names, std::ios::binary);
    for (const ShortcutEntry& entry : entries) {
        file.push_back({entry.Path, entry.Folder, entry.Name, entry.Parameter});
        out << entry.Name << '\n';
    }
    if (!Config::SaveListFile(list, std::span<const Config::ListFileEntry>(file)) || !out.flush()) {
        std::fprintf(stderr, "cannot write %s or %s\n", list.c_str(), names.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && std::string_view(argv[1]) == "--write")
        return Write(std::strtoul(argv[2], nullptr, 10), argv[3], argv[4]);
    if (argc == 2 && std::string_view(argv[1]) == "--match-step") {
        MeasureMatchStep(150000);
        return 0;
    }
    for (const size_t count : {size_t{2000}, size_t{150000}})
        Measure(count);
    MeasureMatchStep(150000);
    return 0;
}
