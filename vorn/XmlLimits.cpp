// SPDX-License-Identifier: MIT
#include "vorn/XmlLimits.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace Vorn {

namespace {

// Every step below is the step of TinyXML 2.6.2's parser of the same name (tinyxmlparser.cpp), reduced to where
// it goes on in the text: the same tests in the same order, nullptr where the parser gives up. Nothing is built;
// the nodes the parser would build are counted. Only the depth of open elements is kept in a list instead of the
// parser's recursion.
class CTinyXmlScan {
public:
    CTinyXmlScan(const XmlLimits& limits, XmlEncoding encoding)
        : m_limits(limits), m_encoding(encoding == XmlEncoding::Utf8 ? Encoding::Utf8 : Encoding::Unknown)
    {}

    // The document: its top-level nodes, up to the first thing that is not markup.
    bool Fits(const char* p)
    {
        if (!p || !*p)
            return true;
        if (m_encoding == Encoding::Unknown && StartsWith(p, "\xEF\xBB\xBF"))
            m_encoding = Encoding::Utf8;
        p = SkipWhiteSpace(p);
        while (p && *p) {
            const Kind kind = Identify(p);
            if (kind == Kind::None)
                break;
            // The first top-level declaration names the encoding of everything after it, unless the caller or a
            // byte-order mark already did.
            const bool decides = kind == Kind::Declaration && m_encoding == Encoding::Unknown;
            std::string declared;
            p = kind == Kind::Element ? Element(p) : Node(kind, p, decides ? &declared : nullptr);
            if (m_refused)
                return false;
            if (decides)
                m_encoding = !declared.c_str()[0] || StartsWith(declared.c_str(), "utf-8", true) ||
                                     StartsWith(declared.c_str(), "utf8", true)
                                 ? Encoding::Utf8
                                 : Encoding::Legacy;
            p = SkipWhiteSpace(p);
        }
        return true;
    }

private:
    enum class Encoding { Unknown, Utf8, Legacy };
    enum class Kind { None, Declaration, Comment, Cdata, Unknown, Element };

    static bool IsWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    // The parser takes every byte from 127 up for a letter.
    static bool IsAlpha(unsigned char c) { return c >= 127 || std::isalpha(c); }
    static bool IsAlphaNum(unsigned char c) { return c >= 127 || std::isalnum(c); }
    static int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

    static bool StartsWith(const char* p, std::string_view tag, bool ignoreCase = false)
    {
        for (const char t : tag) {
            if (!*p || (ignoreCase ? Lower(*p) != Lower(t) : *p != t))
                return false;
            ++p;
        }
        return true;
    }

    // The length the parser gives the character starting with `lead`.
    int CharacterLength(unsigned char lead) const
    {
        if (m_encoding != Encoding::Utf8)
            return 1;
        return lead >= 0xC2 && lead <= 0xDF   ? 2
               : lead >= 0xE0 && lead <= 0xEF ? 3
               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                              : 1;
    }

    std::nullptr_t Refused()
    {
        m_refused = true;
        return nullptr;
    }
    bool Within(size_t count, size_t limit)
    {
        if (count > limit)
            m_refused = true;
        return !m_refused;
    }
    bool AddNode() { return Within(++m_nodes, m_limits.nodes); }
    bool AddElement() { return Within(++m_elements, m_limits.elements) && AddNode(); }
    const char* SkipWhiteSpace(const char* p) const
    {
        if (!p || !*p)
            return nullptr;
        if (m_encoding == Encoding::Utf8) {
            // Byte-order marks and the two non-characters U+FFFE and U+FFFF pass for white space.
            while (*p) {
                if (StartsWith(p, "\xEF\xBB\xBF") || StartsWith(p, "\xEF\xBF\xBE") || StartsWith(p, "\xEF\xBF\xBF"))
                    p += 3;
                else if (IsWhiteSpace(*p))
                    ++p;
                else
                    break;
            }
        } else {
            while (*p && IsWhiteSpace(*p))
                ++p;
        }
        return p;
    }

