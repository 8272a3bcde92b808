#include "panel/form1.h"
#include "panel/skin/skin.h"

namespace kestavo {
namespace {

// Colours keep red in the lowest byte: 0x007E7D7C is red 7C, green 7D and blue 7E, and 0x00FF0000
// is pure blue.
constexpr forms::Color kBodyGrey = 0x007E7D7C;
const forms::Font kStatusFont{"宋体", 9.0f};
const forms::Font kCaptionFont{"宋体", 15.0f};
const forms::Font kButtonFont{"楷体_GB2312", 14.25f};
const forms::Font kPasswordFont{"仿宋_GB2312", 14.25f};

void place(forms::Control& control, float left, float top, float width, float height) {
    control.Move(left, top, width, height);
}

}  // namespace

Form1::Form1(forms::Application& app, DesktopServices& desktop, std::unique_ptr<PasswordSeal> seal,
             AttemptLog& attempts, PanelSettings settings)
    : forms::Form(app, "Form1"), desktop_(desktop), settings_(settings), tally_(attempts),
      lockState_(std::move(seal)), lock_(*this, lockState_, tally_) {
    design();
    wireEvents();
}

// The window's design: every value here is an initial value unless a
// handler is said to change it.
void Form1::design() {
    Caption("Kestavo");
    BorderStyle(0);
    MaxButton(false);
    MinButton(false);
    Moveable(false);
    KeyPreview(true);
    StartUpPosition(2);
    BackColor(kBodyGrey);
    Icon(skin::keysIcon());
    Move(0, 0, 9330, 4575);  // replaced by Load before the window is first shown

    Timer1.Enabled(false);
    Timer1.Interval(1);
    Error.Enabled(false);
    Error.Interval(100);

    //     control   left  top   width height
    place(Picture1,     0,    0, kPanelWidth, kPanelHeight);
    place(Command1,  1095, 1200, 2055,  615);
    place(Text1,     1140,  660, 2535,  375);
    place(Image1,    3195, 1260,  480,  480);
    place(I_M,          0,    0, 3975,  375);
    place(Image2,       0,   30, 1005,  330);
    place(Label2,    1665,  105,  720,  180);
    place(Label1,     360,  720,  900,  300);
    place(Image5,      15, 2160,  720,  120);
    place(Image6,    3630, 2160,  630,  120);
    place(Image7,     720, 2160, 2970,  120);
    place(Image9,    4140,  330,  150, 1845);
    place(Image8,       0,  240,  135, 1915);
    place(Image10,   4000,   45,  225,  315);
    place(Itemp,      345, 1365,  195,  270);
    place(Image4,     885,   30, 2145,  330);
    place(Image3,    2760,   30, 1530,  330);

    Picture1.BackColor(kBodyGrey);
    Picture1.TabIndex(0);

    Command1.Caption("加锁");
    Command1.Default(true);
    Command1.Font(kButtonFont);
    Command1.TabIndex(2);

    Text1.Text("");
    Text1.PasswordChar("*");
    Text1.BackColor(0x00FFFFC0);
    Text1.ForeColor(0x00FF0000);
    Text1.Font(kPasswordFont);
    Text1.TabIndex(1);

    Label2.Caption("Kestavo");
    Label2.ForeColor(0x0000FFFF);
    Label2.AutoSize(true);
    Label2.BackStyle(0);
    Label2.Font(kStatusFont);
    Label2.TabIndex(3);

    Label1.Caption("密码：");
    Label1.ForeColor(0x00FFFF00);
    Label1.AutoSize(true);
    Label1.BackStyle(0);
    Label1.Font(kCaptionFont);
    Label1.TabIndex(4);

    Image1.Picture(skin::keysIcon());
    Image2.Picture(skin::titleLeft());
    Image3.Picture(skin::titleRight());
    Image5.Picture(skin::bottomLeft());
    Image6.Picture(skin::bottomRight());
    for (forms::Image* stretched : {&Image4, &Image7, &Image8, &Image9}) stretched->Stretch(true);
    Image4.Picture(skin::titleMiddle());
    Image7.Picture(skin::bottomMiddle());
    Image8.Picture(skin::edgeLeft());
    Image9.Picture(skin::edgeRight());
    Image10.ToolTipText("退出");
    Itemp.Picture(skin::closeHover());
    Itemp.Visible(false);

    // Stacking order: the list order of the design.
    for (forms::Control* child :
         std::initializer_list<forms::Control*>{&Command1, &Text1, &Image1, &I_M, &Image2, &Label2, &Label1, &Image5,
                                                &Image6, &Image7, &Image9, &Image8, &Image10, &Itemp, &Image4,
                                                &Image3}) {
        Picture1.add(*child);
    }
    add(Timer1);
    add(Picture1);
    add(Error);

    // The first focus goes to the password box, so a user can type at once.
    SetFocus(Text1);
}

// Which handler serves each event; every other event is ignored.
void Form1::wireEvents() {
    // The handlers capture this, so the form must stay at the address where it was built.
    onLoad = [this] { Form_Load(); };
    onQueryUnload = [this](std::int16_t& cancel, std::int16_t mode) { lock_.Form_QueryUnload(cancel, mode); };
    onKeyDown = [this](std::int16_t& key, std::int16_t shift) { Form_KeyDown(key, shift); };
    onMouseMove = [this](std::int16_t, std::int16_t, float, float) { ResetCloseButton(); };
    onScreenChanged = [this] { lock_.Form_ScreenChanged(); };
    Command1.onClick = [this] { lock_.Command1_Click(); };
    Timer1.onTimer = [this] { lock_.Timer1_Timer(); };
    Error.onTimer = [this] { lock_.Error_Timer(); };
    I_M.onMouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) { I_M_MouseDown(b, s, x, y); };
    I_M.onMouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { I_M_MouseMove(b, s, x, y); };
    Image10.onClick = [this] { Image10_Click(); };
    Image10.onMouseMove = [this](std::int16_t, std::int16_t, float, float) { Image10_MouseMove(); };
    Image1.onMouseMove = [this](std::int16_t b, std::int16_t, float, float) { Image1_MouseMove(b); };
    // No leave event is wired for Image10, so moves over the images around it clear its hover
    // picture instead.
    for (forms::Image* band : {&Image3, &Image4, &Image9}) {
        band->onMouseMove = [this](std::int16_t, std::int16_t, float, float) { ResetCloseButton(); };
    }
}

}  // namespace kestavo
