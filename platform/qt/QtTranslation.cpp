// SPDX-License-Identifier: MIT
#include "platform/qt/QtTranslation.h"

#include "app/Texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Platform {

namespace {

const QString kTranslatorName = QStringLiteral("QtTranslation");

bool IsEnglish(const std::string& language)
{
    return language == "en" || language.starts_with("en_") || language.starts_with("en@");
}

} // namespace

void InstallQtTranslation()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly))
        return;
    const std::string language = ProgramLanguage();
    if (language.empty() || IsEnglish(language))
        return;
    auto* translator = new QTranslator(application);
    translator->setObjectName(kTranslatorName);
    // "qtbase_de_AT" falls back to "qtbase_de" by itself.
    if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace Platform
