// The stored forms as committed: components, their classes and order, and every property in
// stored order with its value.
#include "tests/resources/ResourceFiles.h"

#include <gtest/gtest.h>

namespace {

// Turns a stored value into the text the expected lists are written in. Strings get quotes and
// identifiers do not, so Caption = 'OK' cannot be mistaken for an identifier OK. Integers of every
// listed width look alike, so the lists do not fix how many bytes a number was stored in.
std::string ValueText(const TFormValue& v)
{
    switch (v.Kind) {
    case TValueKind::vaInt8:
    case TValueKind::vaInt16:
    case TValueKind::vaInt32:
    case TValueKind::vaInt64:
        return std::to_string(v.Int);
    case TValueKind::vaFalse:
        return "False";
    case TValueKind::vaTrue:
        return "True";
    case TValueKind::vaString:
    case TValueKind::vaLString:
        return "'" + v.Text + "'";
    case TValueKind::vaIdent:
        return v.Text;
    // Members are joined by commas in stored order, as in [fsBold], and an empty set becomes [].
    case TValueKind::vaSet: {
        std::string s = "[";
        for (size_t i = 0; i < v.Set.size(); ++i)
            s += (i ? "," : "") + v.Set[i];
        return s + "]";
    }
    // Only the presence and place of binary data show in a listing. Its bytes need a test of their
    // own, as the icon has below.
    case TValueKind::vaBinary:
        return "{binary}";
    // A kind without a case still yields a line, so the property keeps its place in the listing.
    default:
        return "?";
    }
}

// Comparing a whole listing checks the number, order and values of the properties at once, and an
// additional stored property fails it too. Children are not included; ChildList names those.
std::vector<std::string> Listing(const TFormObject& o)
{
    std::vector<std::string> lines;
    for (const auto& p : o.Properties)
        lines.push_back(p.Name + " = " + ValueText(p.Value));
    return lines;
}

// Covers one level only. Controls inside a panel show up when the panel itself is passed, as the
// settings test does with panelStart.
std::vector<std::string> ChildList(const TFormObject& o)
{
    std::vector<std::string> lines;
    for (const auto& c : o.Children)
        lines.push_back(c.Name + ": " + c.ClassName);
    return lines;
}

// The settings test asks the form for radioStart2, which sits inside panelStart, so the lookup has
// to reach below the direct children. A missing component ends the test with an exception that
// names it, before anything is dereferenced.
const TFormObject& Child(const TFormObject& form, const std::string& name)
{
    const TFormObject* c = form.FindChild(name);
    if (!c)
        throw std::runtime_error("no component " + name);
    return *c;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(StoredForms, MainFormHoldsItsComponentsInOrder)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    EXPECT_EQ(form.ClassName, "TfrmMain");
    EXPECT_EQ(form.Name, "frmMain");
    EXPECT_EQ(ChildList(form),
        (Lines { "sbStage: TSpriteBox", "bmpBack: TImage", "imgMaskStar: TImage", "imgMaskEtiket: TImage",
            "imgMaskBar: TImage", "timerNextLeaf: TTimer", "spriteLogos: TSprite", "spriteBladeren: TSprite" }));
    for (const auto& c : form.Children)
        EXPECT_TRUE(c.Children.empty()) << c.Name;

    // No border, the scene's caption, and the handlers of the scene's life and input.
    const Lines formLines = Listing(form);
    // Searches for single lines, so other properties of the form and the order among these may
    // change without failing here. The comparisons with a full listing are stricter.
    for (const char* line : { "BorderStyle = bsNone", "Caption = 'Tarnwick Autumn'", "OnCreate = FormCreate",
             "OnShow = FormShow", "OnDestroy = FormDestroy", "OnKeyDown = FormKeyDown", "OnMouseDown = FormMouseDown",
             "OnMouseMove = FormMouseMove", "OnCloseQuery = FormCloseQuery" })
        EXPECT_NE(std::find(formLines.begin(), formLines.end(), line), formLines.end()) << line;
}

TEST(StoredForms, MainFormComponentSettings)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    // sbStage carries the same two mouse handlers as the form. It is aligned to the whole client
    // area, so the mouse reaches it and not the form beneath.
    EXPECT_EQ(Listing(Child(form, "sbStage")),
        (Lines { "Left = 0", "Top = 0", "Width = 640", "Height = 480", "Align = alClient",
            "OnMouseDown = FormMouseDown", "OnMouseMove = FormMouseMove", "ThreeD.Enabled = False", "ThreeD.XDis = 0",
            "ThreeD.YDis = 0", "ThreeD.ZDis = 0", "ThreeD.DiaF = 0" }));
    // Timer disabled, default interval (not stored), its handler.
    EXPECT_EQ(Listing(Child(form, "timerNextLeaf")), (Lines { "Enabled = False", "OnTimer = timerNextLeafTimer" }));
    // Just two lines are looked for in each of the picture holders, which leaves their position
    // and size open. The pictures must be there but stay hidden.
    for (const char* holder : { "bmpBack", "imgMaskStar", "imgMaskEtiket", "imgMaskBar" }) {
        Lines lines = Listing(Child(form, holder));
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Visible = False"), lines.end()) << holder;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Picture.Data = {binary}"), lines.end()) << holder;
    }
}

