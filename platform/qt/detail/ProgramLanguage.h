// SPDX-License-Identifier: MIT
// The program's language on the Linux desktop: chosen from the environment, with the catalogs beside the executable
// in a build or below its prefix once installed. The executable and the front-end module each carry their own copy
// of the program's libraries, so each chooses at its start, alike.
#pragma once

namespace Platform::Detail {

void UseProgramLanguage();

} // namespace Platform::Detail
