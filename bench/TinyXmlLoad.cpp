// SPDX-License-Identifier: MIT
// TinyXML's own load of a file, and nothing else: the floor that bench/list-at-cap.sh holds a list's load against.
// Usage: quillrun_tinyxml_load FILE   (exit 1 when TinyXML refuses it)
#include <tinyxml.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    TiXmlDocument document;
    if (!document.LoadFile(argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[1], document.ErrorDesc());
        return 1;
    }
    return document.RootElement() ? 0 : 1;
}
