/*
 * Tests the rt window runtime end to end: a declaration built from WINDOW and the control builders
 * becomes a Window, whose properties are read and written as strings through get, set and the call
 * operator. Controls keep a field order that can be walked, added to with CREATE and cut back with
 * DESTROY. Use-variables pass values both ways: DISPLAY writes them onto the screen and UPDATE
 * reads the screen back into them. The same file also tests list formats, which Queue entries
 * feed, and the log a headless backend keeps once it is installed.
 */
#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/listformat.h"
#include "platform/rt/picture.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"

namespace {

using namespace rt;

// Equates number from 1 in this order, and everyControl declares its controls in the same order,
// so the walk test can expect FileMenu through Drop1 in sequence. Option1 comes out as 9, which is
// the parent that Radio2 reports.
enum {
  FileMenu = 1, ExitItem, ToolButton, StringPic, StringConst, Prompt1, Entry1, Button1, Option1, Radio1, Radio2,
  Check1, Group1, List1, Combo1, Spin1, Text1, Region1, Box1, Line1, Image1, Progress1, Panel1, Sheet1, Tab1,
  Drop1
};

// Each starting value shows up in the first reads: name as Entry1's screen text, flag "Y" as
// Check1 checked, choice "B" as the second radio selected, pct as the progress value.
struct Vars {
  String<10> name = "Ann";
  long count = 7;
  std::string note = "hello";
  String<1> flag = "Y";
  String<5> choice = "B";
  long pct = 40;
};

// Declares one control of each kind, menu and toolbar included, so a single window serves the
// property, order and use-variable tests.
WindowDecl everyControl(Vars& v) {
  return WINDOW("Every Control")
      .at(0, 0, 300, 200)
      .menubar({MENU(FileMenu, "&File", {ITEM(ExitItem, "E&xit").msg("Leave")})})
      .toolbar({BUTTON(ToolButton, "Tool").at(0, 0, 20, 12)})
      .controls({
          STRING(StringPic, "@n3").at(4, 4).use(v.count),
          STRING(StringConst, "Constant").at(4, 14),
          PROMPT(Prompt1, "&Name:").at(4, 24),
          ENTRY(Entry1, "@s10").at(40, 24, 60, 10).use(v.name).msg("Your name").tip("Name tip").req(),
          BUTTON(Button1, "&OK").at(4, 40, 40, 14).key(EnterKey),
          OPTION(Option1, "Pick", {RADIO(Radio1, "A"), RADIO(Radio2, "B")}).use(v.choice),
          CHECK(Check1, "Flag").value("Y", "N").use(v.flag),
          GROUP(Group1, "Group", {}),
          LIST(List1).at(4, 60, 100, 40).format("40L(2)|M~Code~@s5@"),
          COMBO(Combo1, "@s20").from("x|y"),
          SPIN(Spin1, "@n3").range(1, 9),
          TEXT(Text1).use(v.note).single(),
          REGION(Region1).tip("Region tip"),
          BOX(Box1),
          LINE(Line1),
          IMAGE(Image1, "logo.bmp"),
          PROGRESS(Progress1).range(0, 100).use(v.pct),
          PANEL(Panel1),
          SHEET(Sheet1, {TAB(Tab1, "General", {})}),
          LIST(Drop1).drop(5).from("One|#1|Two|#2"),
      });
}

// Properties are read after OPEN, so values drawn from the use-variables are already in place.
TEST(Window, PropertyTablePerControlType) {
  Vars v;
  Window w(everyControl(v));
  w.OPEN();
  struct Row {
    long feq, prop;
    std::string want;
  };
  const Row rows[] = {
      {0, PROP_Type, "25"},
      {0, PROP_Text, "Every Control"},
      {FileMenu, PROP_Type, "19"},       {ExitItem, PROP_Type, "20"},      {ExitItem, PROP_Msg, "Leave"},
      {ExitItem, PROP_Parent, "1"},      {ToolButton, PROP_Type, "9"},     {StringPic, PROP_Type, "1"},
      {StringPic, PROP_Text, "@n3"},     {StringConst, PROP_Type, "2"},    {Prompt1, PROP_Type, "10"},
      {Entry1, PROP_Type, "8"},          {Entry1, PROP_Text, "s10"},  // entry pictures read back without "@"
      {Entry1, PROP_Msg, "Your name"},   {Entry1, PROP_Tip, "Name tip"},   {Entry1, PROP_Req, "1"},
      {Entry1, PROP_Password, ""},       {Entry1, PROP_ScreenText, "Ann"}, {Entry1, PROP_Width, "60"},
      {Button1, PROP_Type, "9"},         {Button1, PROP_Key, "13"},        {Option1, PROP_Type, "11"},
      {Radio1, PROP_Type, "21"},         {Radio2, PROP_Parent, "9"},       {Option1, PROP_Selected, "2"},
      {Option1, PROP_Items, "2"},        {Check1, PROP_Type, "12"},        {Check1, PROP_Checked, "1"},
      {Group1, PROP_Type, "13"},         {List1, PROP_Type, "14"},         {List1, PROP_Format, "40L(2)|M~Code~@s5@"},
      {Combo1, PROP_Type, "15"},        {Combo1, PROP_From, "x|y"},
      {Spin1, PROP_Type, "16"},          {Spin1, PROP_RangeHigh, "9"},     {Text1, PROP_Type, "17"},
      {Text1, PROP_Single, "1"},         {Region1, PROP_Type, "4"},        {Box1, PROP_Type, "6"},
      {Line1, PROP_Type, "5"},           {Image1, PROP_Type, "3"},         {Image1, PROP_Text, "logo.bmp"},
      {Progress1, PROP_Type, "35"},      {Progress1, PROP_Progress, "40"}, {Panel1, PROP_Type, "39"},
      {Sheet1, PROP_Type, "37"},         {Tab1, PROP_Type, "38"},          {Drop1, PROP_Type, "33"},
      {Drop1, PROP_Items, "2"},
      // Unset colours read as COLOR:None; fonts come from the window, then SYSTEM.
      {Box1, PROP_Color, "-1"},          {Entry1, PROP_FontName, "Microsoft Sans Serif"},
      {StringPic, PROP_Visible, "1"},    {99, PROP_Text, ""},  // no such control
  };
  // std::hex prints a failing property id in hex.
  for (auto& r : rows) EXPECT_EQ(w.get(r.feq, r.prop), r.want) << "feq " << r.feq << " prop " << std::hex << r.prop;
  // List column properties take a 1-based column index; the format has one column, so column 2
  // reads empty.
  EXPECT_EQ(w.get(List1, PROPLIST_Header, 1), "Code");
  EXPECT_EQ(w.get(List1, PROPLIST_Picture, 1), "@s5");
  EXPECT_EQ(w.get(List1, PROPLIST_Header, 2), "");

  // Writes: entry pictures take their "@" back, flags normalise, positions convert in pixels.
  w.set(Entry1, PROP_Text, "@d2");
  EXPECT_EQ(w.get(Entry1, PROP_Text), "d2");
  // Written through the call operator without "@", the picture reads back as it was given.
  w(Entry1, PROP_Text) = "D6";
  EXPECT_EQ(w.get(Entry1, PROP_Text), "D6");
  // Any nonzero number turns the flag on as "1", and "0" turns it off, which reads back as "".
  w(Entry1, PROP_Hide) = 5;
  EXPECT_EQ(w.get(Entry1, PROP_Hide), "1");
  w(Entry1, PROP_Hide) = "0";
  EXPECT_EQ(w.get(Entry1, PROP_Hide), "");
  // A font set on the window (feq 0) is picked up by a control that has no font of its own.
  w.set(0, PROP_FontName, "Arial");
  EXPECT_EQ(w.get(Entry1, PROP_FontName), "Arial");
  // With pixels on, the declared width of 60 reads 90, a factor of 1.5.
  w.set(0, PROP_Pixels, 1L);
  EXPECT_EQ(w.get(Entry1, PROP_Width), "90");
  // 59 pixels written reads 59 while pixels are on; once they are off it reads 39, which is 59 /
  // 1.5 with the fraction dropped.
  w.set(Entry1, PROP_Xpos, 59L);
  EXPECT_EQ(w.getLong(Entry1, PROP_Xpos), 59);
  w.set(0, PROP_Pixels, 0L);
  EXPECT_EQ(w.getLong(Entry1, PROP_Xpos), 39);
  w.HIDE(Group1);
  EXPECT_EQ(w.get(Group1, PROP_Visible), "");
  // The header is rewritten in place inside the format string, and the rest of the string is left
  // as it was.
  w.set(List1, PROPLIST_Header, "Key", 1);
  EXPECT_EQ(w.get(List1, PROP_Format), "40L(2)|M~Key~@s5@");
  // A zero index reads the same as leaving the index out.
  EXPECT_EQ(w.get(0, PROP_Type, 0), "25");
  w.CLOSE();
}

// The walk starts with NextField of 0 and stops when it returns 0; controlOrder gives the same
// list in one call.
TEST(Window, ControlOrderWalkCreateAndDestroy) {
  Vars v;
  Window w(everyControl(v));
  std::vector<long> walked;
  for (long feq = w.getLong(0, PROP_NextField, 0); feq; feq = w.getLong(0, PROP_NextField, feq)) walked.push_back(feq);
  std::vector<long> want;
  for (long f = FileMenu; f <= Drop1; ++f) want.push_back(f);
  EXPECT_EQ(walked, want);
  EXPECT_EQ(walked, w.controlOrder());

  // Run-time controls: negative equates, hidden, at the end of the order, inside their parent.
  long box = w.CREATE(0, CREATE_box, Group1);
  // Run-time equates count down from -1 in creation order whether or not a parent is given.
  long box2 = w.CREATE(0, CREATE_box);
  EXPECT_EQ(box, -1);
  EXPECT_EQ(box2, -2);
  // CREATE returns 0 for an equate that is already in use and creates nothing.
  EXPECT_EQ(w.CREATE(Entry1, CREATE_text), 0);  // taken
  EXPECT_EQ(w.get(box, PROP_Hide), "1");
  EXPECT_EQ(w.getLong(box, PROP_Parent), Group1);
  EXPECT_EQ(w.getLong(0, PROP_NextField, Drop1), box);
  // A control destroyed and created again with its equate becomes another type (text in place of an entry).
  w.DESTROY(Entry1);
  EXPECT_FALSE(w.exists(Entry1));
  // Once destroyed, Entry1's equate is free again, and the new control takes the type passed to
  // CREATE rather than the entry's.
  EXPECT_EQ(w.CREATE(Entry1, CREATE_text, Group1), Entry1);
  EXPECT_EQ(w.getLong(Entry1, PROP_Type), CREATE_text);
  // Destroying a container takes its contents.
  w.DESTROY(Group1);
  // box and the re-created Entry1 were both created inside Group1, so they go with it; box2 had no
  // parent and stays.
  EXPECT_FALSE(w.exists(box));
  EXPECT_FALSE(w.exists(Entry1));
  EXPECT_TRUE(w.exists(box2));
  // Unlabelled controls still get numbers of their own, past the labelled ones they do not collide with.
  Window u(WINDOW("u").controls({PROMPT(0, "a"), ENTRY(1, "@s1"), PROMPT(0, "b")}));
  // Equate 1 is taken by the entry, so the two unlabelled prompts get 2 and 3 in declaration
  // order, and the order reads 2, 1, 3.
  EXPECT_EQ(u.controlOrder(), (std::vector<long>{2, 1, 3}));
}

TEST(Window, DisplayAndUpdateThroughUseVariables) {
  Vars v;
  Window w(everyControl(v));
  w.OPEN();
  EXPECT_EQ(w.get(StringPic, PROP_ScreenText), FORMAT(7L, "@n3"));
  w.set(Entry1, PROP_ScreenText, "Bob");
  w.set(Text1, PROP_ScreenText, "typed");
  // Unchecking makes UPDATE store the check's off value "N" in flag.
  w.set(Check1, PROP_Checked, 0L);
  w.UPDATE();
  EXPECT_EQ(v.name, "Bob");
  EXPECT_EQ(v.note, "typed");
  EXPECT_EQ(v.flag, "N");
  v.count = 12;
  v.choice = "A";
  // DISPLAY copies count and choice onto the screen; choice "A" selects the first radio.
  w.DISPLAY();
  EXPECT_EQ(w.get(StringPic, PROP_ScreenText), FORMAT(12L, "@n3"));
  EXPECT_EQ(w.CHOICE(Option1), 1);
  // A drop list gives its item's value to its variable.
  String<3> dv;
  // setUse binds a variable after OPEN; the drop list's items carry the values after "#", so item
  // 2 gives "2".
  w.setUse(Drop1, dv);
  w.SELECT(Drop1, 2);
  w.UPDATE(Drop1);
  EXPECT_EQ(dv, "2");
  w.CLOSE();
}

struct Row {
  String<10> Code;
  long Count = 0;
  long Icon = 0;
  String<10> Tail;
};

// Field numbers run on from column to column, and modifiers that take extra fields push the next
// column's field further along.
TEST(ListFormat, ColumnsHeadersPicturesAndFields) {
  const std::string fmt = "80L(2)|M~Name~@s20@60R(2)|M*~Date~C(0)@d2@[20L(2)|_MJ~~30D#9#]|~Grp~";
  ListFormat f = parseListFormat(fmt);
  ASSERT_EQ(f.columns.size(), 4u);
  EXPECT_EQ(f.columns[0].header, "Name");
  EXPECT_EQ(f.columns[0].picture, "@s20");
  EXPECT_EQ(f.columns[0].width, 80);
  EXPECT_EQ(f.columns[0].indent, 2);
  EXPECT_TRUE(f.columns[0].has('M'));
  EXPECT_EQ(f.columns[1].align, 'R');
  EXPECT_EQ(f.columns[1].headerAlign, 'C');
  EXPECT_EQ(f.columns[1].field, 2);
  EXPECT_EQ(f.columns[2].field, 7);  // column 2 takes its field and four colours
  EXPECT_TRUE(f.columns[2].hasHeader);
  EXPECT_EQ(f.columns[2].header, "");
  EXPECT_EQ(f.columns[3].field, 9);  // #9# sets the field
  EXPECT_EQ(f.columns[3].align, 'D');
  // The bracket encloses the third and fourth columns (1-based), and the header after the closing
  // bracket belongs to the group.
  ASSERT_EQ(f.groups.size(), 1u);
  EXPECT_EQ(f.groups[0].header, "Grp");
  EXPECT_EQ(f.groups[0].firstColumn, 3);
  EXPECT_EQ(f.groups[0].lastColumn, 4);
  // Positions let a caller rewrite a header or picture in place.
  EXPECT_EQ(fmt.substr(f.columns[1].headerPos, f.columns[1].headerLen), "Date");
  EXPECT_EQ(fmt.substr(f.columns[1].picturePos, f.columns[1].pictureLen), "@d2");
  // A group's own modifiers may carry numbers; none of them starts a column.
  const ListFormat scrolled = parseListFormat("[60L(2)|M~Source~S(1020)62L(2)|M~With~S(1020)](388)|M~SYNC~S(2040)");
  EXPECT_EQ(scrolled.columns.size(), 2u);
  EXPECT_EQ(scrolled.groups.at(0).header, "SYNC");
  EXPECT_TRUE(parseListFormat("").columns.empty());
  // The J modifier makes this column take two fields.
  EXPECT_EQ(parseListFormat("20L(2)|_MJ").columns[0].fieldsUsed(), 2);
  // Overlong numbers stop at the largest LONG instead of overflowing.
  const std::string nines(25, '9');
  ListFormat big = parseListFormat(nines + "L(" + nines + ")~H~R(" + nines + ")#" + nines + "#20L");
  ASSERT_EQ(big.columns.size(), 2u);
  // Each overlong number is clamped to 2147483647 on its own, and parsing carries on to the next
  // column.
  EXPECT_EQ(big.columns[0].width, 2147483647);
  EXPECT_EQ(big.columns[0].indent, 2147483647);
  EXPECT_EQ(big.columns[0].headerIndent, 2147483647);
  EXPECT_EQ(big.columns[0].field, 2147483647);
  EXPECT_EQ(big.columns[1].width, 20);
}

TEST(Queue, AddGetPutDeleteSortAndErrors) {
  Queue<Row> q(&Row::Code, &Row::Count);
  for (auto [c, n] : {std::pair{"b", 2}, {"a", 1}, {"c", 3}}) {
    q.Code = c;
    q.Count = n;
    q.ADD();
  }
  EXPECT_EQ(q.RECORDS(), 3);
  // After ADD the pointer is left on the entry just added.
  EXPECT_EQ(q.POINTER(), 3);
  auto byCode = by(&Row::Code);
  q.SORT(byCode);
  q.GET(1);
  EXPECT_EQ(q.Code, "a");
  q.Code = "b";
  q.GET(by(&Row::Code));  // an equal key built again bisects the same order
  EXPECT_EQ(ERRORCODE(), 0);
  EXPECT_EQ(q.POINTER(), 2);
  EXPECT_EQ(q.Count, 2);
  q.Count = 20;
  // PUT writes the buffer back over the entry at the pointer, here entry 2.
  q.PUT();
  EXPECT_EQ(q.entry(2).Count, 20);
  q.Code = "bb";
  // A keyed ADD puts "bb" in Code order just after "b". Its Count is still 20 from the buffer.
  q.ADD(byCode);
  EXPECT_EQ(q.POINTER(), 3);
  // "b" and "bb" both have Count 20, so Code breaks the tie and "b" comes first.
  q.SORT(by(desc(&Row::Count), &Row::Code));
  EXPECT_EQ(q.entry(1).Count, 20);
  // A position past the end and a key that is not there both set NoEntry.
  q.GET(9);
  EXPECT_EQ(ERRORCODE(), err::NoEntry);
  q.Code = "zz";
  q.GET(byCode);
  EXPECT_EQ(ERRORCODE(), err::NoEntry);
  q.GET(1);
  q.DELETE();
  EXPECT_EQ(q.RECORDS(), 3);
  // Once "b" is deleted, "bb" is entry 1. Its text is padded to the String<10> width, and field 3
  // is empty because only two fields were declared.
  EXPECT_EQ(q.fieldText(1, 1), "bb        ");
  EXPECT_EQ(q.fieldText(1, 3), "");
  q.FREE();
  EXPECT_EQ(q.RECORDS(), 0);
  // DELETE on an empty queue sets NoEntry.
  q.DELETE();
  EXPECT_EQ(ERRORCODE(), err::NoEntry);
}

TEST(Window, ListShowsQueueThroughFormat) {
  Queue<Row> q(&Row::Code, &Row::Count, &Row::Icon, &Row::Tail);
  q.Code = "x";
  q.Count = 5;
  q.Icon = 1;
  q.Tail = "t";
  q.ADD();
  String<10> sel;
  Window w(WINDOW("L").controls({LIST(1).from(q).use(sel).format("20L~C~@s3@20R(2)|MI~N~@n5@20L#4#")}));
  w.OPEN();
  EXPECT_EQ(w.get(1, PROP_Items), "1");
  // Cells are the queue's values put through each column's picture.
  EXPECT_EQ(w.cell(1, 1, 1), FORMAT("x         ", "@s3"));
  EXPECT_EQ(w.cell(1, 1, 2), FORMAT(5L, "@n5"));
  EXPECT_EQ(w.cell(1, 1, 3), "t");  // #4# moved the third column to field 4
  EXPECT_EQ(w.get(1, PROPLIST_FieldNo, 3), "4");
  // Picking a row sets the list's variable from the row's first column.
  w.SELECT(1, 1);
  w.UPDATE(1);
  EXPECT_EQ(sel, "x");
  w.CLOSE();
}

TEST(Window, BackendObservesOpenCloseAndChanges) {
  auto b = std::make_shared<HeadlessBackend>();
  // The backend is installed before the window exists so that OPEN is logged. It is reset
  // afterwards so later tests log nothing.
  setBackend(b);
  {
    Window w(WINDOW("Seen").controls({BUTTON(1, "B")}));
    w.OPEN();
    w.HIDE(1);
    w.CLOSE();
  }
  setBackend(nullptr);
  // The window's scope has ended before the log is read, so close is in it; HIDE shows up as a
  // single set on control 1.
  EXPECT_EQ(b->log(), (std::vector<std::string>{"open Seen", "set 1 7C65h", "close Seen"}));
}

}  // namespace