TEST(StoredForms, SpritesStoreVersionAndColourBeforeTheirLists)
{
    // The shared lines, with empty places at index 1 for the transparent colour and at index 6 for
    // the current frame. Both are filled in below. A line added before either place would shift
    // these indices.
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const Lines common { "About = '1.1e'", "", "SpriteBox = sbStage", "HitTest = htNone", "FrameList.Data = {binary}",
        "SequenceList.Data = {binary}", "", "FrameIndex = 0", "MirrorX = False", "MirrorY = False" };
    Lines logos = common, leaves = common;
    // Black is the colour that the logo frames must not contain, and blue the one that the leaves'
    // palette holds in a single entry. The sprite block tests check both, so a change of colour
    // here has to be matched there.
    logos[1] = "Transparent = clBlack";
    // The frame name and FrameIndex = 0 must agree: "ster" is the first record of the logos' frame
    // list and "blad1_30" the first of the leaves'.
    logos[6] = "CurrentFrame = 'ster'";
    leaves[1] = "Transparent = clBlue";
    leaves[6] = "CurrentFrame = 'blad1_30'";
    // The leaves' sprite alone has a handler, stored behind all the common lines.
    leaves.push_back("OnMove = spriteBladerenMove");
    EXPECT_EQ(Listing(Child(form, "spriteLogos")), logos);
    EXPECT_EQ(Listing(Child(form, "spriteBladeren")), leaves);
}

