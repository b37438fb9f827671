// SPDX-License-Identifier: MIT
#include "platform/qt/QtDialogWindow.h"

#include "app/Texts.h"
#include "platform/qt/QtAccessKeys.h"
#include "platform/qt/QtActivation.h"
#include "platform/qt/QtDropTarget.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtListBox.h"
#include "platform/qt/QtListModel.h"
#include "platform/qt/QtWindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <limits>

namespace Platform {

namespace {

// The low four bits of a system command are the window system's own.
constexpr unsigned kSysCommandMask = 0xFFF0;

// The length is passed explicitly because a string_view need not end in a zero. An empty view
// gives an empty string.
QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialog)
{
    // A window of its own gets a task-bar entry; a dialog stays with its parent. Neither can be maximised.
    Qt::WindowFlags flags = dialog.taskbarButton ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint switches off Qt's default title-bar buttons, so only the hints named
    // here and the optional minimise button below appear.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Windows' MulDiv: the product divided with rounding half away from zero.
int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits, as two ints can overflow one. With a positive denominator,
    // as ToPixels passes, MulDiv(5, 6, 4) is (30 + 2) / 4 = 8 for 7.5, and MulDiv(-5, 6, 4) is -8:
    // the negative branch rounds the magnitude and puts the sign back.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

bool TakesTabFocus(const QWidget& widget)
{
    // Tests the bit rather than comparing policies, since StrongFocus and WheelFocus contain
    // TabFocus as well. Labels keep Qt's default of no focus, so static texts and icons fail this
    // test.
    return (widget.focusPolicy() & Qt::TabFocus) != 0;
}

// What a screen reader says for the text a static control shows.
QString SpokenText(const QLabel& label)
{
    return label.buddy() ? AccessibleText(label.text()) : label.text();
}

} // namespace

// The steps in the body depend on each other: the font gives the base units, the base units give
// the window size, and CreateControls places the controls with them. `events` is kept by address
// and so has to outlive its use by this window.
QtDialogWindow::QtDialogWindow(const DialogTemplate& dialog, IDialogEvents& events, const QtWindowSystem& windowSystem,
                               QtDialogWindow* parent)
    : QDialog(parent, WindowFlagsFor(dialog)), m_template(dialog), m_events(&events), m_windowSystem(windowSystem),
      m_tray(
          *this,
          [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
              PostMessage(message, wParam, lParam);
          },
          [this](int id) {
              // Queued, so the command runs from the event loop after the tray's callback has
              // returned, and is dropped if the window is destroyed first.
              QMetaObject::invokeMethod(
                  this, [this, id] { DeliverCommand(id, Notify::Clicked); }, Qt::QueuedConnection);
          })
{
    setWindowTitle(ToQString(dialog.caption));

    // The template's font is a Windows alias; the desktop's own user-interface font stands in, at its size.
    QFont font = QApplication::font();
    // A size of zero or less keeps the desktop's own size.
    if (dialog.fontPointSize > 0)
        font.setPointSize(dialog.fontPointSize);
    setFont(font);
    // Has to follow setFont: the base units must be measured in the font the controls inherit.
    const QFontMetrics metrics = fontMetrics();
    const int alphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half of the width per letter pair, rounded: 52 letters measuring 390 pixels give 390 / 26 =
    // 15, then (15 + 1) / 2 = 8 pixels for the average letter. The lower bound of 1 keeps controls
    // from collapsing to nothing with an odd font.
    m_baseX = std::max(1, (alphabetWidth / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());

    setFixedSize(ToPixels(0, 0, dialog.width, dialog.height).size());
    CreateControls();
}

QtDialogWindow::~QtDialogWindow()
{
    // Cleared before anything else is torn down: the Deliver methods and the signal handlers test
    // this pointer, so nothing that fires from here on reaches the program.
    m_events = nullptr;
    if (m_modalLoop)
        m_modalLoop->exit();
    m_tray.Clear();
    // The controls go while this object is whole: their last focus events and signals find m_events null.
    for (ControlEntry& entry : m_controls)
        delete entry.widget;
    m_controls.clear();
}

QRect QtDialogWindow::ToPixels(int x, int y, int width, int height) const
{
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 7 by 16, x = 10 gives 70 / 4 = 17.5, rounded to 18, and y = 10 gives
    // 160 / 8 = 20. Position and size are rounded separately.
    return QRect(MulDiv(x, m_baseX, 4), MulDiv(y, m_baseY, 8), MulDiv(width, m_baseX, 4), MulDiv(height, m_baseY, 8));
}

void QtDialogWindow::CreateControls()
{
    m_controls.reserve(m_template.controls.size());
    for (const ControlTemplate& control : m_template.controls) {
        ControlEntry entry{control.id, control.kind, nullptr, nullptr, ToQString(control.text)};
        entry.widget = CreateControl(control, entry);
        m_controls.push_back(entry);
    }

    // Template order is tab order.
    QWidget* previous = nullptr;
    for (const ControlEntry& entry : m_controls) {
        if (!TakesTabFocus(*entry.widget))
            continue;
        if (previous)
            setTabOrder(previous, entry.widget);
        previous = entry.widget;
    }

    // A static text's access key moves the focus to the next control that takes it, as on Windows. One that names a
    // control is that control's buddy too, so a screen reader knows them as label and labelled.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const ControlEntry& entry = m_controls[i];
        const ControlTemplate& control = m_template.controls[i];
        if (entry.kind != ControlKind::Static)
            continue;
        auto* label = static_cast<QLabel*>(entry.widget);
        ControlEntry* named = control.labelFor != 0 ? Find(control.labelFor) : nullptr;
        if (named)
            named->label = label;
        if (control.noPrefix)
            continue;
        QWidget* buddy = named ? named->widget : nullptr;
        if (HasAccessKey(entry.text)) {
            const auto next = std::find_if(m_controls.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_controls.end(),
                                           [](const ControlEntry& e) { return TakesTabFocus(*e.widget); });
            if (next != m_controls.end())
                buddy = next->widget;
        }
        label->setBuddy(buddy);
        label->setText(buddy ? entry.text : WithoutAccessKeys(entry.text));
    }
    for (const ControlEntry& entry : m_controls)
        NameForScreenReaders(entry);
}

void QtDialogWindow::NameForScreenReaders(const ControlEntry& entry)
{
    // Every name is made from the texts the window shows, so it changes with them.
    const QString label = entry.label ? SpokenText(*entry.label) : QString();
    switch (entry.kind) {
    case ControlKind::Edit:
    case ControlKind::ListBox:
        entry.widget->setAccessibleName(label);
        break;
    case ControlKind::Static:
        // A text named by another is read with it: a file's path after its caption.
        if (entry.label) {
            const QString own = SpokenText(*static_cast<QLabel*>(entry.widget));
            entry.widget->setAccessibleName(own.isEmpty() ? label : label + u' ' + own);
        }
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        entry.widget->setAccessibleName(AccessibleText(static_cast<QPushButton*>(entry.widget)->text()));
        break;
    case ControlKind::Icon:
        // The only pictures of the templates are the program's own icon.
        entry.widget->setAccessibleName(m_windowSystem.ApplicationTitle());
        break;
    }
}

void QtDialogWindow::TextChanged(const ControlEntry& changed)
{
    NameForScreenReaders(changed);
    for (const ControlEntry& entry : m_controls) {
        if (entry.label && entry.label == changed.widget)
            NameForScreenReaders(entry);
    }
}

QWidget* QtDialogWindow::CreateControl(const ControlTemplate& control, ControlEntry& entry)
{
    const QRect place = ToPixels(control.x, control.y, control.width, control.height);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->installEventFilter(this);
        widget = edit;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(entry.text);
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        // An icon control takes the icon's size, whatever the template says.
        auto* label = new QLabel(this);
        label->setPixmap(
            ToQIcon(Icon::FromResource(control.iconResource)).pixmap(QSize(kStandardIconSize, kStandardIconSize)));
        label->setGeometry(QRect(place.topLeft(), QSize(kStandardIconSize, kStandardIconSize)));
        return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(entry.text, this);
        button->setAutoDefault(true);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        if (control.id != -1) {
            const int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { DeliverCommand(id, Notify::Clicked); });
        }
        widget = button;
        break;
    }
    case ControlKind::ListBox: {
        auto* view = new QtListBox(this);
        entry.model = new QtListModel(view);
        view->setModel(entry.model);
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setTextElideMode(Qt::ElideNone);
        if (control.id != -1)
            ConnectList(control.id, *view);
        widget = view;
        break;
    }
    }
    widget->setGeometry(place);
    return widget;
}

