// Boxes and file dialogs as a person meets them: the program's own button
// texts, one question about an existing file, folders only in a folder chooser.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>
#include <QMessageBox>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/locale.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/window.h"
#include "support/temp_folder.h"

namespace {

using namespace rt;

class DesktopDialogs : public TempFolderTest {
 protected:
  void TearDown() override {
    resetLocale();
    TempFolderTest::TearDown();
  }
  // Runs f on the GUI thread with the dialog open now.
  template <class D>
  void onDialog(const std::function<void(D*)>& f) {
    qtui::Gui::instance()->now([&] {
      for (auto& dlg : qtui::Gui::instance()->dialogs())
        if (auto* x = qobject_cast<D*>(dlg.data()); x && x->isVisible()) f(x);
    });
  }
  // The names the open file box lists now, in its order.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      auto* view = fd->findChild<QAbstractItemView*>("listView");
      if (!view) return;
      QModelIndex root = view->rootIndex();
      for (int i = 0; i < view->model()->rowCount(root); ++i)
        names.push_back(view->model()->index(i, 0, root).data().toString().toStdString());
    });
    std::sort(names.begin(), names.end());
    return names;
  }
  // Types into the open file box's name field key by key, over what it
  // holds, and presses Enter.
  void typeName(const std::string& text) {
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(edit);
      fd->activateWindow();
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, QString::fromStdString(text));
      QTest::keyClick(edit, Qt::Key_Return);
    });
  }
  std::string nameField() {
    std::string field;
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) field = edit->text().toStdString();
    });
    return field;
  }
  qtui::GuiTestDriver d;
};

// A translated program shows its own texts on the standard buttons.
TEST_F(DesktopDialogs, MessageBoxButtonsCarryTheRuntimesTexts) {
  LOCALE("CLABUTTON", "&Oui,&Ja,&Non");  // the texts of OK, Yes and No
  std::atomic<long> answer{0};
  long t = d.start("Box", [&] { answer = MESSAGE("Encore ?", "Question", ICON_Question, BUTTON_YES | BUTTON_NO); });
  ASSERT_TRUE(d.waitBox());
  std::vector<std::string> texts;
  onDialog<QMessageBox>([&](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) texts.push_back(b->text().toStdString());
  });
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"&Ja", "&Non"}));
  ASSERT_TRUE(d.answer(BUTTON_NO));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(answer, BUTTON_NO);
}