    static const char* ReadName(const char* p)
    {
        if (!p || !*p || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return nullptr;
        while (*p && (IsAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':'))
            ++p;
        return p;
    }

    // A character reference or entity at `p`. A numeric reference runs to the next ';' and is read backwards from
    // there to its 'x' or '#', so it may take in any text, quotes and '<' included, that ends in "x;" or "#;".
    // An unknown entity is the '&' alone, which the parser drops from the value.
    static const char* GetEntity(const char* p, std::string* value)
    {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char* q = std::strchr(p + (hex ? 3 : 2), ';');
            if (!q)
                return nullptr;
            const char* const end = q + 1;
            unsigned long code = 0;
            unsigned scale = 1;
            for (--q; *q != (hex ? 'x' : '#'); --q) {
                const char c = *q;
                unsigned digit = 0;
                if (c >= '0' && c <= '9')
                    digit = static_cast<unsigned>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = static_cast<unsigned>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = static_cast<unsigned>(c - 'A' + 10);
                else
                    return nullptr;
                code += scale * digit;
                scale *= hex ? 16 : 10;
            }
            // Values are only read while the encoding is not known, when the parser keeps the code's low byte.
            if (value)
                value->push_back(static_cast<char>(code));
            return end;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [name, character] : kEntities) {
            if (StartsWith(p, name)) {
                if (value)
                    value->push_back(character);
                return p + name.size();
            }
        }
        return p + 1;
    }

    // One character of a value or text. In UTF-8 the parser steps over a whole sequence by its first byte,
    // whatever follows, also over the end of the text, where it would read on past the buffer: refused.
    const char* GetChar(const char* p, std::string* value)
    {
        const int length = CharacterLength(static_cast<unsigned char>(*p));
        if (length == 1) {
            if (*p == '&')
                return GetEntity(p, value);
            if (value)
                value->push_back(*p);
            return p + 1;
        }
        for (int i = 1; i < length; ++i) {
            if (!p[i])
                return Refused();
        }
        if (value)
            value->append(p, static_cast<size_t>(length));
        return p + length;
    }

    const char* ReadText(const char* p, bool trimWhiteSpace, std::string_view endTag, std::string* text)
    {
        if (text)
            text->clear();
        if (!trimWhiteSpace || !TiXmlBase::IsWhiteSpaceCondensed()) {
            while (p && *p && !StartsWith(p, endTag))
                p = GetChar(p, text);
        } else {
            p = SkipWhiteSpace(p);
            while (p && *p && !StartsWith(p, endTag))
                p = IsWhiteSpace(*p) ? p + 1 : GetChar(p, nullptr);
        }
        if (p && *p)
            p += endTag.size();
        return p && *p ? p : nullptr;
    }

    Kind Identify(const char* p) const
    {
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return Kind::None;
        if (StartsWith(p, "<?xml", true))
            return Kind::Declaration;
        if (StartsWith(p, "<!--"))
            return Kind::Comment;
        if (StartsWith(p, "<![CDATA["))
            return Kind::Cdata;
        if (StartsWith(p, "<!"))
            return Kind::Unknown;
        if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
            return Kind::Element;
        return Kind::Unknown;
    }

    // Any node but an element.
    const char* Node(Kind kind, const char* p, std::string* declaredEncoding)
    {
        if (!AddNode())
            return nullptr;
        switch (kind) {
        case Kind::Declaration:
            return Declaration(p, declaredEncoding);
        case Kind::Comment:
            return Comment(p);
        case Kind::Cdata:
            return Cdata(p);
        default:
            return Unknown(p);
        }
    }

    const char* Attribute(const char* p, std::string* value)
    {
        p = SkipWhiteSpace(p);
        if (!p || !*p)
            return nullptr;
        p = ReadName(p);
        if (!p || !*p)
            return nullptr;
        p = SkipWhiteSpace(p);
        if (!p || !*p || *p != '=')
            return nullptr;
        p = SkipWhiteSpace(p + 1);
        if (!p || !*p)
            return nullptr;
        if (*p == '\'' || *p == '"')
            return ReadText(p + 1, false, std::string_view(p, 1), value);
        if (value)
            value->clear();
        while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return nullptr;
            if (value)
                value->push_back(*p);
            ++p;
        }
        return p;
    }

