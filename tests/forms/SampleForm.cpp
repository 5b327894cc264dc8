// The sample settings dialog as a stored-form tree.
#include "tests/forms/SampleForm.h"

namespace {
// Builds a settings dialog in memory as nested TFormObject values: a form holding three panels,
// three buttons and a timer. Small helpers wrap names and values, Place supplies the geometry,
// With appends further properties, and Obj joins them into a node. The order of the vectors
// matters, because the loader applies properties as they are stored and creates children in
// sequence. Each call returns a new tree, which the caller may stream or load directly.
TFormProperty P(std::string name, TFormValue v)
{
    return { std::move(name), std::move(v) };
}
TFormValue I(int64_t v)
{
    return TFormValue::Integer(v);
}
TFormValue S(std::string v)
{
    return TFormValue::String(std::move(v));
}
// Stores a name to be looked up, not text: enum constants, colours, component references and
// handler names go through here. S with the same characters would give a value of another kind.
TFormValue Id(std::string v)
{
    return TFormValue::Ident(std::move(v));
}
TFormValue B(bool v)
{
    return TFormValue::Boolean(v);
}

TFormObject Obj(
    std::string cls, std::string name, std::vector<TFormProperty> props, std::vector<TFormObject> children = {})
{
    return { std::move(cls), std::move(name), std::move(props), std::move(children) };
}

// Left and top are relative to the parent. The edit at 88, 54 inside a panel at 8, 8 therefore
// lies at 96, 62 in the form's client area.
std::vector<TFormProperty> Place(int l, int t, int w, int h)
{
    return { P("Left", I(l)), P("Top", I(t)), P("Width", I(w)), P("Height", I(h)) };
}

// The properties of b come after those of a, so if both hold the same name, b's value is applied
// last and wins.
std::vector<TFormProperty> With(std::vector<TFormProperty> a, std::vector<TFormProperty> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TFormObject Bevel(std::string name, int l, int t, int w, int h, const char* shape)
{
    return Obj("TBevel", std::move(name), With(Place(l, t, w, h), { P("Shape", Id(shape)) }));
}

// The tab argument counts within the parent panel, so both radio panels use 0 to 3.
TFormObject Radio(std::string name, int l, int t, int tab, bool checked)
{
    auto props = Place(l, t, 15, 15);
    // Checked goes in ahead of OnClick, so checking the button during the load does not call
    // radioClick, which is not bound yet.
    if (checked)
        props.push_back(P("Checked", B(true)));
    props.push_back(P("TabOrder", I(tab)));
    // Tab stops follow the checked state, which leaves one radio button per panel that Tab can
    // reach: radioStart1 and radioNever4.
    props.push_back(P("TabStop", B(checked)));
    props.push_back(P("OnClick", Id("radioClick")));
    return Obj("TRadioButton", std::move(name), props);
}
} // namespace

TFormObject SampleSettingsForm()
{
    TFormValue letters;
    // Filling List does not change the kind, so it has to be set by hand.
    letters.Kind = TValueKind::vaList;
    // The upper bound is inclusive, giving 26 one-letter items.
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.List.push_back(S(std::string(1, c)));
    TFormValue noIcons;
    // A set without elements; BorderIcons loads from it as 0.
    noIcons.Kind = TValueKind::vaSet;
    TFormValue regular = TFormValue::SetOf({});

    // Any form that loads this tree must first register butOKClick, radioClick, timerTick and
    // FormCreate, or the load stops at the first missing name. ActiveControl refers to txtTime,
    // which sits inside a panel and does not exist yet when the form's own properties are read, so
    // it can only be resolved later.
    return Obj("TfrmSample", "frmSample",
        { P("Left", I(200)), P("Top", I(120)), P("BorderIcons", noIcons), P("BorderStyle", Id("bsDialog")),
            P("Caption", S("Screensaver Starter Settings")), P("ClientHeight", I(193)), P("ClientWidth", I(321)),
            P("Color", Id("clBtnFace")), P("Font.Charset", Id("DEFAULT_CHARSET")), P("Font.Color", Id("clWindowText")),
            P("Font.Height", I(-11)), P("Font.Name", S("MS Sans Serif")), P("Font.Style", regular),
            P("ActiveControl", Id("txtTime")), P("OldCreateOrder", B(false)), P("Position", Id("poScreenCenter")),
            P("OnCreate", Id("FormCreate")), P("PixelsPerInch", I(96)), P("TextHeight", I(13)) },
        {
            Obj("TPanel", "panelStart", With(Place(8, 8, 145, 97), { P("TabOrder", I(0)) }),
                { Bevel("Bevel5", 24, 16, 97, 2, "bsTopLine"), Bevel("Bevel6", 24, 80, 97, 2, "bsTopLine"),
                    Bevel("Bevel7", 16, 24, 2, 49, "bsLeftLine"), Bevel("Bevel8", 128, 24, 2, 49, "bsLeftLine"),
                    Obj("TLabel", "Label2",
                        With(Place(24, 32, 97, 13),
                            { P("Alignment", Id("taCenter")), P("AutoSize", B(false)),
                                P("Caption", S("Start Corner")) })),
                    Obj("TLabel", "Label3", With(Place(24, 56, 57, 13), { P("Caption", S("Elapse (ms):")) })),
                    Radio("radioStart1", 8, 8, 0, true), Radio("radioStart2", 124, 8, 2, false),
                    Radio("radioStart3", 8, 76, 1, false), Radio("radioStart4", 124, 76, 3, false),
                    Obj("TEdit", "txtTime",
                        With(Place(88, 54, 33, 21),
                            { P("Font.Charset", Id("DEFAULT_CHARSET")), P("Font.Color", Id("clWindowText")),
                                P("Font.Height", I(-11)), P("Font.Name", S("Ms Sans Serif")),
                                P("Font.Style", TFormValue::SetOf({})), P("MaxLength", I(4)), P("TabOrder", I(4)),
                                P("Text", S("1000")) })) }),
            Obj("TPanel", "panelNever",
                With(Place(168, 8, 145, 97), { P("Caption", S("Never Start Corner")), P("TabOrder", I(1)) }),
                { Bevel("Bevel1", 24, 16, 97, 2, "bsTopLine"), Bevel("Bevel2", 24, 80, 97, 2, "bsTopLine"),
                    Bevel("Bevel3", 16, 24, 2, 49, "bsLeftLine"), Bevel("Bevel4", 128, 24, 2, 49, "bsLeftLine"),
                    Radio("radioNever1", 8, 8, 0, false), Radio("radioNever2", 124, 8, 2, false),
                    Radio("radioNever3", 8, 76, 1, false), Radio("radioNever4", 124, 76, 3, true) }),
            Obj("TPanel", "panelHotkey", With(Place(8, 112, 305, 33), { P("TabOrder", I(2)) }),
                { Obj("TLabel", "Label1",
                      With(Place(32, 9, 190, 13), { P("Caption", S("Hotkey to start screensaver: Ctrl + Alt + ")) })),
                    Obj("TComboBox", "comboHotkey",
                        With(Place(224, 6, 41, 21),
                            { P("Style", Id("csDropDownList")), P("ItemHeight", I(13)), P("Items.Strings", letters),
                                P("TabOrder", I(0)) })) }),
            Obj("TButton", "butOK",
                With(Place(80, 160, 73, 25),
                    { P("Caption", S("OK")), P("Default", B(true)), P("ModalResult", I(1)), P("TabOrder", I(3)),
                        P("OnClick", Id("butOKClick")) })),
            Obj("TButton", "butCancel",
                With(Place(160, 160, 73, 25),
                    { P("Cancel", B(true)), P("Caption", S("Cancel")), P("ModalResult", I(2)), P("TabOrder", I(4)) })),
            Obj("TButton", "butExit",
                With(Place(240, 160, 73, 25),
                    { P("Caption", S("E&xit")), P("ModalResult", I(3)), P("TabOrder", I(5)) })),
            Obj("TTimer", "timerStart",
                { P("Enabled", B(false)), P("Interval", I(300)), P("OnTimer", Id("timerTick")) }),
        });
}
