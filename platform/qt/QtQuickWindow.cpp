// SPDX-License-Identifier: MIT
#include "platform/qt/QtQuickWindow.h"

#include "platform/qt/QtActivation.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtWindowSystem.h"

#include <QAccessible>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Platform {

namespace {

constexpr int kWindowWidth = 640;
constexpr int kRowHeight = 44;
constexpr int kVisibleRows = 9;
constexpr int kMargin = 8;
constexpr int kPathRole = Qt::UserRole + 1;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

// A result row: the icon, the name and below it the path, dimmer.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const QRect area = option.rect.adjusted(kMargin, 0, -kMargin, 0);
        const int iconSize = kStandardIconSize;
        const QRect iconRect(area.left(), area.top() + (area.height() - iconSize) / 2, iconSize, iconSize);
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);

        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
        QColor nameColor = option.palette.color(textRole);
        QColor pathColor = nameColor;
        pathColor.setAlphaF(0.6f);
        const QRect textRect = area.adjusted(iconSize + kMargin, 2, 0, -2);
        const int half = textRect.height() / 2;
        painter->save();
        painter->setPen(nameColor);
        const QFontMetrics metrics(option.font);
        painter->drawText(QRect(textRect.left(), textRect.top(), textRect.width(), half),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width()));
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(pathColor);
        painter->drawText(
            QRect(textRect.left(), textRect.top() + half, textRect.width(), textRect.height() - half),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(index.data(kPathRole).toString(), Qt::ElideMiddle, textRect.width()));
        painter->restore();
    }
};

} // namespace

QtQuickField::QtQuickField(IQuickWindowEvents& events, QWidget* parent) : QLineEdit(parent), m_events(events)
{
    // Only what the user put in is reported, typed or set through the accessibility bus (which edits by replacing
    // the text): a text the program puts in is not.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_inInputMethod && !m_replacing)
            ReportText();
    });
}

QString QtQuickField::FieldText() const
{
    if (m_preedit.isEmpty())
        return text();
    QString shown = text();
    shown.insert(qBound(0, cursorPosition(), static_cast<int>(shown.size())), m_preedit);
    return shown;
}

void QtQuickField::Replace(const QString& text)
{
    if (IsComposing()) {
        QGuiApplication::inputMethod()->reset();
        m_preedit.clear();
    }
    m_replacing = true;
    setText(text);
    m_replacing = false;
}

void QtQuickField::ReportText()
{
    m_events.OnQuickTextChanged(ToUtf8(FieldText()));
}

void QtQuickField::inputMethodEvent(QInputMethodEvent* event)
{
    // QLineEdit reports a commit as an edit of its own text while the old composition is still known here: one
    // report after the event instead, with the text as it now shows.
    m_inInputMethod = true;
    QLineEdit::inputMethodEvent(event);
    m_inInputMethod = false;
    m_preedit = event->preeditString();
    ReportText();
}

bool QtQuickField::event(QEvent* event)
{
    // Tab moves the choice, not the focus.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && HandleCommandKey(*key))
            return true;
    }
    return QLineEdit::event(event);
}

void QtQuickField::keyPressEvent(QKeyEvent* event)
{
    if (HandleCommandKey(*event))
        event->accept();
    else
        QLineEdit::keyPressEvent(event);
}

bool QtQuickField::HandleCommandKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const std::string text = ToUtf8(FieldText());
    const auto command = [&](QuickCommand which, std::size_t number = 0) {
        m_events.OnQuickCommand(which, number, text);
        return true;
    };
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        return command(QuickCommand::Previous);
    case Qt::Key_Down:
        return command(QuickCommand::Next);
    case Qt::Key_Tab:
        return command(modifiers & Qt::ShiftModifier ? QuickCommand::Previous : QuickCommand::Next);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return command(modifiers & Qt::ControlModifier ? QuickCommand::ShowInDialog : QuickCommand::Start);
    case Qt::Key_Escape:
        return command(QuickCommand::Close);
    default:
        break;
    }
    if (modifiers == Qt::AltModifier && event.key() >= Qt::Key_1 && event.key() <= Qt::Key_9)
        return command(QuickCommand::StartNumber, static_cast<std::size_t>(event.key() - Qt::Key_0));
    return false;
}