TEST(StoredForms, AboutDialog)
{
    TFormObject form = LoadStoredForm("TfrmAbout.dfm");
    EXPECT_EQ(form.ClassName, "TfrmAbout");
    EXPECT_EQ(form.Name, "frmAbout");
    // The full listing is compared, so moving a property or storing one more fails here, unlike
    // the line search used for the main form.
    EXPECT_EQ(Listing(form),
        (Lines { "Left = 200", "Top = 120", "BorderIcons = []", "BorderStyle = bsDialog", "Caption = 'Over...'",
            "ClientHeight = 276", "ClientWidth = 221", "Color = clBtnFace", "Font.Charset = DEFAULT_CHARSET",
            "Font.Color = clWindowText", "Font.Height = 13", "Font.Name = 'System'", "Font.Style = []",
            "Position = poScreenCenter", "OnClose = FormClose", "PixelsPerInch = 96", "TextHeight = 16" }));
    EXPECT_EQ(ChildList(form), (Lines { "Image1: TImage", "butOK: TButton", "butPassword: TButton" }));
    // The picture is 224 wide in a client area of 221, so its last 3 pixels lie outside. It ends
    // at 242, 6 pixels above the buttons at 248.
    EXPECT_EQ(Listing(Child(form, "Image1")),
        (Lines { "Left = 0", "Top = 0", "Width = 224", "Height = 242", "AutoSize = True", "Picture.Data = {binary}" }));
    // The button stores a font of its own together with ParentFont = False, so the form's System
    // font does not apply to it.
    EXPECT_EQ(Listing(Child(form, "butOK")),
        (Lines { "Left = 48", "Top = 248", "Width = 81", "Height = 25", "Caption = 'OK'", "Default = True",
            "Font.Charset = DEFAULT_CHARSET", "Font.Color = clWindowText", "Font.Height = 12", "Font.Name = 'Arial'",
            "Font.Style = []", "ModalResult = 1", "ParentFont = False", "TabOrder = 0", "OnClick = butOKClick",
            "OnKeyPress = butOKKeyPress" }));
    // Hidden in the stored form by Visible = False, yet it has a place beside the OK button: 48 +
    // 81 = 129, then a gap of 7 up to 136.
    EXPECT_EQ(Listing(Child(form, "butPassword")),
        (Lines { "Left = 136", "Top = 248", "Width = 81", "Height = 25", "Caption = 'Password'",
            "Font.Charset = DEFAULT_CHARSET", "Font.Color = clWindowText", "Font.Height = 12", "Font.Name = 'Arial'",
            "Font.Style = []", "ModalResult = 1", "ParentFont = False", "TabOrder = 1", "Visible = False",
            "OnClick = butPasswordClick" }));
}

TEST(StoredForms, BitmapViewerDialog)
{
    TFormObject form = LoadStoredForm("TformShowBitmap.dfm");
    EXPECT_EQ(form.ClassName, "TformShowBitmap");
    EXPECT_EQ(form.Name, "formShowBitmap");
    // This form stores Width and Height, where the about and settings dialogs store ClientWidth
    // and ClientHeight. The outer size includes the border and title bar, so the two kinds cannot
    // be compared directly.
    EXPECT_EQ(Listing(form),
        (Lines { "Left = 263", "Top = 115", "Width = 417", "Height = 332", "ActiveControl = OKBtn",
            "BorderIcons = [biMaximize]", "Caption = 'ShowBitmap'", "Font.Charset = DEFAULT_CHARSET",
            "Font.Color = clBlack", "Font.Height = -11", "Font.Name = 'MS Sans Serif'", "Font.Style = [fsBold]",
            "Position = poScreenCenter", "OnResize = FormResize", "PixelsPerInch = 96", "TextHeight = 13" }));
    EXPECT_EQ(ChildList(form), (Lines { "OKBtn: TBitBtn", "PaintBox1: TPaintBox", "Label1: TLabel" }));
    // No caption is stored for this button, only Kind = bkOK, from which a TBitBtn takes its
    // caption.
    EXPECT_EQ(Listing(Child(form, "OKBtn")),
        (Lines { "Left = 8", "Top = 24", "Width = 73", "Height = 25", "TabOrder = 0", "OnKeyPress = OKBtnKeyPress",
            "Kind = bkOK", "Spacing = -1" }));
    EXPECT_EQ(Listing(Child(form, "PaintBox1")),
        (Lines { "Left = 8", "Top = 56", "Width = 393", "Height = 241", "OnPaint = PaintBox1Paint" }));
    // The form's font is bold. The label switches that off with an empty style of its own, which
    // also needs ParentFont = False.
    EXPECT_EQ(Listing(Child(form, "Label1")),
        (Lines { "Left = 8", "Top = 8", "Width = 83", "Height = 13", "Caption = 'Width and Height'",
            "Font.Charset = DEFAULT_CHARSET", "Font.Color = clBlack", "Font.Height = -11",
            "Font.Name = 'MS Sans Serif'", "Font.Style = []", "ParentFont = False" }));
}

