// SPDX-License-Identifier: MIT
// The '&' access-key marks of the program's texts: how a control shows them and how a screen reader is told them.
#pragma once

#include <QString>

namespace Platform {

// True when `text` marks an access key: a '&' before anything but another '&'.
bool HasAccessKey(const QString& text);
// The text as a static control without a following control shows it: "&&" as '&', a lone '&' dropped.
QString WithoutAccessKeys(const QString& text);
// `text` with every '&' doubled, so that a control that reads access keys shows it as it is.
QString EscapeAccessKeys(QString text);
// The text a screen reader says for a control's text with access-key marks: the marks dropped, and an access key
// written apart in parentheses ("찾기 (&F)") dropped whole, since the reader says the key on its own.
QString AccessibleText(const QString& text);

} // namespace Platform
