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
    // The source texts are Korean: Qt's own words are then Korean too, so that each window speaks one language.
    const std::string chosen = ProgramLanguage();
    const std::string language = chosen.empty() ? std::string(kSourceLanguage) : chosen;
    if (IsEnglish(language))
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