void QtDialogWindow::ConnectList(int id, QListView& view)
{
    QItemSelectionModel* selection = view.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this, id](const QItemSelection& selected, const QItemSelection&) {
                // The list box never lets the user clear its selection; a clear that is the first half of a
                // screen reader's choice of an item is followed by that item's selection, which is reported.
                if (!m_events || m_programListChanges > 0 || selected.isEmpty())
                    return;
                DeliverCommand(id, Notify::SelChange);
            });
    // A double click reports the item selected first, as the press that began it would have.
    connect(&view, &QAbstractItemView::doubleClicked, this, [this, id, selection](const QModelIndex& index) {
        if (!m_events || !index.isValid())
            return;
        if (!selection->isSelected(index))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        DeliverCommand(id, Notify::DblClk);
    });
}

const QtDialogWindow::ControlEntry* QtDialogWindow::Find(int id) const
{
    // Controls without an id all carry -1, so a search for it would hit an arbitrary one.
    if (id == -1)
        return nullptr;
    // When an id occurs twice the first in template order wins. The returned pointer leads into
    // m_controls, which is filled once in CreateControls and not resized until the destructor.
    const auto found =
        std::find_if(m_controls.begin(), m_controls.end(), [id](const ControlEntry& entry) { return entry.id == id; });
    return found == m_controls.end() ? nullptr : &*found;
}

