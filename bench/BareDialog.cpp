// SPDX-License-Identifier: MIT
// The yardstick for start-up time: a plain Qt dialog with the main window's controls, texts and size,
// built directly with no program behind it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

// Shows a fixed-size dialog filled with unconnected controls and runs the event loop until it is
// closed. The `place` lambda gives each control its parent and its scaled position, and all of
// them are placed before the dialog is shown.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("BareDialog");
    dialog.setFixedSize(443, 340);

    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        // The dialog owns the control from here on and deletes it, so the bare `new` in the calls
        // needs no counterpart.
        widget->setParent(&dialog);
        // Multiplying before the integer division keeps the fraction until the end: a height of 12
        // gives 156 / 8 = 19.
        widget->setGeometry(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
    };
    place(new QLineEdit, 42, 23, 246, 12);
    place(new QLineEdit, 7, 49, 281, 12);
    place(new QLabel("프로그램 경로"), 43, 12, 77, 8);
    place(new QLabel("파라미터"), 9, 39, 29, 8);
    place(new QPushButton("파일 찾기 (&F)"), 187, 12, 49, 12);
    auto* run = new QPushButton("바로가기 실행 (&E)");
    run->setDefault(true);
    place(run, 7, 173, 94, 12);
    place(new QPushButton("설정 저장 (&S)"), 102, 173, 89, 12);
    place(new QPushButton("설정 불러오기 (&L)"), 192, 173, 97, 12);
    auto* list = new QListView;
    // The model has the list as its parent, since setModel does not take ownership.
    list->setModel(new QStringListModel(list));
    list->setUniformItemSizes(true);
    place(list, 7, 99, 228, 70);
    place(new QPushButton("추가 (&A)"), 239, 98, 49, 22);
    place(new QPushButton("제거 (&D)"), 240, 148, 48, 22);
    place(new QLineEdit, 7, 74, 281, 12);
    place(new QLabel("바로가기 이름"), 7, 64, 44, 9);
    place(new QPushButton("수정 (&M)"), 239, 123, 49, 22);
    place(new QLabel("바로가기 목록"), 7, 89, 44, 9);
    place(new QLabel("현재 로드 중인 CFG 파일 :"), 7, 191, 81, 10);
    place(new QLabel, 91, 191, 197, 10);
    place(new QPushButton("폴더 찾기 (&D)"), 239, 12, 49, 12);

    dialog.show();
    return application.exec();
}
