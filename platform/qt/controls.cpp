// A widget per control kind: made when a window of a new shape arrives, then
// kept in step with each snapshot of its control.
#include "platform/qt/gui.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QPainter>
#include <QApplication>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/rt/listformat.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"

namespace qtui {

namespace {

// The pictures a list's icon numbers name (PROP:IconList by number).
std::vector<std::pair<long, std::string>> iconList(const rt::ControlView& c) {
  std::vector<std::pair<long, std::string>> out;
  for (auto it = c.props.lower_bound({rt::PROP_IconList, LONG_MIN});
       it != c.props.end() && it->first.first == rt::PROP_IconList; ++it)
    out.emplace_back(it->first.second, it->second);
  return out;
}

// The characters a picture shows: what an entry may hold (0: no picture).
int pictureWidth(const std::string& picture) {
  const char kind = rt::pictureKind(picture);
  if (!kind) return 0;
  return static_cast<int>(kind == 'S' ? rt::FORMAT(std::string_view(), picture).size() : rt::FORMAT(0.0, picture).size());
}

// A list column is at least as wide as its title and, where its picture
// gives its values one width (a date, a time, a number), as those values:
// widths were set for the runtime's narrower font, and this desktop's would
// cut them.
int leastColumnWidth(const QTreeWidget& t, const rt::ListColumn& col, const QString& header, double unit) {
  const QStyle* st = t.style();
  int least = 0;
  if (col.hasHeader && !header.isEmpty())
    least = t.header()->fontMetrics().horizontalAdvance(header) + 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &t) + 4;
  const char kind = rt::pictureKind(col.picture);
  if (kind && kind != 'S' && kind != 'P')
    least = std::max(least, pictureWidth(col.picture) * t.fontMetrics().horizontalAdvance(QLatin1Char('0')) +
                                2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &t) + 1) +
                                static_cast<int>(std::lround(col.indent * unit)));
  return least;
}

// The property that marks a radio drawn as a latched button.
constexpr const char* kLatched = "lmLatched";

}  // namespace

// An entry shows its value as its picture formats it, without the trailing
// blanks that fill the field, so the caret lands after the text. Whenever
// no edit is in progress it shows the program's value again, also when the
// program kept a value other than the one typed (cut to the field's width,
// or refused).
void Gui::showEntry(ShownWindow& w, const rt::ControlView& c) {
  auto* e = qobject_cast<QLineEdit*>(w.widgets[c.feq].data());
  if (!e || e->isModified()) return;
  const QString shown = toQt(rt::CLIP(c.screen), w.charset);
  if (e->text() != shown) e->setText(shown);
}

int buttonContentWidth(const QAbstractButton& b, const QString& text) {
  QSize sz = text.isEmpty() ? QSize(0, 0) : b.fontMetrics().size(Qt::TextShowMnemonic, text);
  if (!b.icon().isNull()) sz.rwidth() += b.iconSize().width() + (text.isEmpty() ? 0 : 4);
  const QStyle* st = b.style();
  if (qobject_cast<const QPushButton*>(&b) || b.property(kLatched).toBool())
    return sz.width() + 2 * (st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b) + 2);  // the face it draws on
  QStyleOptionButton o;
  o.initFrom(&b);
  o.text = text;
  o.icon = b.icon();
  o.iconSize = b.iconSize();
  const QStyle::ContentsType kind = qobject_cast<const QRadioButton*>(&b) ? QStyle::CT_RadioButton : QStyle::CT_CheckBox;
  return st->sizeFromContents(kind, &o, sz, &b).width();
}