QtQuickWindow::QtQuickWindow(std::string_view title, std::string_view resultsName, IQuickWindowEvents& events,
                             const QtWindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_events(events),
      m_windowSystem(windowSystem), m_field(new QtQuickField(events, this)), m_results(new QListView(this)),
      m_model(new QStandardItemModel(this)), m_message(new QLabel(this))
{
    setWindowTitle(ToQString(title));
    setObjectName(QStringLiteral("QuickWindow"));
    m_field->setAccessibleName(windowTitle());
    m_field->installEventFilter(this);

    m_results->setModel(m_model);
    m_results->setItemDelegate(new RowDelegate(m_results));
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setUniformItemSizes(true);
    m_results->setAccessibleName(ToQString(resultsName));
    connect(m_results, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_events.OnQuickRowActivated(static_cast<std::size_t>(index.row()), ToUtf8(m_field->FieldText()));
    });

    m_message->setVisible(false);
    m_message->setTextFormat(Qt::PlainText);
    // A notice may be longer than the window is wide.
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setContentsMargins(kMargin, 0, kMargin, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin / 2);
    layout->addWidget(m_field);
    layout->addWidget(m_message);
    layout->addWidget(m_results, 1);
    // A fixed size: Wayland's tiling compositors float such a window instead of tiling it.
    const int height = m_field->sizeHint().height() + kVisibleRows * kRowHeight + 3 * kMargin + 4;
    setFixedSize(kWindowWidth, height);
    setFocusProxy(m_field);
}

QtQuickWindow::~QtQuickWindow() = default;

void QtQuickWindow::CentreOnPointerScreen()
{
    // Where the compositor places windows (Wayland) no screen is known by the pointer, and placing does nothing.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void QtQuickWindow::Show(std::string_view text)
{
    const QString wanted = ToQString(text);
    if (m_field->FieldText() != wanted)
        m_field->Replace(wanted);
    if (!isVisible())
        CentreOnPointerScreen();
    show();
    m_field->setFocus(Qt::ActiveWindowFocusReason);
    m_field->end(false);
    ActivateWindow(*this, m_activationToken);
    m_activationToken.clear();
}

void QtQuickWindow::Hide()
{
    hide();
}

bool QtQuickWindow::IsVisible() const
{
    return isVisible();
}

void QtQuickWindow::SetRows(const std::vector<QuickRow>& rows, std::size_t chosen, std::string_view message)
{
    // The same rows stay, so only a change of the chosen one is a change for a screen reader.
    if (rows != m_rows) {
        m_model->clear();
        for (const QuickRow& row : rows) {
            auto* item = new QStandardItem(ToQIcon(row.icon), ToQString(row.name));
            item->setData(ToQString(row.path), kPathRole);
            item->setToolTip(ToQString(row.path));
            item->setData(ToQString(row.path), Qt::AccessibleDescriptionRole);
            m_model->appendRow(item);
        }
        m_rows = rows;
    }
    if (chosen < rows.size())
        m_results->setCurrentIndex(m_model->index(static_cast<int>(chosen), 0));
    m_message->setText(ToQString(message));
    m_message->setVisible(rows.empty() && !message.empty());
    Announce(false);
}

void QtQuickWindow::Announce(bool again)
{
    // The keyboard focus stays in the field, and a screen reader follows the chosen row as the focus: Qt tells it as
    // the current row changes. Without rows the line shown instead is the focus, or the field itself.
    if (!m_field->hasFocus() || !QAccessible::isActive())
        return;
    const QModelIndex current = m_results->currentIndex();
    if (current.isValid()) {
        m_announcedLine.reset();
        if (again) {
            QAccessibleEvent event(m_results, QAccessible::Focus);
            event.setChild(current.row());
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    const QString line = m_message->isVisible() ? m_message->text() : QString();
    const bool changed = m_announcedLine != line;
    m_announcedLine = line;
    // After the field's own focus the field needs no telling again.
    if (again ? line.isEmpty() : !changed)
        return;
    QAccessibleEvent event(line.isEmpty() ? static_cast<QObject*>(m_field) : m_message, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

bool QtQuickWindow::eventFilter(QObject* watched, QEvent* event)
{
    // After the field's own focus, which Qt tells, what is chosen.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this, [this] { Announce(true); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void QtQuickWindow::ShowMessageBox(std::string_view text, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    m_windowSystem.ApplicationTitle(), ToQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtQuickWindow::RequestOpen(const QString& text, const QByteArray& activationToken)
{
    m_activationToken = activationToken;
    m_events.OnQuickOpenRequested(ToUtf8(text));
}

bool QtQuickWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        m_events.OnQuickFocusLost();
    return QWidget::event(event);
}

} // namespace Platform
