// SPDX-License-Identifier: MIT
#include "vorn/ContentHash.h"

#include <cstring>

namespace Vorn {

namespace {

constexpr uint64_t kSpread = 0xc2b2ae3d27d4eb4fu;
constexpr uint64_t kMultiplier = 0x9e3779b185ebca87u;

uint64_t Load(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The word spread upwards, turned so its high bits come low, and spread again: a bit of the word moves half of the
// lane's bits.
uint64_t Mix(uint64_t lane, uint64_t word)
{
    lane += word * kSpread;
    lane = (lane << 31) | (lane >> 33);
    return lane * kMultiplier;
}

// Every bit of the state moves every bit of the result.
uint64_t Finish(uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53u;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

// Eight bytes at a time in four independent lanes, so that the multiplications overlap: a list file of a few
// megabytes is hashed in well under a millisecond. The length goes in first, so that a file cut short never shares
// a hash with its start.
uint64_t ContentHash(std::string_view bytes)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    uint64_t lanes[4] = {0xcbf29ce484222325u ^ bytes.size(), 0x84222325cbf29ce4u, 0x100000001b3u, 0x1b300000001u};
    for (; end - at >= 32; at += 32)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = Mix(lanes[lane], Load(at + 8 * lane));
    uint64_t hash = Mix(Mix(Mix(Mix(0, lanes[0]), lanes[1]), lanes[2]), lanes[3]);
    for (; end - at >= 8; at += 8)
        hash = Mix(hash, Load(at));
    uint64_t tail = 0;
    std::memcpy(&tail, at, static_cast<size_t>(end - at));
    return Finish(Mix(hash, tail));
}

} // namespace Vorn