// A dialog asked over a small hidden window (the one a program's font hook
// opens to own its dialog) opens over the window under it, not in a corner
// of the screen where the hidden one stands.
TEST_F(DesktopDialogs, ADialogOverAHiddenWindowOpensOverTheWindowUnderIt) {
  enum { FontButton = 1 };
  long t = d.start("Fonts", [] {
    Window w(WINDOW("Fonts").at(0, 0, 200, 100).center().controls({BUTTON(FontButton, "Font Dialog").at(4, 4, 60, 14)}));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() != EVENT_Accepted || FIELD() != FontButton) continue;
      Window owner(WINDOW().at(0, 0, 10, 10).prop(PROP_Hide, "1"));
      owner.OPEN();
      std::string face = "DejaVu Sans";
      long size = 8;
      FONTDIALOG("Select A Font", AnyRef(face), &size);
      owner.CLOSE();
    }
  });
  WindowRef w = d.waitWindow("Fonts");
  ASSERT_TRUE(w);
  UserInput press;  // posted without waiting: the window's thread then waits for the dialog
  press.event = EVENT_Accepted;
  press.feq = FontButton;
  ASSERT_NE(postInput(w, press), 0u);
  ASSERT_EQ(d.waitBox().value_or(""), "Select A Font");
  QRect window, dialog;
  d.onWidget(w, 0, [&](QWidget* top) {
    if (top) window = top->window()->frameGeometry();
  });
  onDialog<QFontDialog>([&](QFontDialog* f) {
    dialog = f->frameGeometry();
    f->reject();
  });
  EXPECT_TRUE(window.contains(dialog.center())) << dialog.x() << "," << dialog.y() << " over " << window.x() << ","
                                                << window.y() << " " << window.width() << "x" << window.height();
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A short text under a long caption: the box is as wide as its title bar
// needs to show the caption whole (in a bold title font, beside the bar's
// icon and buttons).
TEST_F(DesktopDialogs, ANarrowBoxIsWideEnoughForItsCaption) {
  const std::string caption = "Syncronization Changes to the Translation File";
  long t = d.start("Box", [&] { MESSAGE("Done.", caption); });
  ASSERT_TRUE(d.waitBox());
  int width = 0, needed = 0;
  onDialog<QMessageBox>([&](QMessageBox* box) {
    QFont bold = box->font();
    bold.setBold(true);
    width = box->width();
    needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
  });
  EXPECT_GT(needed, 0);
  EXPECT_GE(width, needed + 4 * 20);  // the caption beside a title bar's icon and three buttons
  ASSERT_TRUE(d.answer(BUTTON_OK));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Saving over an existing file: the dialog takes it; the program asks if it wants to.
TEST_F(DesktopDialogs, SavingOverAnExistingFileIsNotQuestionedByTheDialog) {
  writeFile(dir + "/old.txt", "x");
  std::string file;
  std::atomic<int> chosen{-1};
  long t = d.start("Save", [&] { chosen = FILEDIALOG("Save", file, "Text|*.txt", FILE_Save) ? 1 : 0; });
  ASSERT_TRUE(d.waitBox());
  ASSERT_TRUE(d.answerFile(dir + "/old.txt"));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(file, dir + "/old.txt");
}

// Enter in a file dialog over a form chooses the file, whatever the form
// below does with Enter.
TEST_F(DesktopDialogs, EnterInAFileDialogOverAWindowChoosesTheFile) {
  std::string file;
  std::atomic<int> chosen{-1};
  long t = d.start("Owner", [&] {
    Window win(WINDOW("Owner").at(0, 0, 160, 60).controls({
        ENTRY(1, "@s20").at(4, 4, 80, 10),
        BUTTON(2, "&OK").at(4, 20, 40, 14).isDefault(),
    }));
    win.OPEN();
    while (win.ACCEPT()) {
      if (EVENT() != EVENT_OpenWindow) continue;
      chosen = FILEDIALOG("Create File", file, "Text|*.txt", FILE_Save) ? 1 : 0;
      break;
    }
    win.CLOSE();
  });
  ASSERT_TRUE(d.waitBox());
  QPointer<QLineEdit> edit;
  ASSERT_TRUE(d.waitUntil([&] {
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      edit = fd->findChild<QLineEdit*>("fileNameEdit");
      if (!edit) return;
      fd->activateWindow();
      edit->setFocus();
    });
    bool focused = false;
    qtui::Gui::instance()->now([&] { focused = edit && QApplication::focusWidget() == edit; });
    return focused;
  }));
  qtui::Gui::instance()->now([&] {
    edit->setText(QString::fromStdString(dir + "/new.txt"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(file, dir + "/new.txt");
}

TEST_F(DesktopDialogs, AFolderChooserListsFoldersOnly) {
  std::filesystem::create_directory(dir + "/sub");
  writeFile(dir + "/file.txt", "x");
  std::string folder = dir;
  long t = d.start("Folder", [&] { FILEDIALOG("Folder", folder, std::nullopt, FILE_Directory); });
  ASSERT_TRUE(d.waitBox());
  std::vector<std::string> listed;
  d.waitUntil([&] {
    listed.clear();
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      fd->setDirectory(QString::fromStdString(dir));
      auto* view = fd->findChild<QAbstractItemView*>("listView");
      if (!view) return;
      QModelIndex root = view->rootIndex();
      for (int i = 0; i < view->model()->rowCount(root); ++i)
        listed.push_back(view->model()->index(i, 0, root).data().toString().toStdString());
    });
    return !listed.empty();
  });
  EXPECT_EQ(listed, std::vector<std::string>{"sub"});
  ASSERT_TRUE(d.answerFile(""));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A file dialog shows the folder the program asks for, never the one the last
// dialog showed: the current folder for a bare name, the name's own folder
// otherwise, with the name alone in the name field.
TEST_F(DesktopDialogs, AFileDialogShowsTheCurrentFolderOrTheFolderOfItsName) {
  for (const char* sub : {"/a", "/b", "/c"}) std::filesystem::create_directory(dir + sub);
  std::string file;
  long t = d.start("Open", [&] { FILEDIALOG("Open", file, "Text|*.txt", 0); });
  ASSERT_TRUE(d.waitBox());
  ASSERT_TRUE(d.answerFile(dir + "/a/x.txt"));  // Qt remembers this folder
  ASSERT_TRUE(d.waitThreadEnd(t));
  struct Case {
    std::string current, name, folder, field;
  } cases[] = {
      {dir + "/b", "y.txt", dir + "/b", "y.txt"},
      {dir + "/b", dir + "/c/z.txt", dir + "/c", "z.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SETPATH(c.current));
    file = c.name;
    t = d.start("Open", [&] { FILEDIALOG("Open", file, "Text|*.txt", 0); });
    ASSERT_TRUE(d.waitBox());
    std::string folder, field;
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      folder = fd->directory().absolutePath().toStdString();
      if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) field = edit->text().toStdString();
    });
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(field, c.field);
    ASSERT_TRUE(d.answerFile(""));
    ASSERT_TRUE(d.waitThreadEnd(t));
  }
}

