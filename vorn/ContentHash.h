// SPDX-License-Identifier: MIT
// A file's contents told apart by a 64-bit hash: two reads give the same hash exactly when their bytes are the same
// (but for a chance of 2^-64), whatever the file's name, times or links. Not a defence against crafted collisions.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vorn {

uint64_t ContentHash(std::string_view bytes);

} // namespace Vorn