TEST(StoredForms, StarterMainFormIconBeforeTipAndADisabledTimer)
{
    TFormObject form = LoadStoredForm("TfrmStartScreensaver.dfm");
    EXPECT_EQ(form.ClassName, "TfrmStartScreensaver");
    EXPECT_EQ(ChildList(form), (Lines { "niStartScreensaver: TNotifyIcon", "timerStart: TTimer" }));
    // The picture is read before the tip, whose setter puts the icon into the tray.
    EXPECT_EQ(Listing(Child(form, "niStartScreensaver")),
        (Lines { "Icon.Data = {binary}", "Tip = 'Screensaver Starter'", "OnRMouseUp = niStartScreensaverRMouseUp",
            "OnLMouseDblClk = niStartScreensaverLMouseDblClk", "OnMenuClick = niStartScreensaverMenuClick" }));
    // The interval is stored here, while the main form's timer stores none and runs on its
    // default.
    EXPECT_EQ(Listing(Child(form, "timerStart")),
        (Lines { "Enabled = False", "Interval = 300", "OnTimer = timerStartTimer" }));
}

TEST(StoredForms, StarterIconIsAMonitorAt32And16PixelsIn16Colours)
{
    for (const char* file : { "TfrmStartScreensaver.dfm", "TfrmSettings.dfm" }) {
        TFormObject form = LoadStoredForm(file);
        // The settings dialog holds the icon as a property of the form itself, the starter's main
        // form in its tray icon component.
        const TFormObject& holder = form.Name == "frmSettings" ? form : Child(form, "niStartScreensaver");
        const std::vector<uint8_t>& ico = BinaryProperty(holder, "Icon.Data");
        // An icon file starts with a 6-byte header and a 16-byte directory entry for each image.
        // With two images that is 38 bytes, which covers every index read below.
        ASSERT_GE(ico.size(), 6u + 2 * 16) << file;
        // Low byte of the image count in the header.
        EXPECT_EQ(ico[4], 2) << "two images";
        const int sizes[] = { 32, 16 };
        for (int i = 0; i < 2; ++i) {
            // The entries start at 6 and 22. Bytes 0 and 1 are width and height, 2 the number of
            // colours and 6 the low byte of the bits per pixel. Only this directory is checked,
            // not the image data behind it.
            const uint8_t* entry = &ico[6 + 16 * i];
            EXPECT_EQ(entry[0], sizes[i]) << file;
            EXPECT_EQ(entry[1], sizes[i]) << file;
            EXPECT_EQ(entry[2], 16) << "sixteen colours";
            EXPECT_EQ(entry[6], 4) << "four bits per pixel";
        }
    }
    // Both files must carry the same icon, byte for byte, so a redrawn one has to go into both.
    // The temporary forms live until the comparison is done, which keeps the returned references
    // valid.
    EXPECT_EQ(BinaryProperty(LoadStoredForm("TfrmSettings.dfm"), "Icon.Data"),
        BinaryProperty(Child(LoadStoredForm("TfrmStartScreensaver.dfm"), "niStartScreensaver"), "Icon.Data"));
}

