// SPDX-License-Identifier: MIT
#include "config/detail/XmlEscape.h"

#include "config/CodePage.h"
#include "config/detail/PlainPrefix.h"

#include <cstring>

namespace Config::detail {

namespace {

static_assert(sizeof "&quot;" - 1 <= kCp949Growth);

// The entity of a markup character.
std::string_view EntityOf(char markup)
{
    return markup == '&' ? "&amp;" : markup == '<' ? "&lt;" : "&quot;";
}

// The rest of WriteEscapedCp949's text, from its first byte that is not plain on. Out of line, so that text that is
// plain all through pays for none of its set-up.
[[gnu::noinline]] char* WriteFromSpecial(char* out, std::string_view text)
{
    for (;;) {
        // Markup, or characters beyond ASCII, which hold none.
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            const std::string_view entity = EntityOf(text.front());
            std::memcpy(out, entity.data(), entity.size());
            out += entity.size();
            text.remove_prefix(1);
        } else {
            out = WriteNonAsciiCp949(out, text);
        }
        const size_t plain = PlainPrefix<PlainUntil::NonAsciiOrMarkup>(text, out);
        out += plain;
        text.remove_prefix(plain);
        if (text.empty())
            return out;
    }
}

} // namespace

char* WriteEscapedCp949(char* out, std::string_view text)
{
    const size_t plain = PlainPrefix<PlainUntil::NonAsciiOrMarkup>(text, out);
    if (plain == text.size())
        return out + plain;
    return WriteFromSpecial(out + plain, text.substr(plain));
}

} // namespace Config::detail