namespace {

// A list column's or a text's alignment (L, R, C, D) as Qt's.
Qt::Alignment alignment(char a) {
  switch (a) {
    case 'R': case 'D': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// An entry's height in pixels: ten dialog units.
int entryHeight(const rt::PixelScale& scale) { return static_cast<int>(std::lround(10 * scale.y)); }

// Draws a list's cells with what the runtime's lists add: a cell's own
// colours while selected, and the tree column's rows indented by their
// level with a mark that says whether their children are open or folded.
class ListCellDelegate : public QStyledItemDelegate {
 public:
  static constexpr int LevelRole = Qt::UserRole + 1;     // the row's tree level (the tree column only)
  static constexpr int ChildrenRole = Qt::UserRole + 2;  // the row has children (the next row is deeper)
  static constexpr int SelectedTextRole = Qt::UserRole + 3;
  static constexpr int SelectedBackgroundRole = Qt::UserRole + 4;
  static constexpr int DepthRole = Qt::UserRole + 5;     // the row's depth below the list's shallowest level
  using QStyledItemDelegate::QStyledItemDelegate;

  // The pixels a tree level takes.
  static int indentOf(const QStyleOptionViewItem& o) { return o.fontMetrics.height(); }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    if (o.state & QStyle::State_Selected) {
      if (QVariant t = index.data(SelectedTextRole); t.isValid()) o.palette.setColor(QPalette::HighlightedText, t.value<QColor>());
      if (QVariant b = index.data(SelectedBackgroundRole); b.isValid()) o.palette.setColor(QPalette::Highlight, b.value<QColor>());
    }
    const QVariant level = index.data(LevelRole);
    if (!level.isValid()) {
      QStyledItemDelegate::paint(p, o, index);
      return;
    }
    const long n = level.toLongLong();
    const int step = indentOf(o);
    const int indent = index.data(DepthRole).toInt() * step;
    QStyleOption mark;
    mark.rect = QRect(o.rect.left() + indent, o.rect.top(), step, o.rect.height());
    mark.palette = o.palette;
    mark.state = QStyle::State_Item;
    // A negative level is a folded row; any other shows its children.
    if (index.data(ChildrenRole).toBool()) mark.state |= QStyle::State_Children | (n >= 0 ? QStyle::State_Open : QStyle::State_None);
    o.rect.setLeft(o.rect.left() + indent + step);
    QStyledItemDelegate::paint(p, o, index);
    const QWidget* wd = option.widget;
    (wd ? wd->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorBranch, &mark, p, wd);
  }
};

// A list's header with the groups of its format ([...] with a header of its
// own): a group's title spans its columns above their own titles.
class GroupedHeader : public QHeaderView {
 public:
  struct Group {
    int first = 0, last = 0;  // 0-based columns
    QString text;
  };
  explicit GroupedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  void setGroups(std::vector<Group> groups) {
    if (groups.size() == groups_.size() &&
        std::equal(groups.begin(), groups.end(), groups_.begin(),
                   [](const Group& a, const Group& b) { return a.first == b.first && a.last == b.last && a.text == b.text; }))
      return;
    groups_ = std::move(groups);
    updateGeometry();
    viewport()->update();
  }
  const std::vector<Group>& groups() const { return groups_; }
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    if (!groups_.empty()) s.setHeight(2 * s.height());
    return s;
  }

 protected:
  const Group* groupOf(int column) const {
    for (const Group& g : groups_)
      if (column >= g.first && column <= g.last) return &g;
    return nullptr;
  }
  int groupHeight() const { return groups_.empty() ? 0 : height() / 2; }
  // A grouped column's title takes the lower half; the others the whole height.
  void paintSection(QPainter* p, const QRect& rect, int column) const override {
    QHeaderView::paintSection(p, groupOf(column) ? rect.adjusted(0, groupHeight(), 0, 0) : rect, column);
  }
  void paintEvent(QPaintEvent* e) override {
    QHeaderView::paintEvent(e);
    if (groups_.empty()) return;
    QPainter p(viewport());
    for (const Group& g : groups_) {
      int left = -1, right = -1;
      for (int c = g.first; c <= g.last && c < count(); ++c) {
        if (isSectionHidden(c) || sectionSize(c) == 0) continue;
        const int x = sectionViewportPosition(c);
        if (left < 0 || x < left) left = x;
        right = std::max(right, x + sectionSize(c));
      }
      if (left < 0) continue;
      QStyleOptionHeader o;
      initStyleOption(&o);
      o.rect = QRect(left, 0, right - left, groupHeight());
      o.text = g.text;
      o.textAlignment = Qt::AlignCenter;
      o.position = QStyleOptionHeader::OnlyOneSection;
      style()->drawControl(QStyle::CE_Header, &o, &p, this);
    }
  }

 private:
  std::vector<Group> groups_;
};

}  // namespace

QStringList groupTitles(const QWidget* list) {
  QStringList out;
  const auto* t = qobject_cast<const QTreeWidget*>(list);
  if (const auto* h = t ? dynamic_cast<const GroupedHeader*>(t->header()) : nullptr; h && !h->isHidden())
    for (const GroupedHeader::Group& g : h->groups())
      out << QStringLiteral("%1 (%2-%3)").arg(g.text).arg(g.first + 1).arg(g.last + 1);
  return out;
}

namespace {

// A list. One that loads its rows page by page (IMM) holds only the page it
// shows, so its own scroll bar would have nothing to scroll: it shows a bar
// of its own instead, whose thumb is where the program says the page stands
// in the whole file (PROP:VScrollPos) and whose moves go to the program.
class ListWidget : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  QScrollBar* pageBar() const { return bar_; }
  QScrollBar* makePageBar() {
    if (bar_) return bar_;
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setRange(0, 100);
    bar_->setPageStep(10);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    updateGeometries();
    bar_->show();
    return bar_;
  }