    // "<?xml" up to the first '>' outside the values of its version, encoding and standalone attributes.
    const char* Declaration(const char* p, std::string* encoding)
    {
        p = SkipWhiteSpace(p);
        if (!p || !*p || !StartsWith(p, "<?xml", true))
            return nullptr;
        p += 5;
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = SkipWhiteSpace(p);
            if (!p || !*p)
                break;
            if (StartsWith(p, "version", true) || StartsWith(p, "standalone", true)) {
                p = Attribute(p, nullptr);
            } else if (StartsWith(p, "encoding", true)) {
                p = Attribute(p, encoding);
            } else {
                while (*p && *p != '>' && !IsWhiteSpace(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    const char* Comment(const char* p) const
    {
        p = SkipWhiteSpace(p);
        if (!p || !StartsWith(p, "<!--"))
            return nullptr;
        p += 4;
        while (*p && !StartsWith(p, "-->"))
            ++p;
        return *p ? p + 3 : p;
    }

    const char* Cdata(const char* p)
    {
        if (!StartsWith(p, "<![CDATA["))
            return nullptr;
        p += 9;
        while (*p && !StartsWith(p, "]]>"))
            ++p;
        return ReadText(p, false, "]]>", nullptr);
    }

    // Anything else that starts with '<', "<!DOCTYPE" among them: up to the first '>', or to the end.
    const char* Unknown(const char* p) const
    {
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return nullptr;
        ++p;
        while (*p && *p != '>')
            ++p;
        return *p == '>' ? p + 1 : p;
    }

    // Text between markup, up to the next '<'.
    const char* Text(const char* p)
    {
        p = ReadText(p, true, "<", nullptr);
        return p ? p - 1 : nullptr;
    }

    // An element's start tag with its attributes, the element at `level`; `empty` for one that ends in "/>",
    // `name` its name. The parser has built the element and gone a level deeper before it reads the tag.
    const char* StartTag(const char* p, size_t level, bool& empty, std::string_view& name)
    {
        if (!Within(level, m_limits.depth) || !AddElement())
            return nullptr;
        p = SkipWhiteSpace(p);
        if (!p || *p != '<')
            return nullptr;
        p = SkipWhiteSpace(p + 1);
        const char* const start = p;
        p = ReadName(p);
        if (!p || !*p)
            return nullptr;
        name = std::string_view(start, static_cast<size_t>(p - start));
        size_t attributes = 0;
        for (;;) {
            p = SkipWhiteSpace(p);
            if (!p || !*p)
                return nullptr;
            if (*p == '/') {
                empty = true;
                return p[1] == '>' ? p + 2 : nullptr;
            }
            if (*p == '>') {
                empty = false;
                return p + 1;
            }
            if (!Within(++attributes, m_limits.attributes) || !AddNode())
                return nullptr;
            p = Attribute(p, nullptr);
            if (!p || !*p)
                return nullptr;
        }
    }

    // "</name", white space and '>' for the element `name`; p is at "</".
    const char* EndTag(const char* p, std::string_view name) const
    {
        if (!StartsWith(p + 2, name))
            return nullptr;
        p = SkipWhiteSpace(p + 2 + name.size());
        return p && *p == '>' ? p + 1 : nullptr;
    }

    // An element with everything inside it. The parser reads a child element by recursing into it; here it
    // is pushed on `open` and its end tag pops it, so no text can make this deeper than the list.
    const char* Element(const char* p)
    {
        bool empty = false;
        std::string_view name;
        p = StartTag(p, 1, empty, name);
        if (!p || empty)
            return p;
        std::vector<std::string_view> open{name};
        const char* withWhiteSpace = p;
        p = SkipWhiteSpace(p);
        while (p && *p) {
            if (*p != '<') {
                p = AddNode() ? Text(TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace) : nullptr;
            } else if (StartsWith(p, "</")) {
                p = EndTag(p, open.back());
                open.pop_back();
                if (!p || open.empty())
                    return p;
            } else if (const Kind kind = Identify(p); kind != Kind::Element) {
                p = Node(kind, p, nullptr);
            } else {
                p = StartTag(p, open.size() + 1, empty, name);
                if (p && !empty)
                    open.push_back(name);
            }
            withWhiteSpace = p;
            p = SkipWhiteSpace(p);
        }
        // The text ended inside an element: the parser gives up.
        return nullptr;
    }

    const XmlLimits& m_limits;
    Encoding m_encoding;
    size_t m_nodes = 0;
    size_t m_elements = 0;
    bool m_refused = false;
};

} // namespace

bool FitsXmlLimits(const char* text, const XmlLimits& limits, XmlEncoding encoding)
{
    return CTinyXmlScan(limits, encoding).Fits(text);
}

} // namespace Vorn
