// SPDX-License-Identifier: MIT
#include "app/SignInStart.h"

namespace {

using Problem = Platform::AutostartResult::Problem;

// The words of each problem, for the window and for the command line.
struct ProblemTexts {
    Problem problem;
    std::string_view window;
    std::string_view commandLine;
};

constexpr ProblemTexts kProblemTexts[] = {
    {Problem::NotOurs, N_("로그인할 때 시작하는 항목(%s)을 이 프로그램이 만들지 않아서 그대로 두었습니다."),
     N_("the sign-in entry %s was not made by Quillrun; it was left as it is")},
    {Problem::FolderNotOwn, N_("자동 시작 폴더(%s)가 다른 사용자의 것이어서 아무것도 쓰지 않았습니다."),
     N_("the autostart folder %s belongs to another user; nothing was written")},
    {Problem::FolderOpenToOthers, N_("다른 사용자도 자동 시작 폴더(%s)에 쓸 수 있어서 아무것도 쓰지 않았습니다."),
     N_("other users may write in the autostart folder %s; nothing was written")},
    {Problem::CannotWrite, N_("로그인할 때 시작하는 항목을 바꿀 수 없습니다: %s: %s"),
     N_("cannot change the sign-in entry %s: %s")},
};

std::string ProblemText(const Platform::AutostartResult& result, bool commandLine)
{
    for (const ProblemTexts& texts : kProblemTexts) {
        if (texts.problem == result.problem)
            return FormatText(Tr(commandLine ? texts.commandLine : texts.window), {result.place, result.systemError});
    }
    return {};
}

} // namespace

std::string SignInFailureMessage(const Platform::AutostartResult& result)
{
    return ProblemText(result, false);
}

void CSignInItem::Append(Platform::IDialogWindow& window) const
{
    if (!m_autostart)
        return;
    window.AppendSystemMenuItem(kCommand, Tr(kMenuSignInStart));
    Refresh(window);
}

void CSignInItem::Refresh(Platform::IDialogWindow& window) const
{
    if (m_autostart)
        window.CheckSystemMenuItem(kCommand, m_autostart->State() == Platform::AutostartState::On);
}

std::string CSignInItem::Toggle(Platform::IDialogWindow& window)
{
    if (!m_autostart)
        return {};
    const Platform::AutostartResult result = m_autostart->Set(m_autostart->State() != Platform::AutostartState::On);
    Refresh(window);
    return result ? std::string() : SignInFailureMessage(result);
}

CommandOutcome SetSignInStart(Platform::IAutostart& autostart, bool on)
{
    CommandOutcome outcome;
    if (const Platform::AutostartResult result = autostart.Set(on); !result) {
        outcome.status = 1;
        outcome.error = ProblemText(result, true) + '\n';
    }
    return outcome;
}
