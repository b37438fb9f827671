// SPDX-License-Identifier: MIT
#include "app/Resources.h"

#include "app/Texts.h"

namespace Resources {

using Platform::ControlKind;

const Platform::DialogTemplate& MainDialog()
{
    static const Platform::DialogTemplate dialog{
        kIdMainDialog,
        "Quillrun",
        295,
        209,
        "MS Shell Dlg",
        9,
        true,
        true,
        true,
        {
            {kIdPath, ControlKind::Edit, "", 42, 23, 246, 12},
            {kIdParameter, ControlKind::Edit, "", 7, 49, 281, 12},
            {kIdPathLabel, ControlKind::Static, N_("프로그램 경로"), 43, 12, 77, 8, 0, false, kIdPath},
            {kIdParameterLabel, ControlKind::Static, N_("파라미터"), 9, 39, 29, 8, 0, false, kIdParameter},
            {kIdFindFile, ControlKind::PushButton, N_("파일 찾기 (&F)"), 187, 12, 49, 12},
            {kIdRun, ControlKind::DefPushButton, N_("바로가기 실행 (&E)"), 7, 173, 94, 12},
            {kIdSaveList, ControlKind::PushButton, N_("설정 저장 (&S)"), 102, 173, 89, 12},
            {kIdLoadList, ControlKind::PushButton, N_("설정 불러오기 (&L)"), 192, 173, 97, 12},
            {kIdShortcutList, ControlKind::ListBox, "", 7, 99, 228, 70},
            {kIdAdd, ControlKind::PushButton, N_("추가 (&A)"), 239, 98, 49, 22},
            {kIdRemove, ControlKind::PushButton, N_("제거 (&D)"), 240, 148, 48, 22},
            {kIdName, ControlKind::Edit, "", 7, 74, 281, 12},
            {kIdNameLabel, ControlKind::Static, N_("바로가기 이름"), 7, 64, 44, 9, 0, false, kIdName},
            {kIdModify, ControlKind::PushButton, N_("수정 (&M)"), 239, 123, 49, 22},
            {kIdListLabel, ControlKind::Static, N_("바로가기 목록"), 7, 89, 44, 9, 0, false, kIdShortcutList},
            {-1, ControlKind::Static, N_("현재 로드 중인 CFG 파일 :"), 7, 191, 81, 10, 0, false, kIdCurrentFile},
            {kIdCurrentFile, ControlKind::Static, "", 91, 191, 197, 10},
            {kIdFindFolder, ControlKind::PushButton, N_("폴더 찾기 (&D)"), 239, 12, 49, 12},
        },
    };
    return dialog;
}

const Platform::DialogTemplate& AboutBox()
{
    static const Platform::DialogTemplate dialog{
        kIdAboutBox,
        N_("Quillrun 정보"),
        235,
        55,
        "MS Shell Dlg",
        9,
        false,
        false,
        false,
        {
            {-1, ControlKind::Icon, "", 11, 17, 20, 20, kIdMainIcon},
            {-1, ControlKind::Static, "Quillrun Version 0.7", 40, 10, 119, 8, 0, true},
            {Platform::kIdOk, ControlKind::DefPushButton, N_("확인"), 178, 7, 50, 16},
        },
    };
    return dialog;
}

std::string_view ControlText(const Platform::DialogTemplate& dialog, int id)
{
    for (const Platform::ControlTemplate& control : dialog.controls) {
        if (control.id == id)
            return control.text;
    }
    return {};
}

std::string_view LoadString(int id)
{
    return id == kIdsAboutBox ? N_("Quillrun 정보(&A)...") : "";
}

} // namespace Resources
