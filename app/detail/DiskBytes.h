// SPDX-License-Identifier: MIT
// A list file's bytes on disk read whole, or set against bytes known before without a copy of the file: a save
// looks twice at a file it usually finds unchanged, and a copy of a large list costs more than the look.
#pragma once

#include <string>
#include <string_view>

namespace detail {

enum class DiskBytes {
    Same,       // the file holds exactly the bytes given (only from CompareDiskBytes)
    Differs,    // the file holds other bytes (only from CompareDiskBytes)
    Read,       // the file's bytes were read (only from ReadDiskBytes)
    Missing,    // nothing stands at the name
    Unreadable, // something stands there that cannot be read as a list file: not a regular file, closed to us,
                // larger than any list file, or a read failed
};

// Reads the regular file at `path` (a link followed) whole into `bytes`: Read, Missing or Unreadable, with `bytes`
// empty unless Read.
DiskBytes ReadDiskBytes(const std::string& path, std::string& bytes);
// Whether the regular file at `path` (a link followed) holds exactly `expected`, byte for byte, to its end: Same,
// Differs, Missing or Unreadable. It is read in small pieces and no further than its first difference.
DiskBytes CompareDiskBytes(const std::string& path, std::string_view expected);

} // namespace detail
