// SPDX-License-Identifier: MIT
#include "vorn/ContentHash.h"

namespace Vorn {

// FNV-1a over the bytes; the length goes in last, so that a file cut short never shares a hash with its start.
uint64_t ContentHash(std::string_view bytes)
{
    constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325u;
    constexpr uint64_t kPrime = 0x100000001b3u;
    uint64_t hash = kOffsetBasis;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= kPrime;
    }
    uint64_t size = bytes.size();
    for (int shift = 0; shift < 64; shift += 8) {
        hash ^= (size >> shift) & 0xffu;
        hash *= kPrime;
    }
    return hash;
}

} // namespace Vorn
