// SPDX-License-Identifier: MIT
// Sorting a long list by name without comparing whole names at every step.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace detail {

// The positions of `names` in name order (CompareNames); names that sort alike keep their order.
std::vector<std::size_t> NameOrderPositions(std::span<const std::string_view> names);

} // namespace detail