 protected:
  void updateGeometries() override {
    QTreeWidget::updateGeometries();
    // The rows' area shows whole rows, as the runtime's list boxes do: what
    // is left below the last whole row is the list's blank foot, not half a row.
    QMargins m = viewportMargins();
    if (const int row = topLevelItemCount() > 0 ? sizeHintForRow(0) : 0; row > 0) {
      const int hbar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
      const int area = contentsRect().height() - m.top() - hbar;
      m.setBottom(area > row ? area % row : 0);
    }
    if (bar_) m.setRight(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    if (m != viewportMargins()) setViewportMargins(m);
    if (!bar_) return;
    const QRect inside = contentsRect();
    bar_->setGeometry(inside.right() - m.right() + 1, inside.top(), m.right(), inside.height());
  }

 private:
  QScrollBar* bar_ = nullptr;
};

// A radio with a picture is drawn as a button that stays down while it is
// the one chosen, its picture (and its text, where there is room) on its
// face, as the runtime draws one; it keeps a radio's keys and group.
class LatchedRadio : public QRadioButton {
 public:
  explicit LatchedRadio(QWidget* parent) : QRadioButton(parent) { setProperty(kLatched, true); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton o;
    o.initFrom(this);
    o.text = text();
    o.icon = icon();
    o.iconSize = iconSize();
    o.state |= isChecked() ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Raised;
    p.drawControl(QStyle::CE_PushButton, o);
  }
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 public:
  QSize sizeHint() const override {
    return {buttonContentWidth(*this, text()), std::max(iconSize().height(), fontMetrics().height()) + 6};
  }
};

// A list row's colours and tree level on its item. The shallowest level of
// the list (`top`, 0 or 1 as the program numbers its roots) is not indented.
void styleRow(QTreeWidgetItem& item, const rt::ControlView& c, std::size_t r, int treeColumn, long top) {
  if (r < c.colours.size())
    for (std::size_t k = 0; k < c.colours[r].size(); ++k) {
      const rt::CellColours& cc = c.colours[r][k];
      const int col = static_cast<int>(k);
      if (cc.text != rt::COLOR_None) item.setForeground(col, colour(cc.text));
      if (cc.background != rt::COLOR_None) item.setBackground(col, colour(cc.background));
      if (cc.selectedText != rt::COLOR_None) item.setData(col, ListCellDelegate::SelectedTextRole, colour(cc.selectedText));
      if (cc.selectedBackground != rt::COLOR_None)
        item.setData(col, ListCellDelegate::SelectedBackgroundRole, colour(cc.selectedBackground));
    }
  if (treeColumn >= 0 && r < c.levels.size()) {
    const long level = c.levels[r];
    const bool children = r + 1 < c.levels.size() && std::abs(c.levels[r + 1]) > std::abs(level);
    item.setData(treeColumn, ListCellDelegate::LevelRole, static_cast<qlonglong>(level));
    item.setData(treeColumn, ListCellDelegate::ChildrenRole, children);
    item.setData(treeColumn, ListCellDelegate::DepthRole, static_cast<int>(std::abs(level) - top));
  }
}

// A button, check box or radio shows its text whole or not at all. Its
// picture is drawn beside the text, smaller where the text needs the room,
// down to three eighths of its size; where even then the width cannot hold
// both it shows the picture alone, and with no picture the text is cut short
// with an ellipsis. Whatever it does not show whole is its tip, unless the
// program gave it one.
void showWhole(QAbstractButton* b, const QString& whole, const QString& tip) {
  if (!b->icon().isNull()) {
    const int full = b->style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, b);
    int side = full;
    if (!whole.isEmpty()) {
      const int room = b->width() - (buttonContentWidth(*b, whole) - b->iconSize().width());
      if (room < full && room >= full * 3 / 8) side = room;
    }
    if (b->iconSize() != QSize(side, side)) b->setIconSize(QSize(side, side));
  }
  QString shown = whole;
  if (!whole.isEmpty() && buttonContentWidth(*b, whole) > b->width()) {
    if (!b->icon().isNull()) {
      shown.clear();
    } else {
      const int room = b->width() - buttonContentWidth(*b, QString());
      shown = b->fontMetrics().elidedText(whole, Qt::ElideRight, std::max(0, room), Qt::TextShowMnemonic);
    }
  }
  if (b->text() != shown) b->setText(shown);
  QString plain = whole;
  plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  b->setToolTip(!tip.isEmpty() || shown == whole ? tip : plain);
}

// The colours a control's widget was last given ("background/text"), and
// whether they turned its background filling on.
constexpr const char* kColoursShown = "lmColoursShown";
constexpr const char* kFilled = "lmFilled";

}  // namespace

// The control's font and colours.
void Gui::style(ShownWindow& w, QWidget* wd, const rt::ControlView& c) {
  auto text = [&](long p) { return toQt(c.prop(p), w.charset); };
  if (has(c, rt::PROP_FontName) || has(c, rt::PROP_FontSize) || has(c, rt::PROP_FontStyle)) {
    QFont f = wd->font();
    if (has(c, rt::PROP_FontName)) setFamily(f, text(rt::PROP_FontName));
    if (has(c, rt::PROP_FontSize)) f.setPointSize(static_cast<int>(number(c.prop(rt::PROP_FontSize))));
    if (has(c, rt::PROP_FontStyle)) {
      long st = number(c.prop(rt::PROP_FontStyle));
      f.setWeight(static_cast<QFont::Weight>(std::clamp<long>((st & 0xFFF) / 10 * 10, 100, 900)));
      f.setItalic(st & rt::FONT_italic);
      f.setUnderline(st & rt::FONT_underline);
      f.setStrikeOut(st & rt::FONT_strikeout);
    }
    wd->setFont(f);
  }
  const long bg = has(c, rt::PROP_Color) ? number(c.prop(rt::PROP_Color)) : rt::COLOR_None;
  const long fg = has(c, rt::PROP_FontColor) ? number(c.prop(rt::PROP_FontColor)) : rt::COLOR_None;
  // The colours shown now; nothing to do while they stay.
  const QString colours = QString::number(bg) + "/" + QString::number(fg);
  if (wd->property(kColoursShown).toString() == colours) return;
  // What earlier colours did goes first: a colour taken away (COLOR:None, as
  // a selected tab's is) shows what is behind the control again.
  if (!wd->property(kColoursShown).toString().isEmpty()) wd->setPalette(QPalette());
  if (wd->property(kFilled).toBool()) wd->setAutoFillBackground(false);
  wd->setProperty(kFilled, false);
  wd->setProperty(kColoursShown, colours);
  QPalette pal = wd->palette();
  bool paletted = false;
  const bool outline = c.type == rt::CREATE_box || c.type == rt::CREATE_ellipse || c.type == rt::CREATE_line;
  if (outline && bg != rt::COLOR_None) {
    // A box's colour is its border's: one drawn around a control leaves it in sight.
    pal.setColor(QPalette::WindowText, colour(bg));
    paletted = true;
  } else if (bg != rt::COLOR_None) {
    pal.setColor(QPalette::Window, colour(bg));
    pal.setColor(QPalette::Base, colour(bg));
    if (!wd->autoFillBackground()) {
      wd->setAutoFillBackground(true);
      wd->setProperty(kFilled, true);
    }
    paletted = true;
  }
  if (fg != rt::COLOR_None) {
    pal.setColor(QPalette::WindowText, colour(fg));
    pal.setColor(QPalette::Text, colour(fg));
    paletted = true;
  }
  if (paletted) wd->setPalette(pal);
}