TEST(StoredForms, SettingsDialogLayout)
{
    TFormObject form = LoadStoredForm("TfrmSettings.dfm");
    const Lines formLines = Listing(form);
    // Other form properties, such as the binary icon, are left out of this search. The height of
    // 193 leaves 8 pixels below the buttons, which end at 160 + 25 = 185.
    for (const char* line : { "BorderIcons = []", "BorderStyle = bsDialog", "Caption = 'Screensaver Starter Settings'",
             "ClientHeight = 193", "ClientWidth = 321", "Font.Height = -11", "Font.Name = 'MS Sans Serif'",
             "OnCreate = FormCreate", "OnShow = FormShow" })
        EXPECT_NE(std::find(formLines.begin(), formLines.end(), line), formLines.end()) << line;
    EXPECT_EQ(ChildList(form),
        (Lines { "panelStart: TPanel", "panelNever: TPanel", "panelHotkey: TPanel", "butOK: TButton",
            "butCancel: TButton", "butExit: TButton" }));
    // The order counts as well as the names: the bevels come first, then the labels, the four
    // radio buttons and the number field.
    EXPECT_EQ(ChildList(Child(form, "panelStart")),
        (Lines { "Bevel5: TBevel", "Bevel6: TBevel", "Bevel7: TBevel", "Bevel8: TBevel", "Label2: TLabel",
            "Label3: TLabel", "radioStart1: TRadioButton", "radioStart2: TRadioButton", "radioStart3: TRadioButton",
            "radioStart4: TRadioButton", "txtTime: TZIntEdit" }));
    // The right edge is at 168 + 145 = 313, 8 pixels inside the client width of 321. The exit
    // button ends there too, at 240 + 73.
    EXPECT_EQ(Listing(Child(form, "panelNever")),
        (Lines { "Left = 168", "Top = 8", "Width = 145", "Height = 97", "Caption = 'Never Start Corner'",
            "TabOrder = 1" }));
    // Corners 1..4 at the panel's corners, tab order 0, 2, 1, 3, one selected in each group.
    EXPECT_EQ(Listing(Child(form, "radioNever4")),
        (Lines { "Left = 124", "Top = 76", "Width = 15", "Height = 15", "Checked = True", "TabOrder = 3",
            "TabStop = True", "OnClick = radio4Click" }));
    // Nothing is stored about Checked here, and TabStop is False; the selected button above stores
    // True for both. At 124 + 15 = 139 it ends 6 pixels before the edge of a panel 145 wide.
    EXPECT_EQ(Listing(Child(form, "radioStart2")),
        (Lines { "Left = 124", "Top = 8", "Width = 15", "Height = 15", "TabOrder = 2", "TabStop = False",
            "OnClick = radio2Click" }));
    // The font name is spelled 'Ms Sans Serif' here and 'MS Sans Serif' on the form, and the
    // comparison is case-sensitive. Tab order 4 places the field behind the four radio buttons,
    // which use 0 to 3.
    EXPECT_EQ(Listing(Child(form, "txtTime")),
        (Lines { "Left = 88", "Top = 54", "Width = 33", "Height = 21", "Alignment = taRightJustify",
            "Font.Charset = DEFAULT_CHARSET", "Font.Color = clWindowText", "Font.Height = -11",
            "Font.Name = 'Ms Sans Serif'", "Font.Style = []", "Minimum = -1000", "Maximum = 9999",
            "ParentFont = False", "TabOrder = 4", "Value = 1000" }));
    // The ampersand belongs to the stored caption and marks the underlined x; nothing removes it
    // in a listing.
    EXPECT_EQ(Listing(Child(form, "butExit")),
        (Lines { "Left = 240", "Top = 160", "Width = 73", "Height = 25", "Caption = 'E&xit'", "ModalResult = 3",
            "TabOrder = 5", "OnClick = butExitClick" }));
    EXPECT_EQ(Listing(Child(form, "butOK")),
        (Lines { "Left = 80", "Top = 160", "Width = 73", "Height = 25", "Caption = 'OK'", "Default = True",
            "ModalResult = 1", "TabOrder = 3", "OnClick = butOKClick" }));
    const TFormProperty* items = Child(form, "comboHotkey").Find("Items.Strings");
    // Has to stop the test, since the pointer is used next. The size check after it likewise
    // guards front() and back(), which need a list that is not empty.
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Value.List.size(), 26u);
    // The two ends and the count of 26 are checked, not the letters in between.
    EXPECT_EQ(items->Value.List.front().Text, "A");
    EXPECT_EQ(items->Value.List.back().Text, "Z");
    // The property must be absent altogether; a stored value, even one meaning no selection, would
    // fail here.
    EXPECT_EQ(Child(form, "comboHotkey").Find("ItemIndex"), nullptr) << "no letter selected in the resource";
}
