// SPDX-License-Identifier: MIT
#include "app/detail/FuzzyScore.h"

#include "app/NameOrder.h"

#include <algorithm>

namespace Detail {

namespace {

constexpr int kScoreMatch = 16;
// The first character of a gap costs 3 and each further one 1, so a gap of three characters costs
// 5.
constexpr int kGapStart = -3;
constexpr int kGapExtension = -1;
constexpr int kBonusBoundary = kScoreMatch / 2;
constexpr int kBonusNonWord = kScoreMatch / 2;
// The derived values are 7 for camel case, 4 for a consecutive character, 10 after white space and
// 9 after a delimiter. The consecutive bonus equals the cost of a gap of two.
constexpr int kBonusCamel = kBonusBoundary + kGapExtension;
constexpr int kBonusConsecutive = -(kGapStart + kGapExtension);
constexpr int kBonusBoundaryWhite = kBonusBoundary + 2;
constexpr int kBonusBoundaryDelimiter = kBonusBoundary + 1;
constexpr int kFirstCharMultiplier = 2;

// The dynamic programme's cells beyond which one greedy alignment is scored instead.
constexpr size_t kMaxCells = 64 * 1024;

bool IsWordKind(CharKind kind)
{
    // Relies on the order of CharKind: the kinds declared after Delimiter are those that make up
    // words.
    return kind > CharKind::Delimiter;
}

int BonusFor(CharKind previous, CharKind kind)
{
    // Boundaries are tested before changes of kind, so a digit after a space gets 10 rather than
    // the 7 it gets after a letter. In "fooBar" the B gets 7.
    if (IsWordKind(kind)) {
        if (previous == CharKind::White)
            return kBonusBoundaryWhite;
        if (previous == CharKind::Delimiter)
            return kBonusBoundaryDelimiter;
        if (previous == CharKind::NonWord)
            return kBonusBoundary;
    }
    if ((previous == CharKind::Lower && kind == CharKind::Upper) ||
        (previous != CharKind::Number && kind == CharKind::Number))
        return kBonusCamel;
    if (kind == CharKind::NonWord || kind == CharKind::Delimiter)
        return kBonusNonWord;
    if (kind == CharKind::White)
        return kBonusBoundaryWhite;
    return 0;
}

bool IsLetterKind(CharKind kind)
{
    return kind == CharKind::Lower || kind == CharKind::Upper || kind == CharKind::Letter;
}

// One alignment: the first end found from the front, then the latest start that still holds the pattern, scored as
// fzf scores such a window.
int GreedyScore(std::u32string_view text, const std::vector<int16_t>& bonus, std::u32string_view pattern)
{
    size_t p = 0;
    size_t end = 0;
    // Leaves `end` one past the character that completes the pattern.
    for (; end < text.size() && p < pattern.size(); ++end) {
        if (text[end] == pattern[p])
            ++p;
    }
    if (p < pattern.size())
        return -1;
    size_t start = end;
    // Walks back from the end to shorten the window: for "ab" in "a_ab" the end is 4 and the start
    // moves to 2, leaving out the first a. The forward scan found every character, so `start`
    // cannot run below zero.
    for (size_t q = pattern.size(); q > 0;) {
        --start;
        if (text[start] == pattern[q - 1])
            --q;
    }
    int score = 0;
    int firstBonus = 0;
    int consecutive = 0;
    bool inGap = false;
    p = 0;
    for (size_t i = start; i < end; ++i) {
        if (p < pattern.size() && text[i] == pattern[p]) {
            int b = bonus[i];
            // The bonus that opens a run is passed on to its later characters, unless one of them
            // has a stronger boundary bonus of its own, which then takes over.
            if (consecutive == 0) {
                firstBonus = b;
            } else {
                if (b >= kBonusBoundary && b > firstBonus)
                    firstBonus = b;
                b = std::max({b, firstBonus, kBonusConsecutive});
            }
            // For "ab" at the start of a text, a gives 16 + 2 * 10 = 36 and b gives 16 + 10 = 26
            // through the bonus passed on, 62 in all.
            score += kScoreMatch + (p == 0 ? b * kFirstCharMultiplier : b);
            inGap = false;
            ++consecutive;
            ++p;
        } else {
            score += inGap ? kGapExtension : kGapStart;
            inGap = true;
            consecutive = 0;
            firstBonus = 0;
        }
    }
    return score;
}

} // namespace

CharKind KindOf(char32_t c)
{
    if (c < 0x80) {
        if (c >= 'a' && c <= 'z')
            return CharKind::Lower;
        if (c >= 'A' && c <= 'Z')
            return CharKind::Upper;
        if (c >= '0' && c <= '9')
            return CharKind::Number;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            return CharKind::White;
        if (c == '/' || c == ',' || c == ':' || c == ';' || c == '|')
            return CharKind::Delimiter;
        return CharKind::NonWord;
    }
    if (c == 0x3000 || c == 0xA0)
        return CharKind::White;
    // These values are settled before FoldCase is asked about the character.
    if (c >= kInvalidByteBase)
        return CharKind::NonWord;
    // A character that folding changes is taken for a capital.
    if (FoldCase(c) != c)
        return CharKind::Upper;
    // Scripts with case whose letters here have no folding: their small letters.
    if ((c >= 0xDF && c <= 0x24F) || (c >= 0x3AC && c <= 0x3FF) || (c >= 0x430 && c <= 0x52F))
        return c == 0xD7 || c == 0xF7 ? CharKind::NonWord : CharKind::Lower;
    // General punctuation, symbols and CJK punctuation separate words; everything else counts as a letter.
    if ((c >= 0xA1 && c <= 0xBF) || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3001 && c <= 0x303F) ||
        (c >= 0xFF01 && c <= 0xFF0F))
        return CharKind::NonWord;
    return CharKind::Letter;
}