void Gui::build(ShownWindow& w, const rt::WindowSnapshot& s) {
  // Away with what the window showed before.
  for (auto& [feq, p] : w.widgets)
    if (p && p != w.client) delete p.data();
  for (auto& [feq, a] : w.actions) delete a.data();
  for (auto& [feq, m] : w.menus) delete m.data();
  for (auto& [feq, g] : w.options) delete g.data();
  w.widgets.clear();
  w.actions.clear();
  w.menus.clear();
  w.options.clear();
  w.top->menuBar()->clear();
  if (w.toolbar) delete w.toolbar.data();

  QWidget* previousFocus = nullptr;
  for (auto& c : s.controls) {
    QWidget* parent = w.client;
    // A control on a tab, or in a group or option on it, is on the tab's page.
    for (const rt::ControlView* up = c.parent ? s.find(c.parent) : nullptr; up; up = up->parent ? s.find(up->parent) : nullptr)
      if (up->type == rt::CREATE_tab) {
        auto it = w.widgets.find(up->feq);
        if (it != w.widgets.end() && it->second) parent = it->second;
        break;
      }
    if (c.toolbar) {
      // The toolbar's controls keep their declared places on a body of their
      // own, not the toolbar's row (which would hide the last behind an arrow).
      if (!w.toolbar) {
        w.toolbar = w.top->addToolBar(QString());
        w.toolbar->setMovable(false);
        w.toolbar->setFloatable(false);
        w.toolbarBody = new QWidget;
        w.toolbar->addWidget(w.toolbarBody);
      }
      parent = w.toolbarBody;
    }
    QWidget* made = nullptr;
    switch (c.type) {
      case rt::CREATE_menu: {
        QMenu* m;
        auto pm = w.menus.find(c.parent);
        if (pm != w.menus.end() && pm->second) m = pm->second->addMenu(QString());
        else m = w.top->menuBar()->addMenu(QString());
        w.menus[c.feq] = m;
        continue;
      }
      case rt::CREATE_item: {
        auto pm = w.menus.find(c.parent);
        QAction* a = pm != w.menus.end() && pm->second ? pm->second->addAction(QString())
                                                        : w.top->menuBar()->addAction(QString());
        w.actions[c.feq] = a;
        connect(a, &QAction::triggered, this, [this, id = w.ref.id(), feq = c.feq] { pressed(id, feq); });
        continue;
      }
      case rt::CREATE_prompt: case rt::CREATE_string: case rt::CREATE_sstring: {
        auto* l = new QLabel(parent);
        // A prompt or string declared two lines high or more wraps its text, as the runtime's do.
        if (c.type != rt::CREATE_sstring && rt::toNumber(c.prop(rt::PROP_Height)) >= 16) l->setWordWrap(true);
        made = l;
        break;
      }
      case rt::CREATE_image: {
        auto* l = new QLabel(parent);
        l->setScaledContents(true);
        made = l;
        break;
      }
      case rt::CREATE_entry: {
        // Its text changes only through the runtime's keystroke handling.
        auto* e = new QLineEdit(parent);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setAcceptDrops(false);
        made = e;
        break;
      }
      case rt::CREATE_text: {
        auto* t = new QPlainTextEdit(parent);
        t->setTabChangesFocus(true);  // Tab leaves a text control, as it leaves any other
        made = t;
        break;
      }
      case rt::CREATE_spin: made = new QSpinBox(parent); break;
      case rt::CREATE_button: made = new QPushButton(parent); break;
      case rt::CREATE_check: made = new QCheckBox(parent); break;
      case rt::CREATE_radio: made = has(c, rt::PROP_Icon) ? new LatchedRadio(parent) : new QRadioButton(parent); break;
      case rt::CREATE_option: {
        made = new QGroupBox(parent);
        w.options[c.feq] = new QButtonGroup(made);
        break;
      }
      case rt::CREATE_group: made = new QGroupBox(parent); break;
      case rt::CREATE_list: {
        auto* t = new ListWidget(parent);
        {  // the tree's own header's settings kept on the one that draws groups
          QHeaderView* was = t->header();
          auto* h = new GroupedHeader(t);
          h->setSectionsMovable(was->sectionsMovable());
          h->setSectionsClickable(was->sectionsClickable());
          h->setStretchLastSection(was->stretchLastSection());
          h->setDefaultAlignment(was->defaultAlignment());
          h->setHighlightSections(was->highlightSections());
          t->setHeader(h);
        }
        t->setItemDelegate(new ListCellDelegate(t));
        // The foot below the last whole row is the list's own colour.
        t->setBackgroundRole(QPalette::Base);
        t->setAutoFillBackground(true);
        t->setRootIsDecorated(false);
        // A column keeps the narrow width it was given (a hot key's), not the header's least.
        t->header()->setMinimumSectionSize(4);
        t->setUniformRowHeights(true);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setTextElideMode(Qt::ElideNone);  // a cell is cut at its column's edge, as the runtime's lists do
        made = t;
        break;
      }
      case rt::CREATE_droplist: made = new QComboBox(parent); break;
      case rt::CREATE_combo: case rt::CREATE_dropcombo: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        // The rows are the program's: Enter never adds what is typed to them
        // (and picks the new row), the text typed reaches the program as the edit.
        cb->setInsertPolicy(QComboBox::NoInsert);
        made = cb;
        break;
      }
      case rt::CREATE_progress: made = new QProgressBar(parent); break;
      case rt::CREATE_sheet: made = new QTabWidget(parent); break;
      case rt::CREATE_tab: {
        auto it = w.widgets.find(c.parent);
        auto* sheet = it != w.widgets.end() ? qobject_cast<QTabWidget*>(it->second.data()) : nullptr;
        made = new QWidget;
        if (sheet) sheet->addTab(made, QString());
        else made->setParent(parent);
        break;
      }
      case rt::CREATE_box: case rt::CREATE_panel: case rt::CREATE_ellipse: case rt::CREATE_line: {
        auto* f = new QFrame(parent);
        f->setFrameShape(c.type == rt::CREATE_panel ? QFrame::Panel : QFrame::Box);
        f->setAttribute(Qt::WA_TransparentForMouseEvents, c.type != rt::CREATE_panel);  // clicks reach what it frames
        made = f;
        break;
      }
      default: {  // a region and whatever else only takes space
        made = new QWidget(parent);
        made->setAttribute(Qt::WA_TransparentForMouseEvents, c.type != rt::CREATE_region);
        break;
      }
    }
    w.widgets[c.feq] = made;
    // A toolbar's button, check or radio is pressed without taking the focus
    // from the control the person works in (a frame's toolbar acts on the
    // child below it): a key after it, or after the box it opens, is still
    // that control's, never the frame's, where Escape would end the program.
    if (c.toolbar && qobject_cast<QAbstractButton*>(made)) made->setFocusPolicy(Qt::NoFocus);
    // A radio belongs to its option's group of exclusive buttons.
    if (c.type == rt::CREATE_radio)
      if (auto g = w.options.find(c.parent); g != w.options.end() && g->second)
        g->second->addButton(static_cast<QRadioButton*>(made), static_cast<int>(c.feq));
    wire(w, c.feq, made);
    // Focus moves in control order; a prompt's letter goes to what follows it.
    if (made->focusPolicy() != Qt::NoFocus) {
      if (previousFocus) QWidget::setTabOrder(previousFocus, made);
      previousFocus = made;
    }
  }
  if (w.toolbarBody) {
    // As large as its controls reach, before the window is sized around it.
    const rt::PixelScale scale = rt::pixelScale();
    double right = 0, bottom = 0;
    for (auto& c : s.controls)
      if (c.toolbar) {
        right = std::max(right, rt::toNumber(c.prop(rt::PROP_Xpos)) + rt::toNumber(c.prop(rt::PROP_Width)));
        bottom = std::max(bottom, rt::toNumber(c.prop(rt::PROP_Ypos)) + rt::toNumber(c.prop(rt::PROP_Height)));
      }
    w.toolbarBody->setFixedSize(static_cast<int>(std::lround(right * scale.x)), static_cast<int>(std::lround(bottom * scale.y)));
  }
  for (std::size_t i = 0; i + 1 < s.controls.size(); ++i)
    if (s.controls[i].type == rt::CREATE_prompt)
      if (auto* l = qobject_cast<QLabel*>(w.widgets[s.controls[i].feq].data()))
        l->setBuddy(w.widgets[s.controls[i + 1].feq]);
}