QtDialogWindow::ControlEntry* QtDialogWindow::Find(int id)
{
    // as_const selects the const overload; without it this function would call itself. Casting
    // const away is valid because this object is not const here.
    return const_cast<ControlEntry*>(std::as_const(*this).Find(id));
}

QWidget* QtDialogWindow::Control(int id) const
{
    const ControlEntry* entry = Find(id);
    return entry ? entry->widget : nullptr;
}

// An unknown id gives an empty string, just like an icon or a list box, so the caller cannot tell
// these apart from an empty text.
std::string QtDialogWindow::GetItemText(int id) const
{
    const ControlEntry* entry = Find(id);
    if (!entry)
        return {};
    switch (entry->kind) {
    case ControlKind::Edit:
        return static_cast<QLineEdit*>(entry->widget)->text().toStdString();
    case ControlKind::Static:
        // Taken from the entry and not from the label, whose text may have lost its '&' or had it
        // doubled.
        return entry->text.toStdString();
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return static_cast<QPushButton*>(entry->widget)->text().toStdString();
    case ControlKind::Icon:
    case ControlKind::ListBox:
        break;
    }
    return {};
}

void QtDialogWindow::SetItemText(int id, std::string_view text)
{
    ControlEntry* entry = Find(id);
    if (!entry)
        return;
    const QString value = ToQString(text);
    switch (entry->kind) {
    case ControlKind::Edit:
        static_cast<QLineEdit*>(entry->widget)->setText(value);
        break;
    case ControlKind::Static: {
        // The program's texts are shown as they are; only a label with a buddy reads '&' as an access key.
        auto* label = static_cast<QLabel*>(entry->widget);
        entry->text = value;
        label->setText(label->buddy() ? EscapeAccessKeys(value) : value);
        TextChanged(*entry);
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        static_cast<QPushButton*>(entry->widget)->setText(value);
        TextChanged(*entry);
        break;
    case ControlKind::Icon:
    case ControlKind::ListBox:
        break;
    }
}

void QtDialogWindow::ResetList(int id)
{
    const ControlEntry* entry = Find(id);
    if (!entry || !entry->model)
        return;
    // Raised while the model changes, so a selection change this brings about is not reported as
    // the user's. It is a counter and not a flag so that such sections can nest.
    ++m_programListChanges;
    entry->model->Clear();
    --m_programListChanges;
}

int QtDialogWindow::GetListCount(int id) const
{
    const ControlEntry* entry = Find(id);
    return entry && entry->model ? entry->model->Count() : 0;
}

void QtDialogWindow::AppendListStrings(int id, const std::vector<std::string_view>& strings)
{
    const ControlEntry* entry = Find(id);
    if (!entry || !entry->model)
        return;
    ++m_programListChanges;
    entry->model->Append(strings);
    --m_programListChanges;
}

void QtDialogWindow::SetListSelection(int id, int position)
{
    const ControlEntry* entry = Find(id);
    if (!entry || !entry->model)
        return;
    auto* view = static_cast<QListView*>(entry->widget);
    ++m_programListChanges;
    // A position without a row, -1 among them, gives an invalid index and clears the selection
    // below.
    const QModelIndex index = entry->model->index(position, 0);
    if (index.isValid()) {
        // Moves the current row along with the selection, so the arrow keys continue from there.
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(index);
    } else {
        view->selectionModel()->clearSelection();
    }
    --m_programListChanges;
}

int QtDialogWindow::GetListSelection(int id) const
{
    const ControlEntry* entry = Find(id);
    if (!entry || !entry->model)
        return -1;
    // Asks for the selection and not the current row, because clearSelection leaves the current
    // row where it was. Single selection means there is at most one index.
    const QModelIndexList selected = static_cast<QListView*>(entry->widget)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

bool QtDialogWindow::HasSystemMenu() const
{
    // A window without a caption has no system menu, which contextMenuEvent relies on.
    return !m_template.caption.empty();
}

void QtDialogWindow::AppendSystemMenuSeparator()
{
    // Only recorded here. ShowSystemMenu builds the menu afresh each time, in the order of these
    // calls and below its own minimise item.
    m_systemMenu.push_back({true, 0, {}});
}

void QtDialogWindow::AppendSystemMenuItem(unsigned command, std::string_view text)
{
    m_systemMenu.push_back({false, command, ToQString(text)});
}

void QtDialogWindow::CheckSystemMenuItem(unsigned command, bool checked)
{
    for (SystemMenuEntry& entry : m_systemMenu) {
        if (!entry.separator && entry.command == command) {
            entry.checkable = true;
            entry.checked = checked;
        }
    }
}

void QtDialogWindow::DefaultSysCommand(unsigned command, std::intptr_t)
{
    // Clears the low four bits before comparing, so 0x1235 is looked up as 0x1230.
    switch (command & kSysCommandMask) {
    case kScMinimize:
        if (!isMinimized())
            showMinimized();
        break;
    case kScClose:
        // Asks the program to close and does not close the window itself, the same route
        // closeEvent takes.
        DeliverMessage(kWmClose, 0, 0);
        break;
    default:
        break;
    }
}

// Both icons are kept so that GetIcon can return each as it was set, while the window shows
// whichever was set last.
void QtDialogWindow::SetIcon(const Icon& icon, bool big)
{
    (big ? m_bigIcon : m_smallIcon) = icon;
    // Qt keeps one window icon in every size.
    setWindowIcon(ToQIcon(icon));
}

Icon QtDialogWindow::GetIcon(bool big) const
{
    return big ? m_bigIcon : m_smallIcon;
}

void QtDialogWindow::DragAcceptFiles(bool accept)
{
    // The target is made on the first call and kept; later calls only switch dropping on and off.
    if (!m_dropTarget) {
        m_dropTarget = new QtDropTarget(*this, [this](const std::vector<std::string>& items) {
            if (m_events)
                m_events->OnDropFiles(items);
        });
    }
    setAcceptDrops(accept);
}

bool QtDialogWindow::IsIconic() const
{
    return isMinimized();
}

Size QtDialogWindow::GetClientSize() const
{
    return {width(), height()};
}

void QtDialogWindow::InvalidateRect(const Rect& rect, bool)
{
    // The right and bottom edges are exclusive: left 10 and right 42 make a width of 32. update()
    // only schedules the repaint, so OnPaint runs later from paintEvent.
    update(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void QtDialogWindow::DefaultPaint()
{
    // Qt has painted the background and the controls paint themselves.
}

void QtDialogWindow::EraseIconBackground()
{}

void QtDialogWindow::DrawIcon(const Icon& icon, int x, int y)
{
    // The painter exists only while paintEvent calls OnPaint. Drawing at another time, or an empty
    // icon, does nothing.
    if (!m_painter || !icon)
        return;
    // Converting an icon is repeated only when a different one is drawn, so plain repaints reuse
    // the last picture.
    if (!(icon == m_drawnIcon)) {
        m_drawnPicture = ToQIcon(icon);
        m_drawnIcon = icon;
    }
    m_drawnPicture.paint(m_painter, QRect(x, y, kStandardIconSize, kStandardIconSize));
}

void QtDialogWindow::ShowWindow(int showCommand)
{
    switch (showCommand) {
    case kSwHide:
        hide();
        break;
    case kSwMinimize:
        // Qt's X11 platform drops a minimised state that a window has before it is first mapped as soon as the window
        // is placed, and the window manager then maps it as a normal one: a window never shown is placed first.
        if (!testAttribute(Qt::WA_WState_Created)) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved);
            (void)winId();
        }
        showMinimized();
        break;
    default:
        // Every other command shows and activates, as on Windows: the keyboard focus comes back to the dialog.
        showNormal();
        BringToFront();
        break;
    }
}

bool QtDialogWindow::SetForegroundWindow()
{
    if (!m_events)
        return false;
    // The result says that activation was requested. The window manager may still refuse the
    // focus.
    BringToFront();
    return true;
}

void QtDialogWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Queued on this window: a message still waiting when the window goes goes with it.
    QMetaObject::invokeMethod(
        this,
        [this, message, wParam, lParam] {
            // kWmQuit is not passed to OnMessage. It ends the modal loop without setting m_ended,
            // so RunModal returns -1; with no loop running it has no effect.
            if (message != kWmQuit)
                DeliverMessage(message, wParam, lParam);
            else if (m_modalLoop)
                m_modalLoop->exit();
        },
        Qt::QueuedConnection);
}

bool QtDialogWindow::NotifyIcon(unsigned action, const NotifyIconData& data)
{
    switch (action) {
    case kNimAdd:
        return m_events && m_tray.Add(data);
    case kNimModify:
        // The only modification carried out is showing a message, so a request without kNifInfo
        // fails.
        return (data.flags & kNifInfo) != 0 && m_tray.ShowMessage(data.id, data.infoTitle, data.info);
    case kNimDelete:
        return m_tray.Delete(data.id);
    default:
        return false;
    }
}

bool QtDialogWindow::IsNotificationAreaAvailable() const
{
    return QtTray::IsAvailable();
}

namespace {

// Qt's buttons are told by their texts with the access-key marks dropped, but with a key written apart kept
// ("예(Y)"): named as the program's own buttons are, the reader says the word alone.
void NameButtons(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons())
        button->setAccessibleName(AccessibleText(button->text()));
}

} // namespace

