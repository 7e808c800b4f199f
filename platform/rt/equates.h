#pragma once
// The runtime's numbers for control types, properties, events, key codes,
// message-box buttons and icons, colours and fonts. Programs and translation
// tables store these numbers, so they are the runtime's own and never change.

namespace rt {

// ---- control types (PROP:Type of a control) and window types ----
inline constexpr long CREATE_sstring = 1;      // STRING showing a variable through a picture
inline constexpr long CREATE_string = 2;       // STRING with constant text
inline constexpr long CREATE_image = 3;
inline constexpr long CREATE_region = 4;
inline constexpr long CREATE_line = 5;
inline constexpr long CREATE_box = 6;
inline constexpr long CREATE_ellipse = 7;
inline constexpr long CREATE_entry = 8;
inline constexpr long CREATE_button = 9;
inline constexpr long CREATE_prompt = 10;
inline constexpr long CREATE_option = 11;
inline constexpr long CREATE_check = 12;
inline constexpr long CREATE_group = 13;
inline constexpr long CREATE_list = 14;
inline constexpr long CREATE_combo = 15;
inline constexpr long CREATE_spin = 16;
inline constexpr long CREATE_text = 17;
inline constexpr long CREATE_custom = 18;
inline constexpr long CREATE_menu = 19;
inline constexpr long CREATE_item = 20;
inline constexpr long CREATE_radio = 21;
inline constexpr long CREATE_menubar = 22;
inline constexpr long CREATE_toolbar = 23;
inline constexpr long CREATE_application = 24;  // application frame
inline constexpr long CREATE_window = 25;       // window (an MDI child is a window with PROP:MDI)
inline constexpr long CREATE_report = 26;
inline constexpr long CREATE_header = 27;
inline constexpr long CREATE_footer = 28;
inline constexpr long CREATE_break = 29;
inline constexpr long CREATE_form = 30;
inline constexpr long CREATE_detail = 31;
inline constexpr long CREATE_ole = 32;
inline constexpr long CREATE_droplist = 33;
inline constexpr long CREATE_dropcombo = 34;
inline constexpr long CREATE_progress = 35;
inline constexpr long CREATE_slider = 36;
inline constexpr long CREATE_sheet = 37;
inline constexpr long CREATE_tab = 38;
inline constexpr long CREATE_panel = 39;

// ---- properties ----
// One number may name two things on different objects: 7C20h is SYSTEM's
// window typeface and a list's mouse-down row; 7C8Fh is an entry's selection
// start and a list's highlighted row.
inline constexpr long PROP_Text = 0x7C00;
inline constexpr long PROP_Type = 0x7C01;
inline constexpr long PROP_Xpos = 0x7C02;
inline constexpr long PROP_Ypos = 0x7C03;
inline constexpr long PROP_Width = 0x7C04;
inline constexpr long PROP_Height = 0x7C05;
inline constexpr long PROP_Center = 0x7C06;
inline constexpr long PROP_CenterOffset = 0x7C07;
inline constexpr long PROP_Left = 0x7C08;
inline constexpr long PROP_LeftOffset = 0x7C09;
inline constexpr long PROP_Decimal = 0x7C0A;
inline constexpr long PROP_DecimalOffset = 0x7C0B;
inline constexpr long PROP_Right = 0x7C0C;
inline constexpr long PROP_RightOffset = 0x7C0D;
inline constexpr long PROP_FontName = 0x7C10;
inline constexpr long PROP_FontSize = 0x7C11;
inline constexpr long PROP_FontColor = 0x7C12;
inline constexpr long PROP_FontStyle = 0x7C13;
inline constexpr long PROP_RangeLow = 0x7C14;    // of a progress bar, spin or slider
inline constexpr long PROP_RangeHigh = 0x7C15;
inline constexpr long PROP_StatusText = 0x7C16;  // status-bar zone texts, indexed by zone
inline constexpr long PROP_Status = 0x7C17;      // status-bar zone widths, indexed by zone
inline constexpr long PROP_Thread = 0x7C19;
inline constexpr long PROP_Enabled = 0x7C1D;     // read only: neither it nor a parent disabled
inline constexpr long PROP_Pixels = 0x7C1E;
inline constexpr long PROP_Items = 0x7C1F;       // read only: rows of a list, radios of an option, tabs of a sheet
inline constexpr long PROP_WindowFont = 0x7C20;  // SYSTEM: the typeface windows start with
inline constexpr long PROPLIST_MouseDownRow = 0x7C20;    // of a list: the row last clicked (0: none)
inline constexpr long PROP_ScreenText = 0x7C21;  // what the control shows
inline constexpr long PROPLIST_MouseDownField = 0x7C23;  // of a list: the column last clicked
inline constexpr long PROPLIST_MouseDownZone = 0x7C26;   // of a list: where in it (LISTZONE_...)
inline constexpr long PROP_Checked = 0x7C27;
inline constexpr long PROP_TrueValue = 0x7C28;
inline constexpr long PROP_FalseValue = 0x7C29;
inline constexpr long PROP_Value = 0x7C2A;
inline constexpr long PROP_Std = 0x7C2B;
inline constexpr long PROP_Drop = 0x7C2C;
inline constexpr long PROP_VScroll = 0x7C2D;
inline constexpr long PROP_HScroll = 0x7C2E;
inline constexpr long PROP_Default = 0x7C30;
inline constexpr long PROP_MinWidth = 0x7C31;    // of a window: the least size the user may give it
inline constexpr long PROP_MinHeight = 0x7C32;
inline constexpr long PROP_Column = 0x7C33;      // of a list: the column of the highlighted cell
inline constexpr long PROP_Edit = 0x7C34;        // of a list, indexed by column: the control editing it (0: none)
inline constexpr long PROP_Touched = 0x7C35;     // of an entry: counts as changed on leaving it
inline constexpr long PROP_VScrollPos = 0x7C36;  // of a list: its scroll bar's thumb, 0 (top) to 100 (bottom)
inline constexpr long PROP_Ins = 0x7C57;
inline constexpr long PROP_Ovr = 0x7C58;
inline constexpr long PROP_Boxed = 0x7C59;
inline constexpr long PROP_Cap = 0x7C5A;
inline constexpr long PROP_Cursor = 0x7C5D;
inline constexpr long PROP_Disable = 0x7C5F;
inline constexpr long PROP_From = 0x7C62;
inline constexpr long PROP_Hide = 0x7C65;
inline constexpr long PROP_Hlp = 0x7C66;
inline constexpr long PROP_Icon = 0x7C68;
inline constexpr long PROP_Iconize = 0x7C69;     // of a window: minimised
inline constexpr long PROP_Imm = 0x7C6A;         // an entry reports every keystroke (EVENT:NewSelection)
inline constexpr long PROP_Key = 0x7C6B;
inline constexpr long PROP_Mark = 0x7C6E;        // of a list: in mark mode on a field of its queue
inline constexpr long PROP_Mdi = 0x7C70;
inline constexpr long PROP_Modal = 0x7C71;
inline constexpr long PROP_Msg = 0x7C73;
inline constexpr long PROP_PageNo = 0x7C77;      // of a report's string: it prints the page number
inline constexpr long PROP_Password = 0x7C7A;
inline constexpr long PROP_ReadOnly = 0x7C7B;
inline constexpr long PROP_Req = 0x7C7C;
inline constexpr long PROP_Resize = 0x7C7D;      // of a window: the user may resize it
inline constexpr long PROP_Skip = 0x7C81;
inline constexpr long PROP_Format = 0x7C85;
inline constexpr long PROP_Timer = 0x7C86;       // hundredths of a second, 0 = off
inline constexpr long PROP_Trn = 0x7C88;
inline constexpr long PROP_Upr = 0x7C89;
// Of an entry: the caret is before character PROP_SelStart (1-based) and the
// selection runs from there to PROP_SelEnd; of a list, the highlighted row;
// of an option or sheet, the chosen radio or tab.
inline constexpr long PROP_Selected = 0x7C8F;
inline constexpr long PROP_SelStart = PROP_Selected;
inline constexpr long PROP_SelEnd = 0x7C90;
inline constexpr long PROP_Handle = 0x7C96;      // of a window: its number, unique in the process
inline constexpr long PROP_Active = 0x7C97;      // of a window: in front and taking input (writable)
inline constexpr long PROP_Follows = 0x7C99;
inline constexpr long PROP_AcceptAll = 0x7C9A;   // of a window: in its accept-all pass
inline constexpr long PROP_Tip = 0x7CA0;
inline constexpr long PROP_Progress = 0x7CA6;    // of a progress bar: its value
inline constexpr long PROP_Visible = 0x7CA7;     // read only: neither it nor a parent hidden
inline constexpr long PROP_WndProc = 0x7CB4;     // of a window: its window procedure
inline constexpr long PROP_Filter = 0x7CB8;      // of a view
inline constexpr long PROP_AppInstance = 0x7CBE; // SYSTEM: the program's instance
inline constexpr long PROP_Create = 0x7CC6;
inline constexpr long PROP_Order = 0x7CE6;       // of a view
inline constexpr long PROP_LineWidth = 0x7CE7;
inline constexpr long PROP_Color = 0x7CFA;
inline constexpr long PROP_Background = 0x7CFA;
inline constexpr long PROP_SelectedColor = 0x7CFB;
inline constexpr long PROP_SelectedFillColor = 0x7CFC;
inline constexpr long PROP_DropID = 0x7D03;
inline constexpr long PROP_Alrt = 0x7D06;        // indexed: the alert keys 1..n
inline constexpr long PROP_IconList = 0x7D07;    // indexed: icon n of a list
inline constexpr long PROP_NextField = 0x7D0B;   // of a window, indexed by feq: the control after it, 0 after the last
inline constexpr long PROP_Single = 0x7A06;
inline constexpr long PROP_Parent = 0x7A07;
inline constexpr long PROP_Use = 0x7A10;
inline constexpr long PROP_WallPaper = 0x7A15;
inline constexpr long PROP_Tiled = 0x7A16;
inline constexpr long PROP_ColorDialogHook = 0x7A30;
inline constexpr long PROP_FileDialogHook = 0x7A31;
inline constexpr long PROP_FontDialogHook = 0x7A32;
inline constexpr long PROP_PrinterDialogHook = 0x7A33;
inline constexpr long PROP_HaltHook = 0x7A34;
inline constexpr long PROP_MessageHook = 0x7A35;
inline constexpr long PROP_StopHook = 0x7A36;
inline constexpr long PROP_DDETimeOut = 0x7A50;  // SYSTEM: hundredths of a second a DDE call waits
inline constexpr long PROP_CharSet = 0x7A39;
inline constexpr long PROP_FontCharSet = 0x7A3A;

// Views, keys and files (FILE{PROP:Label, n}, KEY{PROP:Field, n}, VIEW{PROP:Filter}).
inline constexpr long PROP_SQLFilter = 0x7221;   // kept for an SQL driver
inline constexpr long PROP_SQLOrder = 0x7248;    // kept for an SQL driver
inline constexpr long PROP_Label = 0x7317;       // of a file, indexed by field number: "PRE:Field"
inline constexpr long PROP_Components = 0x731A;  // of a key: its number of components
inline constexpr long PROP_Field = 0x731F;       // of a key, indexed by component: the field number
inline constexpr long PROP_Ascending = 0x7320;   // of a key, indexed by component: 1 ascending, 0 not

// List columns, indexed by column number (from the FORMAT string).
inline constexpr long PROPLIST_Exists = 0x7E00;
inline constexpr long PROPLIST_Header = 0x7E01;
inline constexpr long PROPLIST_Picture = 0x7E02;
inline constexpr long PROPLIST_FieldNo = 0x7E03;
inline constexpr long PROPLIST_Width = 0x7E04;
inline constexpr long PROPLIST_Icon = 0x7E10;       // the column shows an icon (from the queue field after its own)
inline constexpr long PROPLIST_IconTrn = 0x7E11;    // the icon is drawn transparent
inline constexpr long PROPLIST_RightBorder = 0x7E20;
// Where in a list the mouse went down (PROPLIST:MouseDownZone).
inline constexpr long LISTZONE_Field = 0;
inline constexpr long LISTZONE_Header = 1;
inline constexpr long LISTZONE_Nowhere = -1;

// ---- standard actions of a menu item (PROP:Std) ----
inline constexpr long STD_Cut = 1;             // the selected text of the control with the focus, to the clipboard
inline constexpr long STD_Copy = 2;
inline constexpr long STD_Paste = 3;
inline constexpr long STD_TileWindow = 4;      // an application frame's children side by side
inline constexpr long STD_CascadeWindow = 5;   // ... overlapping, each a step down and right
inline constexpr long STD_ArrangeIcons = 6;    // ... their minimised ones in a row

// ---- events ----
inline constexpr long EVENT_Accepted = 0x01;
inline constexpr long EVENT_NewSelection = 0x02;
inline constexpr long EVENT_ScrollUp = 0x03;
inline constexpr long EVENT_ScrollDown = 0x04;
inline constexpr long EVENT_PageUp = 0x05;
inline constexpr long EVENT_PageDown = 0x06;
inline constexpr long EVENT_ScrollTop = 0x07;
inline constexpr long EVENT_ScrollBottom = 0x08;
inline constexpr long EVENT_Locate = 0x09;
inline constexpr long EVENT_MouseDown = 0x0A;
inline constexpr long EVENT_MouseUp = 0x0B;
inline constexpr long EVENT_ScrollDrag = 0x0D;  // a list's thumb was dragged to PROP:VScrollPos
inline constexpr long EVENT_AlertKey = 0x0F;
inline constexpr long EVENT_PreAlertKey = 0x10;
inline constexpr long EVENT_Rejected = 0x1A;
inline constexpr long EVENT_Selected = 0x101;
inline constexpr long EVENT_CloseWindow = 0x201;
inline constexpr long EVENT_CloseDown = 0x202;
inline constexpr long EVENT_OpenWindow = 0x203;
inline constexpr long EVENT_OpenFailed = 0x204;
inline constexpr long EVENT_LoseFocus = 0x205;
inline constexpr long EVENT_GainFocus = 0x206;
inline constexpr long EVENT_Suspend = 0x208;
inline constexpr long EVENT_Resume = 0x209;
inline constexpr long EVENT_Notify = 0x20A;
inline constexpr long EVENT_Timer = 0x20B;
inline constexpr long EVENT_Maximize = 0x223;  // a request to the window: maximise (from the tray: show again)
inline constexpr long EVENT_Moved = 0x230;
inline constexpr long EVENT_Sized = 0x231;
inline constexpr long EVENT_Restored = 0x232;
inline constexpr long EVENT_Maximized = 0x233;
inline constexpr long EVENT_Iconized = 0x234;
inline constexpr long EVENT_User = 0x400;
inline constexpr long EVENT_Last = 0xFFF;

// ---- key codes: the key's virtual code, plus 100h Shift, 200h Ctrl, 400h Alt ----
inline constexpr long MouseLeft = 0x01;
inline constexpr long MouseRight = 0x02;
inline constexpr long MouseLeft2 = 0x05;  // double click
inline constexpr long MouseRight2 = 0x06;  // double click
inline constexpr long BSKey = 0x08;
inline constexpr long TabKey = 0x09;
inline constexpr long EnterKey = 0x0D;
inline constexpr long EscKey = 0x1B;
inline constexpr long SpaceKey = 0x20;
inline constexpr long PgUpKey = 0x21;
inline constexpr long PgDnKey = 0x22;
inline constexpr long EndKey = 0x23;
inline constexpr long HomeKey = 0x24;
inline constexpr long LeftKey = 0x25;
inline constexpr long UpKey = 0x26;
inline constexpr long RightKey = 0x27;
inline constexpr long DownKey = 0x28;
inline constexpr long InsertKey = 0x2D;
inline constexpr long DeleteKey = 0x2E;
inline constexpr long F1Key = 0x70;
inline constexpr long F12Key = 0x7B;
inline constexpr long ShiftKey(long k) { return k | 0x100; }
inline constexpr long CtrlKey(long k) { return k | 0x200; }
inline constexpr long AltKey(long k) { return k | 0x400; }
// Letters and digits are their upper-case character codes: LetterKey('A') is AKey.
inline constexpr long LetterKey(char c) { return static_cast<unsigned char>(c); }

// ---- message boxes ----
inline constexpr long BUTTON_OK = 0x01;
inline constexpr long BUTTON_YES = 0x02;
inline constexpr long BUTTON_NO = 0x04;
inline constexpr long BUTTON_ABORT = 0x08;
inline constexpr long BUTTON_RETRY = 0x10;
inline constexpr long BUTTON_IGNORE = 0x20;
inline constexpr long BUTTON_CANCEL = 0x40;
inline constexpr long BUTTON_HELP = 0x80;
inline constexpr long MSGMODE_SYSMODAL = 0x01;
inline constexpr long MSGMODE_CANCOPY = 0x02;
inline constexpr long MSGMODE_FIXEDFONT = 0x04;

// Standard icons are names the presentation knows; any other icon text is a file.
inline constexpr const char* ICON_None = "";
inline constexpr const char* ICON_Application = "ICON:Application";
inline constexpr const char* ICON_Hand = "ICON:Hand";
inline constexpr const char* ICON_Question = "ICON:Question";
inline constexpr const char* ICON_Exclamation = "ICON:Exclamation";
inline constexpr const char* ICON_Asterisk = "ICON:Asterisk";

// ---- standard dialogs ----
inline constexpr long FILE_Save = 0x01;
inline constexpr long FILE_KeepDir = 0x02;
inline constexpr long FILE_NoError = 0x04;
inline constexpr long FILE_Multi = 0x08;
inline constexpr long FILE_LongName = 0x10;
inline constexpr long FILE_Directory = 0x20;

// ---- colours: blue in the high byte, red in the low byte ----
inline constexpr long COLOR_None = -1;
inline constexpr long COLOR_Black = 0x000000;
inline constexpr long COLOR_Red = 0x0000FF;
inline constexpr long COLOR_Green = 0x008000;
inline constexpr long COLOR_Blue = 0xFF0000;
inline constexpr long COLOR_Yellow = 0x00FFFF;
inline constexpr long COLOR_Gray = 0x808080;
inline constexpr long COLOR_White = 0xFFFFFF;

// ---- fonts ----
inline constexpr long FONT_regular = 400;
inline constexpr long FONT_bold = 700;
inline constexpr long FONT_italic = 0x1000;
inline constexpr long FONT_underline = 0x2000;
inline constexpr long FONT_strikeout = 0x4000;
inline constexpr long CHARSET_ANSI = 0;
inline constexpr long CHARSET_DEFAULT = 1;

}  // namespace rt