void Gui::applyControl(ShownWindow& w, const rt::ControlView& c, const rt::ControlView* old) {
  auto text = [&](long p, long index = 0) { return toQt(c.prop(p, index), w.charset); };
  if (c.type == rt::CREATE_menu) {
    if (auto m = w.menus[c.feq]) {
      m->setTitle(text(rt::PROP_Text));
      m->menuAction()->setVisible(!c.flag(rt::PROP_Hide));
      m->setEnabled(!c.flag(rt::PROP_Disable));
    }
    return;
  }
  if (c.type == rt::CREATE_item) {
    if (auto a = w.actions[c.feq]) {
      a->setText(text(rt::PROP_Text));
      a->setVisible(!c.flag(rt::PROP_Hide));
      a->setEnabled(!c.flag(rt::PROP_Disable));
      a->setStatusTip(text(rt::PROP_Msg));
    }
    return;
  }
  QWidget* wd = w.widgets[c.feq];
  if (!wd) return;
  const rt::PixelScale scale = rt::pixelScale();

  // Text and value.
  switch (c.type) {
    case rt::CREATE_prompt: case rt::CREATE_string: case rt::CREATE_sstring: {
      auto* l = static_cast<QLabel*>(wd);
      l->setText(toQt(rt::CLIP(c.screen), w.charset));
      l->setAlignment(alignment(c.flag(rt::PROP_Center) ? 'C' : c.flag(rt::PROP_Right) ? 'R' : 'L'));
      break;
    }
    case rt::CREATE_image: {
      // A picture that is not there leaves its place empty: a file name says nothing to a person.
      auto* l = static_cast<QLabel*>(wd);
      const QPixmap px(pictureFile(c.prop(rt::PROP_Text)));
      if (!px.isNull()) l->setPixmap(px);
      else l->clear();
      break;
    }
    case rt::CREATE_entry: {
      auto* e = static_cast<QLineEdit*>(wd);
      e->setEchoMode(c.flag(rt::PROP_Password) ? QLineEdit::Password : QLineEdit::Normal);
      e->setReadOnly(c.flag(rt::PROP_ReadOnly));
      const int width = pictureWidth(c.prop(rt::PROP_Text));
      e->setMaxLength(width > 0 ? width : 32767);
      e->setAlignment(alignment(c.flag(rt::PROP_Center) ? 'C' : c.flag(rt::PROP_Right) ? 'R' : 'L'));
      showEntry(w, c);
      break;
    }
    case rt::CREATE_text: {
      auto* e = static_cast<QPlainTextEdit*>(wd);
      e->setReadOnly(c.flag(rt::PROP_ReadOnly));
      if (!e->document()->isModified()) {
        e->setPlainText(toQt(c.screen, w.charset));
        e->document()->setModified(false);
      }
      break;
    }
    case rt::CREATE_spin: {
      auto* sp = static_cast<QSpinBox*>(wd);
      sp->setRange(static_cast<int>(number(c.prop(rt::PROP_RangeLow))),
                   has(c, rt::PROP_RangeHigh) ? static_cast<int>(number(c.prop(rt::PROP_RangeHigh))) : 100);
      sp->setValue(static_cast<int>(number(c.screen)));
      break;
    }
    case rt::CREATE_button: case rt::CREATE_check: case rt::CREATE_radio: {
      auto* b = static_cast<QAbstractButton*>(wd);
      // Its whole text first: a control given no width takes the width it needs; placed, it shows what fits.
      b->setText(text(rt::PROP_Text));
      b->setIcon(has(c, rt::PROP_Icon) ? iconFile(c.prop(rt::PROP_Icon)) : QIcon());
      if (c.type == rt::CREATE_check) b->setChecked(c.checked);
      if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setDefault(c.flag(rt::PROP_Default));
      break;
    }
    case rt::CREATE_option: case rt::CREATE_group: {
      auto* g = static_cast<QGroupBox*>(wd);
      g->setTitle(text(rt::PROP_Text));
      g->setFlat(c.type == rt::CREATE_option && !c.flag(rt::PROP_Boxed));
      if (c.type == rt::CREATE_option)
        if (auto grp = w.options[c.feq]) {
          const auto buttons = grp->buttons();
          for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i + 1 == c.choice);
        }
      break;
    }
    case rt::CREATE_list: {
      auto* t = static_cast<QTreeWidget*>(wd);
      rt::ListFormat fmt = rt::parseListFormat(c.prop(rt::PROP_Format));
      const int columns = std::max<int>(1, static_cast<int>(fmt.columns.size()));
      if (!old || old->prop(rt::PROP_Format) != c.prop(rt::PROP_Format) || t->columnCount() != columns) {
        t->setColumnCount(columns);
        QStringList headers;
        bool anyHeader = false;
        for (int i = 0; i < columns; ++i) {
          const rt::ListColumn* col = fmt.columns.empty() ? nullptr : &fmt.columns[static_cast<std::size_t>(i)];
          headers << (col ? toQt(col->header, w.charset) : QString());
          anyHeader = anyHeader || (col && col->hasHeader);
          // A column of no width is one the program hides.
          t->setColumnHidden(i, col && col->width == 0 && columns > 1);
          if (col && col->width > 0)
            t->setColumnWidth(i, std::max(static_cast<int>(col->width * scale.x),
                                          leastColumnWidth(*t, *col, headers.back(), scale.x)));
        }
        t->setHeaderLabels(headers);
        std::vector<GroupedHeader::Group> groups;
        for (const rt::ListGroup& g : fmt.groups)
          if (!g.header.empty() && g.firstColumn >= 1 && g.lastColumn >= g.firstColumn)
            groups.push_back({static_cast<int>(g.firstColumn - 1), static_cast<int>(g.lastColumn - 1), toQt(g.header, w.charset)});
        anyHeader = anyHeader || !groups.empty();
        if (auto* grouped = dynamic_cast<GroupedHeader*>(t->header())) grouped->setGroups(std::move(groups));
        t->setHeaderHidden(!anyHeader);
        for (int i = 0; i < columns && i < static_cast<int>(fmt.columns.size()); ++i) {
          const rt::ListColumn& col = fmt.columns[static_cast<std::size_t>(i)];
          t->headerItem()->setTextAlignment(i, alignment(col.headerAlign ? col.headerAlign : col.align));
        }
      }
      // The rows are drawn again when the pictures their icon numbers name
      // change too: a program names them once the list already shows rows.
      if (!old || old->rows != c.rows || old->icons != c.icons || old->colours != c.colours || old->levels != c.levels ||
          iconList(*old) != iconList(c)) {
        t->clear();
        int treeColumn = -1;
        for (std::size_t k = 0; k < fmt.columns.size() && treeColumn < 0; ++k)
          if (fmt.columns[k].has('T')) treeColumn = static_cast<int>(k);
        long top = 0;
        for (std::size_t r = 0; r < c.levels.size(); ++r) top = r == 0 ? std::abs(c.levels[r]) : std::min(top, std::abs(c.levels[r]));
        QList<QTreeWidgetItem*> items;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
          auto* item = new QTreeWidgetItem;
          for (std::size_t k = 0; k < c.rows[r].size(); ++k) {
            // A field's padding would elide it; a row is one line, whatever line breaks a text holds.
            QString cell = toQt(rt::CLIP(c.rows[r][k]), w.charset);
            item->setText(static_cast<int>(k), cell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            const std::string& icon = c.icons[r][k];
            if (icon.empty()) continue;
            // An icon number names an entry of the list's icon list.
            long n = number(icon);
            item->setIcon(static_cast<int>(k), iconFile(n > 0 ? c.prop(rt::PROP_IconList, n) : icon));
          }
          for (int k = 0; k < columns && k < static_cast<int>(fmt.columns.size()); ++k)
            item->setTextAlignment(k, alignment(fmt.columns[static_cast<std::size_t>(k)].align));
          styleRow(*item, c, r, treeColumn, top);
          items << item;
        }
        t->addTopLevelItems(items);
      }
      if (c.flag(rt::PROP_Mark)) t->setSelectionMode(QAbstractItemView::NoSelection);
      if (c.choice > 0 && c.choice <= t->topLevelItemCount()) {
        // The highlighted row is scrolled into view, not its first column: a
        // list the person scrolled to the right stays there, so the second
        // click of a double click lands on the cell the first one chose.
        const int across = t->horizontalScrollBar()->value();
        t->setCurrentItem(t->topLevelItem(static_cast<int>(c.choice - 1)));
        t->horizontalScrollBar()->setValue(across);
      }
      // Mark mode: the marked rows show as selected.
      if (c.flag(rt::PROP_Mark))
        for (int r = 0; r < t->topLevelItemCount(); ++r)
          t->topLevelItem(r)->setSelected(std::find(c.marked.begin(), c.marked.end(), r + 1) != c.marked.end());
      if (auto* paged = static_cast<ListWidget*>(t); c.flag(rt::PROP_Imm)) {
        QScrollBar* bar = paged->pageBar();
        if (!bar) {
          bar = paged->makePageBar();
          connect(bar, &QScrollBar::actionTriggered, this, [this, id = w.ref.id(), feq = c.feq, bar](int action) {
            ShownWindow* sw = find(id);
            if (applying_ || !sw) return;
            rt::UserInput in;
            in.feq = feq;
            switch (action) {
              case QAbstractSlider::SliderSingleStepAdd: in.event = rt::EVENT_ScrollDown; break;
              case QAbstractSlider::SliderSingleStepSub: in.event = rt::EVENT_ScrollUp; break;
              case QAbstractSlider::SliderPageStepAdd: in.event = rt::EVENT_PageDown; break;
              case QAbstractSlider::SliderPageStepSub: in.event = rt::EVENT_PageUp; break;
              case QAbstractSlider::SliderToMinimum: in.event = rt::EVENT_ScrollTop; break;
              case QAbstractSlider::SliderToMaximum: in.event = rt::EVENT_ScrollBottom; break;
              default: return;  // a drag is told where it ends
            }
            post(*sw, in);
            // The thumb goes where the program puts it.
            if (sw->last)
              if (const rt::ControlView* v = sw->last->find(feq)) bar->setSliderPosition(static_cast<int>(number(v->prop(rt::PROP_VScrollPos))));
          });
          connect(bar, &QScrollBar::sliderReleased, this, [this, id = w.ref.id(), feq = c.feq, bar] {
            if (ShownWindow* sw = find(id); sw && !applying_) post(*sw, rt::UserInput::thumb(feq, bar->sliderPosition()));
          });
        }
        if (!bar->isSliderDown()) {
          const QSignalBlocker quiet(bar);
          bar->setValue(static_cast<int>(number(c.prop(rt::PROP_VScrollPos))));
        }
      }
      break;
    }
    case rt::CREATE_droplist: case rt::CREATE_combo: case rt::CREATE_dropcombo: {
      auto* cb = static_cast<QComboBox*>(wd);
      // Text the user is typing stays until it is taken: new rows, or the
      // current row chosen again, would put other text over it.
      const bool typing = cb->isEditable() && userTyped(cb->lineEdit());
      if (!old || old->rows != c.rows) {
        const QString typed = typing ? cb->lineEdit()->text() : QString();
        cb->clear();
        for (auto& row : c.rows) cb->addItem(toQt(row.empty() ? std::string() : row.front(), w.charset));
        if (typing) {
          cb->setEditText(typed);
          cb->lineEdit()->setModified(true);
        }
      }
      if (typing) break;
      if (c.choice > 0 && c.choice <= cb->count()) cb->setCurrentIndex(static_cast<int>(c.choice - 1));
      if (cb->isEditable()) cb->setEditText(toQt(c.screen, w.charset));
      break;
    }
    case rt::CREATE_progress: {
      auto* p = static_cast<QProgressBar*>(wd);
      p->setRange(static_cast<int>(number(c.prop(rt::PROP_RangeLow))),
                  has(c, rt::PROP_RangeHigh) ? static_cast<int>(number(c.prop(rt::PROP_RangeHigh))) : 100);
      p->setValue(static_cast<int>(c.progress));
      break;
    }
    case rt::CREATE_sheet: {
      auto* tw = static_cast<QTabWidget*>(wd);
      if (c.choice > 0 && c.choice <= tw->count()) tw->setCurrentIndex(static_cast<int>(c.choice - 1));
      break;
    }
    case rt::CREATE_tab: {
      if (auto* tw = qobject_cast<QTabWidget*>(wd->parentWidget() ? wd->parentWidget()->parentWidget() : nullptr)) {
        int i = tw->indexOf(wd);
        tw->setTabText(i, text(rt::PROP_Text));
        tw->setTabVisible(i, !c.flag(rt::PROP_Hide));
        tw->setTabEnabled(i, !c.flag(rt::PROP_Disable));
        if (has(c, rt::PROP_FontColor))  // COLOR:None: the bar's own text colour
          tw->tabBar()->setTabTextColor(i, number(c.prop(rt::PROP_FontColor)) == rt::COLOR_None
                                               ? QColor()
                                               : colour(number(c.prop(rt::PROP_FontColor))));
      }
      style(w, wd, c);  // its colour and font for what is on the page
      return;  // a tab page is placed by its sheet
    }
    case rt::CREATE_line: {
      auto* f = static_cast<QFrame*>(wd);
      double wu = rt::toNumber(c.prop(rt::PROP_Width)), hu = rt::toNumber(c.prop(rt::PROP_Height));
      f->setFrameShape(wu >= hu ? QFrame::HLine : QFrame::VLine);
      break;
    }
    default:
      break;
  }

  wd->setToolTip(text(rt::PROP_Tip));
  wd->setEnabled(!c.flag(rt::PROP_Disable));
  style(w, wd, c);

  // Place: dialog units from the window's client area (a tab's contents
  // from its page).
  {
    QSize hint = wd->sizeHint();
    // A prompt or string given no height is as tall as an entry, its text
    // centred, so that it sits level with the entry beside it.
    if (qobject_cast<QLabel*>(wd) && c.type != rt::CREATE_image) hint.setHeight(entryHeight(scale));
    auto px = [&](long p, double perUnit, int fallback) {
      return has(c, p) ? static_cast<int>(std::lround(rt::toNumber(c.prop(p)) * perUnit)) : fallback;
    };
    QRect r(px(rt::PROP_Xpos, scale.x, 0), px(rt::PROP_Ypos, scale.y, 0), px(rt::PROP_Width, scale.x, hint.width()),
            px(rt::PROP_Height, scale.y, hint.height()));
    if (r.width() <= 0) r.setWidth(hint.width());
    if (r.height() <= 0) r.setHeight(hint.height());
    if (QWidget* parent = wd->parentWidget(); parent && parent != w.client && !c.toolbar) {
      // Inside a tab page: the page's origin in the client area is taken off.
      r.translate(-parent->mapTo(w.top, QPoint(0, 0)) + w.client->mapTo(w.top, QPoint(0, 0)));
    }
    if (std::abs(wd->x() - r.x()) > 1 || std::abs(wd->y() - r.y()) > 1 || std::abs(wd->width() - r.width()) > 1 ||
        std::abs(wd->height() - r.height()) > 1)
      wd->setGeometry(r);
  }
  if (c.type == rt::CREATE_button || c.type == rt::CREATE_check || c.type == rt::CREATE_radio)
    showWhole(static_cast<QAbstractButton*>(wd), text(rt::PROP_Text), text(rt::PROP_Tip));
  wd->setVisible(!c.flag(rt::PROP_Hide));
}