void ComputeBonuses(std::u32string_view original, std::vector<int16_t>& bonus)
{
    bonus.resize(original.size());
    // The start of the text counts as following white space, so a word character there gets the
    // highest bonus, 10.
    CharKind previous = CharKind::White;
    for (size_t i = 0; i < original.size(); ++i) {
        const CharKind kind = KindOf(original[i]);
        bonus[i] = static_cast<int16_t>(BonusFor(previous, kind));
        previous = kind;
    }
}

bool IsWordStart(std::u32string_view original, size_t position)
{
    if (position == 0)
        return true;
    // This list is separate from the kinds: a hyphen, underscore or dot starts a word here, while
    // other punctuation, such as a comma, does not.
    const char32_t before = original[position - 1];
    if (before == ' ' || before == '\t' || before == '-' || before == '_' || before == '.' || before == '/')
        return true;
    const CharKind previous = KindOf(before);
    const CharKind kind = KindOf(original[position]);
    if (previous == CharKind::Lower && kind == CharKind::Upper)
        return true;
    // A change between letters and digits starts a word either way: the 2 in "v2" and the z in
    // "7zip".
    return (IsLetterKind(previous) && kind == CharKind::Number) || (previous == CharKind::Number && IsLetterKind(kind));
}

int FuzzyScore(std::u32string_view text, const std::vector<int16_t>& bonus, std::u32string_view pattern,
               std::vector<int32_t>& scratch)
{
    // Returns -1 when the text does not hold the pattern in order, otherwise the best score of any
    // alignment, or of one greedy alignment for large inputs. `bonus` must have been computed for
    // this same text, as it is read at the same positions.
    const size_t m = pattern.size();
    if (m == 0)
        return 0;
    // The first position of each pattern character in a greedy scan, and the last one of the last character.
    size_t first = text.find(pattern[0]);
    if (first == std::u32string_view::npos)
        return -1;
    std::vector<size_t> firsts;
    firsts.reserve(m);
    size_t at = first;
    // Advancing `at` after each find keeps one text character from serving twice, so "aa" is not
    // found in "a". The positions in `firsts` rise strictly, and no alignment can place a pattern
    // character before its own.
    for (size_t p = 0; p < m; ++p, ++at) {
        at = text.find(pattern[p], at);
        if (at == std::u32string_view::npos)
            return -1;
        firsts.push_back(at);
    }
    // No useful alignment goes beyond the last occurrence of the last pattern character, so the
    // table covers only the columns from `first` to here.
    const size_t last = text.rfind(pattern[m - 1]);
    const size_t width = last - first + 1;
    // For example, 100 pattern characters over 700 columns make 70000 cells, more than the 65536
    // allowed.
    if (width * m > kMaxCells)
        return GreedyScore(text, bonus, pattern);

    // Two rows of scores and of consecutive counts, each `width` wide, for the row before and the one being made.
    scratch.assign(4 * width, 0);
    // The pointers are taken after the assign, which may move the buffer.
    int32_t* prevH = scratch.data();
    int32_t* prevC = prevH + width;
    int32_t* rowH = prevC + width;
    int32_t* rowC = rowH + width;
    int maxScore = 0;

    bool inGap = false;
    int32_t left = 0;
    // The row for the first pattern character. A cell without a match carries the score on its
    // left less the gap cost, not below 0: a match worth 36 is followed by 33, then 32.
    for (size_t col = first; col <= last; ++col) {
        const size_t off = col - first;
        if (text[col] == pattern[0]) {
            rowH[off] = kScoreMatch + bonus[col] * kFirstCharMultiplier;
            rowC[off] = 1;
            inGap = false;
            // With a single pattern character there are no further rows, so the best score must be
            // gathered here.
            if (m == 1)
                maxScore = std::max(maxScore, static_cast<int>(rowH[off]));
        } else {
            rowH[off] = std::max(left + (inGap ? kGapExtension : kGapStart), 0);
            rowC[off] = 0;
            inGap = true;
        }
        left = rowH[off];
    }
    for (size_t p = 1; p < m; ++p) {
        // Swaps only the pointers: the finished row becomes the one before, and the older one is
        // overwritten.
        std::swap(prevH, rowH);
        std::swap(prevC, rowC);
        const size_t start = firsts[p];
        // The row still holds values from an earlier pass. The cells left of `start` must be
        // cleared, because the next row reads diagonally from them.
        std::fill(rowH, rowH + (start - first), 0);
        std::fill(rowC, rowC + (start - first), 0);
        inGap = false;
        for (size_t col = start; col <= last; ++col) {
            const size_t off = col - first;
            const int32_t hLeft = off > 0 ? rowH[off - 1] : 0;
            // s2 is the score if this character is skipped, s1 the score if it matches and extends
            // the cell diagonally before it.
            const int s2 = hLeft + (inGap ? kGapExtension : kGapStart);
            int s1 = 0;
            int consecutive = 0;
            if (text[col] == pattern[p]) {
                const int32_t hDiag = off > 0 ? prevH[off - 1] : 0;
                const int32_t cDiag = off > 0 ? prevC[off - 1] : 0;
                s1 = hDiag + kScoreMatch;
                int b = bonus[col];
                consecutive = cDiag + 1;
                if (consecutive > 1) {
                    // Reads the bonus at the start of the run: at column 5 with a count of 3 that
                    // is column 3. A stronger boundary here begins a new run instead of inheriting
                    // it.
                    const int fb = bonus[col - static_cast<size_t>(consecutive) + 1];
                    if (b >= kBonusBoundary && b > fb)
                        consecutive = 1;
                    else
                        b = std::max({b, kBonusConsecutive, fb});
                }
                // When skipping scores higher than matching, the count is reset so that the next
                // column does not continue a run that the best path does not use.
                if (s1 + b < s2) {
                    s1 += bonus[col];
                    consecutive = 0;
                } else {
                    s1 += b;
                }
            }
            rowC[off] = consecutive;
            // Decides whether the next skipped column opens a gap at 3 or extends one at 1.
            inGap = s1 < s2;
            const int score = std::max({s1, s2, 0});
            // Only the last row stands for the whole pattern. For "ab" at the start of a text, its
            // cell is 36 + 16 + 10 = 62, the same as GreedyScore gives.
            if (p == m - 1)
                maxScore = std::max(maxScore, score);
            rowH[off] = score;
        }
    }
    return maxScore;
}

} // namespace Detail
