; SPDX-License-Identifier: MIT
; The installer's own texts, in the languages of NSIS's language files that it carries; NSIS picks the one of the
; system's display language.
LangString SignInSection ${LANG_ENGLISH} "Start at sign-in"
LangString SignInSection ${LANG_KOREAN} "로그인할 때 시작"
LangString EndingQuillrun ${LANG_ENGLISH} "Asking the running Quillrun to end..."
LangString EndingQuillrun ${LANG_KOREAN} "실행 중인 Quillrun에 종료를 요청하는 중..."
LangString QuillrunStillRunning ${LANG_ENGLISH} "Quillrun is still running. End it (it may be asking whether to save its list), then choose Retry. Cancel stops here and changes nothing."
LangString QuillrunStillRunning ${LANG_KOREAN} "Quillrun이 아직 실행 중입니다. Quillrun을 끝낸 다음(목록을 저장할지 묻고 있을 수 있습니다) 다시 시도를 누르십시오. 취소를 누르면 아무것도 바꾸지 않고 멈춥니다."
LangString NotRemoved ${LANG_ENGLISH} "Quillrun could not be removed: $INSTDIR\Quillrun.exe is in use. Nothing was changed."
LangString NotRemoved ${LANG_KOREAN} "Quillrun을 제거할 수 없습니다. $INSTDIR\Quillrun.exe 파일을 사용 중입니다. 아무것도 바뀌지 않았습니다."
LangString NeedsAdministrator ${LANG_ENGLISH} "Installing for all users needs an administrator: run the installer as administrator, or without /AllUsers."
LangString NeedsAdministrator ${LANG_KOREAN} "모든 사용자용으로 설치하려면 관리자 권한이 필요합니다. 관리자 권한으로 실행하거나 /AllUsers 없이 실행하십시오."