// A control that edits a list's cell (PROP:Edit of the list's column) sits
// over that cell of the highlighted row, above the list, wherever the list
// has scrolled; it keeps its declared place otherwise. The cell is scrolled
// into view by its own column (scrolling to the row alone goes back to the
// first column), and the editor is cut to the list's viewport, so a cell
// wider than what shows never draws past the list.
void Gui::placeCellEditors(ShownWindow& w, const rt::WindowSnapshot& s) {
  for (auto& c : s.controls) {
    if (c.type != rt::CREATE_list) continue;
    auto* t = qobject_cast<QTreeWidget*>(w.widgets[c.feq].data());
    if (!t) continue;
    for (auto& [key, value] : c.props) {
      if (key.first != rt::PROP_Edit || number(value) == 0) continue;
      QWidget* editor = w.widgets[number(value)];
      const rt::ControlView* view = s.find(number(value));
      if (!editor || !view || view->flag(rt::PROP_Hide) || c.choice < 1 || c.choice > t->topLevelItemCount()) continue;
      QTreeWidgetItem* item = t->topLevelItem(static_cast<int>(c.choice - 1));
      const int column = static_cast<int>(key.second - 1);
      t->scrollTo(t->indexFromItem(item, column));
      QRect cell = t->visualItemRect(item);
      cell.setLeft(t->header()->sectionViewportPosition(column));
      cell.setWidth(t->header()->sectionSize(column));
      cell = cell.intersected(t->viewport()->rect());
      cell.moveTopLeft(editor->parentWidget()->mapFromGlobal(t->viewport()->mapToGlobal(cell.topLeft())));
      editor->setGeometry(cell);
      editor->raise();
    }
  }
}

}  // namespace qtui