void QtDialogWindow::ShowMessageBox(std::string_view text, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    m_windowSystem.ApplicationTitle(), ToQString(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    NameButtons(box);
    box.exec();
}

Answer QtDialogWindow::ShowQuestionBox(std::string_view text)
{
    QMessageBox box(QMessageBox::Question, m_windowSystem.ApplicationTitle(), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    NameButtons(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// `result` is written only on success; after false it holds what the caller put there.
bool QtDialogWindow::RunFileDialog(const FileDialogOptions& options, FileDialogResult& result)
{
    // Qt's own dialog: the same on every desktop, and the only one that takes the proxy listing programs.
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (options.open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Added to a typed name without an extension: "notes" with the default "txt" is returned
        // as "notes.txt".
        dialog.setDefaultSuffix(ToQString(options.defaultExtension));
        // The option is phrased in the negative, hence the inversion.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    }
    SetFileDialogFilter(dialog, options.filter);
    SetInitialPath(dialog, options.initialFolder);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    const QFileInfo file(chosen.first());
    result.path = file.absoluteFilePath().toStdString();
    result.fileName = file.fileName().toStdString();
    return true;
}

bool QtDialogWindow::BrowseForFolder(std::string_view title, BrowseCallback callback, const void* data,
                                     std::string& folder)
{
    QFileDialog dialog(this, ToQString(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The program's callback sees the dialog before it shows, and may choose the folder it opens at.
    if (callback) {
        // This wrapper lives only for the callback, which therefore must not keep a reference to
        // it.
        QtFolderDialog browsing(dialog);
        callback(browsing, kBffmInitialized, 0, data);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    // Removes "." and ".." steps, doubled separators and a trailing one: "/data/a/../b/" becomes
    // "/data/b". Symbolic links are not resolved.
    folder = QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()).toStdString();
    return true;
}

void QtDialogWindow::EndDialog(int result)
{
    // Result and flag are stored before the loop is told to stop, as RunModal reads them right
    // after it. exit() does not interrupt the caller: the handler that called EndDialog runs to
    // its end first.
    m_result = result;
    m_ended = true;
    hide();
    if (m_modalLoop)
        m_modalLoop->exit();
}

int QtDialogWindow::RunModal()
{
    // A dialog ended before its run (while it initialised) is never shown.
    if (!m_ended) {
        if (parentWidget())
            setWindowModality(Qt::WindowModal);
        if (!focusWidget()) {
            const auto first = std::find_if(m_controls.begin(), m_controls.end(),
                                            [](const ControlEntry& entry) { return TakesTabFocus(*entry.widget); });
            if (first != m_controls.end())
                first->widget->setFocus(Qt::OtherFocusReason);
        }
        // A dialog that hid or minimised itself while it initialised (a start into the tray) stays so.
        if (!(testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()) && !isMinimized())
            ShowWindow(kSwShowNormal);

        // Not QDialog::exec(): hiding the window would end that loop, and a dialog may hide and live on.
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_modalLoop = nullptr;
    }
    // Without EndDialog the loop ended because the application quits.
    const int result = m_ended ? m_result : -1;
    if (!m_ended)
        hide();
    m_ended = false;
    return result;
}

void QtDialogWindow::DeliverMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (m_events)
        m_events->OnMessage(message, wParam, lParam);
}

void QtDialogWindow::BringToFront(const QByteArray& activationToken)
{
    ActivateWindow(*this, activationToken);
}

void QtDialogWindow::DeliverCommand(int id, Notify code)
{
    if (m_events)
        m_events->OnCommand(id, code);
}

void QtDialogWindow::DeliverSysCommand(unsigned command)
{
    if (m_events)
        m_events->OnSysCommand(command, 0);
}

void QtDialogWindow::reject()
{
    // Escape is the cancel command; the dialog decides whether it ends.
    DeliverCommand(kIdCancel, Notify::Clicked);
}

void QtDialogWindow::changeEvent(QEvent* event)
{
    // Only the window manager's minimising is reported: the program's own goes through DefaultSysCommand.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Reports only the step into the minimised state. Another state change while the window is
        // already minimised is not a new command.
        if (isMinimized() && !(change->oldState() & Qt::WindowMinimized))
            DeliverSysCommand(kScMinimize);
    }
    QDialog::changeEvent(event);
}

void QtDialogWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from hiding the window. Whether it closes is decided by the
    // program's answer to kWmClose.
    event->ignore();
    DeliverMessage(kWmClose, 0, 0);
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The window's background stands for the system menu; static texts and icons are background too. From the
    // keyboard (the menu key, Shift+F10) it is the menu of every control that has none of its own.
    QWidget* child = childAt(event->pos());
    const bool onBackground = !child || qobject_cast<QLabel*>(child);
    if ((!onBackground && event->reason() != QContextMenuEvent::Keyboard) || !HasSystemMenu()) {
        event->ignore();
        return;
    }
    event->accept();
    ShowSystemMenu(event->globalPos());
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 is the menu key of keyboards that have none, as on Windows: the focused control's menu, else the
    // window's.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QWidget* target = focusWidget() ? focusWidget() : this;
        const QPoint centre = target->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, target->mapToGlobal(centre), event->modifiers());
        QCoreApplication::sendEvent(target, &menu);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QtDialogWindow::ShowSystemMenu(const QPoint& globalPosition)
{
    // As a system menu does, the window brings its items' marks up to date first.
    if (m_events)
        m_events->OnMessage(kWmInitMenuPopup, 0, 1);
    QMenu menu(this);
    QAction* minimise = menu.addAction(ToQString(Tr("최소화(&N)")));
    minimise->setData(kScMinimize);
    minimise->setEnabled(m_template.minimizeBox && !isMinimized());
    for (const SystemMenuEntry& entry : m_systemMenu) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.text);
        action->setData(entry.command);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
    }
    if (const QAction* chosen = menu.exec(globalPosition))
        DeliverSysCommand(chosen->data().toUInt());
}

void QtDialogWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_events)
        return;
    QPainter painter(this);
    // Lends the painter to DrawIcon for the length of OnPaint and takes it back before the painter
    // is destroyed.
    m_painter = &painter;
    m_events->OnPaint();
    m_painter = nullptr;
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A popup (an edit's own context menu) takes the focus only for a moment; Windows keeps it in the edit.
    if (event->type() == QEvent::FocusOut && m_events &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (const ControlEntry& entry : m_controls) {
            // The filter sees just the watched object, so the id is looked up by widget. The event
            // is not swallowed: the edit still handles its loss of focus after the program was
            // told.
            if (entry.widget == watched && entry.kind == ControlKind::Edit && entry.id != -1) {
                DeliverCommand(entry.id, Notify::KillFocus);
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Platform
