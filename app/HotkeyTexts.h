// SPDX-License-Identifier: MIT
// What the program says about its desktop-wide key.
#pragma once

namespace HotkeyTexts {

// How the desktop lists the quick window's key among the program's shortcuts.
inline constexpr const char* kFindDescription = "빠른 실행 창 열기";

// Told once where the desktop gives programs no key of their own or the user declined it.
inline constexpr const char* kBindItYourself =
    "이 데스크톱에서는 빠른 실행 창의 단축키를 등록하지 못했습니다. 데스크톱의 키보드 설정에서 새 단축키를 "
    "추가하고 명령에 'Quillrun --find'를 입력하십시오.";

} // namespace HotkeyTexts