// A mask typed into a file box's name field and confirmed by Enter is a
// filter, in an open box and a save box alike: the list shows what it
// matches (in the folder it names) and the box stays open; only a name
// without a wildcard is chosen. A box opened with a mask for a name lists by it.
TEST_F(DesktopDialogs, AMaskTypedInAFileBoxListsWhatItMatchesAndIsNeverChosen) {
  using Names = std::vector<std::string>;
  std::filesystem::create_directory(dir + "/sub");
  for (const char* f : {"/a.txt", "/b.ltf", "/c.ltf", "/sub/d.txt", "/sub/e.ltf"}) writeFile(dir + f, "x");
  ASSERT_TRUE(SETPATH(dir));
  for (long flag : {0L, FILE_Save}) {
    SCOPED_TRACE(flag ? "save" : "open");
    std::string file = "*.ltf";
    std::atomic<int> chosen{-1};
    long t = d.start("Box", [&] { chosen = FILEDIALOG("Create File", file, "Text|*.txt|All|*", flag) ? 1 : 0; });
    ASSERT_TRUE(d.waitBox());
    EXPECT_TRUE(d.waitUntil([&] { return listed() == Names{"b.ltf", "c.ltf", "sub"}; })) << testing::PrintToString(listed());
    EXPECT_EQ(nameField(), "*.ltf");
    typeName("a?txt");
    EXPECT_TRUE(d.waitUntil([&] { return listed() == Names{"a.txt", "sub"}; })) << testing::PrintToString(listed());
    typeName("sub/*.*");
    EXPECT_TRUE(d.waitUntil([&] { return listed() == Names{"d.txt", "e.ltf"}; })) << testing::PrintToString(listed());
    EXPECT_EQ(nameField(), "*.*");
    EXPECT_EQ(chosen, -1);
    typeName("e.ltf");
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(file, dir + "/sub/e.ltf");
  }
}

// A mask confirmed by the mouse (Open or Save clicked) filters the list as
// Enter does and leaves the person in the name field, the mask selected: a
// name typed next, and Enter, choose that name.
TEST_F(DesktopDialogs, AfterAMaskConfirmedByTheMouseANameTypedIsChosen) {
  using Names = std::vector<std::string>;
  for (const char* f : {"/a.txt", "/b.ltf", "/c.ltf"}) writeFile(dir + f, "x");
  ASSERT_TRUE(SETPATH(dir));
  for (long flag : {0L, FILE_Save}) {
    SCOPED_TRACE(flag ? "save" : "open");
    std::string file;
    std::atomic<int> chosen{-1};
    long t = d.start("Box", [&] { chosen = FILEDIALOG("Select Language File", file, "All|*.*", flag) ? 1 : 0; });
    ASSERT_TRUE(d.waitBox());
    ASSERT_TRUE(d.waitUntil([&] { return listed() == Names{"a.txt", "b.ltf", "c.ltf"}; })) << testing::PrintToString(listed());
    onDialog<QFileDialog>([&](QFileDialog* fd) {
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      auto* buttons = fd->findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_TRUE(edit && buttons);
      fd->activateWindow();
      edit->setFocus();
      QTest::keyClicks(edit, "*.ltf");
      QPushButton* confirm = buttons->button(flag ? QDialogButtonBox::Save : QDialogButtonBox::Open);
      ASSERT_TRUE(confirm);
      QTest::mouseClick(confirm, Qt::LeftButton);
    });
    EXPECT_TRUE(d.waitUntil([&] { return listed() == Names{"b.ltf", "c.ltf"}; })) << testing::PrintToString(listed());
    EXPECT_EQ(chosen, -1);
    // Typed where the focus is, as a person goes on typing.
    qtui::Gui::instance()->now([&] {
      QWidget* at = QApplication::focusWidget();
      ASSERT_TRUE(at);
      EXPECT_EQ(at->objectName().toStdString(), "fileNameEdit");
      QTest::keyClicks(at, "c.ltf");
      QTest::keyClick(at, Qt::Key_Return);
    });
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(file, dir + "/c.ltf");
  }
}

}  // namespace
