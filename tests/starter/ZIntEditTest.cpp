// The integer edit driven as a user would, through real key messages on the headless screen:
// the key filter, the undo of characters that break the number or its bounds, leading zeros
// on focus changes, the range errors of the bounds, Enter and Escape reaching the dialog's
// buttons, and a stored form carrying one.
#include "platform/core/Stream.h"
#include "platform/forms/Button.h"
#include "platform/forms/FormLoader.h"
#include "saverstarter/ZIntEditClasses.h"
#include "saverstarter/cEditCtr.h"
#include "tests/forms/FormsFixture.h"

#include <climits>

namespace {

// The form under test: the integer edit with an OK and a Cancel button. The form owns all three
// controls, so the plain pointers stay good for as long as it lives. OK has a second job: the
// tests move the focus to it when the edit has to lose it.
struct TIntDialog : TForm {
    explicit TIntDialog(TComponent* owner)
        : TForm(owner)
    {
        SetCaption("Settings");
        BorderStyle = TFormBorderStyle::bsDialog;
        SetClientSize(240, 100);
        edit = new TZIntEdit(this);
        edit->SetParent(this);
        edit->SetBounds(8, 8, 80, 21);
        ok = new TButton(this);
        ok->SetParent(this);
        ok->SetBounds(8, 60, 73, 25);
        ok->SetCaption("OK");
        // Default lets Enter press this button from within the edit, and ModalResult is what
        // ShowModal then returns. Cancel does the same for Escape.
        ok->Default = true;
        ok->ModalResult = mrOk;
        cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetBounds(90, 60, 73, 25);
        cancel->SetCaption("Cancel");
        cancel->Cancel = true;
        cancel->ModalResult = mrCancel;
    }
    TZIntEdit* edit;
    TButton* ok;
    TButton* cancel;
};

// Every test starts with the dialog shown non-modally and the focus in the edit. That state
// matters: while focused, the edit adds no leading zeros, so tests of the filled text call
// FocusButton first.
class ZIntEditTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        dlg = CreateForm<TIntDialog>(Application);
        edit = dlg->edit;
        dlg->Show();
        FocusEdit();
    }
    // Runs the queued messages, so that the effects of a focus change or a key are there before
    // the test reads the edit.
    void Pump() { Application->ProcessMessages(); }
    void FocusEdit()
    {
        edit->SetFocus();
        Pump();
    }
    void FocusButton()
    {
        dlg->ok->SetFocus();
        Pump();
    }
    // Moves to a new range in three steps, because each setter raises when its bound crosses the
    // other one. Going from 5..99 to 0..3, SetMaximum(3) would fail against the old minimum 5;
    // with the minimum lowered first it passes. The current value must lie in the new range, or
    // the last two steps raise.
    void Bounds(int32_t minimum, int32_t maximum)
    {
        edit->SetMinimum(INT32_MIN);
        edit->SetMaximum(maximum);
        edit->SetMinimum(minimum);
    }
    // Replaces the text as a program would and puts the caret behind it.
    void Start(const std::string& text)
    {
        // SetText does not go through the key filter, so a test can start from any text, even one
        // that is no number.
        edit->SetText(text);
        edit->SetSelStart(int(text.size()));
    }
    void Type(const std::string& text)
    {
        Screen->Type(text);
        Pump();
    }
    // Sends a virtual key together with the character it produces; 0 stands for keys without one,
    // such as Home or the arrows.
    void Key(WORD vk, uint32_t ch = 0)
    {
        Screen->Key(vk, ch);
        Pump();
    }
    // Holds Control around the key. The character passed is the control code, the letter's place
    // in the alphabet: 22 for V, 3 for C, 24 for X.
    void CtrlKey(WORD vk, uint32_t ch)
    {
        Screen->KeyDown(VK_CONTROL);
        Screen->Key(vk, ch);
        Screen->KeyUp(VK_CONTROL);
        Pump();
    }
    TIntDialog* dlg = nullptr;
    TZIntEdit* edit = nullptr;
};

} // namespace

TEST_F(ZIntEditTest, StartsRightAlignedAtZeroWithTheWholeIntegerRange)
{
    EXPECT_EQ(edit->Text(), "0");
    EXPECT_EQ(edit->Value(), 0);
    EXPECT_EQ(edit->Alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(edit->Digits(), 0);
    EXPECT_FALSE(edit->LeadingZero());
    EXPECT_EQ(edit->Minimum(), INT32_MIN);
    EXPECT_EQ(edit->Maximum(), INT32_MAX);
    EXPECT_EQ(edit->ClassName(), "TZIntEdit");
}

TEST_F(ZIntEditTest, AlignmentRecreatesTheWindowWithItsStyle)
{
    // Asks for the handle at each call, since a change of alignment makes a new window and a kept
    // handle would belong to the old one.
    auto style = [&] { return DWORD(GetWindowLongPtr(edit->Handle(), GWL_STYLE)); };
    // The low two bits hold the alignment: ES_LEFT is 0, ES_CENTER 1 and ES_RIGHT 2.
    EXPECT_EQ(style() & 3, ES_RIGHT);
    EXPECT_TRUE(style() & ES_MULTILINE);
    edit->SetAlignment(TAlignment::taCenter);
    EXPECT_EQ(style() & 3, ES_CENTER);
    EXPECT_TRUE(style() & ES_MULTILINE);
    EXPECT_TRUE(edit->Focused()) << "the recreated window keeps the focus";
    edit->SetAlignment(TAlignment::taLeftJustify);
    EXPECT_EQ(style() & 3, ES_LEFT);
}

// One typing case. Its bounds are set while the edit still holds its initial 0, so the range has
// to include 0.
struct TTypingCase {
    const char* Name;
    int32_t Minimum;
    int32_t Maximum;
    const char* Start;
    const char* Typed;
    const char* Expected;
};

// Adds the parameter in a class of its own, so that the plain tests on ZIntEditTest need none.
class ZIntEditTyping : public ZIntEditTest, public ::testing::WithParamInterface<TTypingCase> { };

// Each typed character is judged alone against the text it would give, and a refused one does not
// stop those after it. For "-5" with minimum 0 the minus is dropped and the 5 still lands; for "5"
// with maximum 50 a typed 1 would make 51, so the 5 stays.
TEST_P(ZIntEditTyping, KeepsOnlyCharactersThatLeaveAValidNumberInBounds)
{
    const TTypingCase& c = GetParam();
    Bounds(c.Minimum, c.Maximum);
    Start(c.Start);
    Type(c.Typed);
    EXPECT_EQ(edit->Text(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZIntEditTyping,
    ::testing::Values(
        // The fifth digit would pass the maximum.
        TTypingCase { "FifthDigitRefused", -1000, 9999, "", "12345", "1234" },
        // A lone minus is accepted while typing; -1001 passes the minimum at its last digit.
        TTypingCase { "LoneMinus", -1000, 9999, "", "-", "-" },
        TTypingCase { "MinusThenDigits", -1000, 9999, "", "-1001", "-100" },
        TTypingCase { "MinusRefusedWithoutNegatives", 0, 9999, "", "-5", "5" },
        // Pass the key filter, fail the conversion; typing goes on where it was.
        TTypingCase { "ConversionRefusesPunctuation", -1000, 9999, "", "1#%.'2", "12" },
        // "$" alone does not convert; "$" alone in front of digits does.
        TTypingCase { "LoneHexPrefixRefused", -1000, 9999, "", "$", "" },
        TTypingCase { "LettersRefused", -1000, 9999, "7", "abcXYZ", "7" },
        TTypingCase { "SpaceRefused", -1000, 9999, "7", " 8", "78" },
        TTypingCase { "MinusAfterDigitsRefused", -1000, 9999, "12", "-", "12" },
        TTypingCase { "AboveMaximumRefused", 0, 50, "5", "1", "5" }),
    [](const ::testing::TestParamInfo<TTypingCase>& p) { return std::string(p.param.Name); });

TEST_F(ZIntEditTest, HexPrefixTypedInFrontOfDigitsReadsAsHexadecimal)
{
    Bounds(-1000, 9999);
    Start("12");
    // The prefix counts only in front: typed at the end it would give "12$", which is no number.
    // "$12" is 1 * 16 + 2 = 18.
    Key(VK_HOME);
    Type("$");
    EXPECT_EQ(edit->Text(), "$12");
    EXPECT_EQ(edit->Value(), 18);
}

TEST_F(ZIntEditTest, RefusedDigitKeepsTextAndSelection)
{
    Bounds(-1000, 9999);
    Start("1234");
    edit->SetSelStart(1);
    edit->SetSelLength(2); // "23"
    Type("99"); // the first 9 gives 194, the second 1994: both fine
    EXPECT_EQ(edit->Text(), "1994");
    edit->SetSelStart(0);
    edit->SetSelLength(1);
    Type("-"); // "-994" lies within bounds
    EXPECT_EQ(edit->Text(), "-994");
    // The caret goes between the minus and the first 9. After the refusal it must be back at 1, so
    // the undo has to restore the selection as well as the text.
    edit->SetSelStart(1);
    edit->SetSelLength(0);
    Type("9"); // -9994 would pass the minimum
    EXPECT_EQ(edit->Text(), "-994");
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(ZIntEditTest, DeletingTheLastDigitIsRefusedWhenZeroIsOutOfBounds)
{
    // The value comes first: with the initial 0 still in the edit, a minimum of 5 would raise
    // ERangeError.
    edit->SetValue(17);
    Bounds(5, 99);
    Start("17");
    Key(VK_BACK, 8);
    EXPECT_EQ(edit->Text(), "17") << "1 lies below the minimum";
    Start("7");
    Key(VK_BACK, 8);
    EXPECT_EQ(edit->Text(), "7") << "an empty text counts as 0";
    // With 0 inside the range, the same Backspace on "7" may now empty the edit.
    Bounds(0, 99);
    Key(VK_BACK, 8);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(ZIntEditTest, FilteredKeysNeverReachTheKeyEvents)
{
    // The minimum of 0 is needed for the Insert key below, which the filter lets through once
    // negative numbers are allowed.
    Bounds(0, 9999);
    std::vector<WORD> downs, ups;
    std::vector<char> presses;
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
    edit->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    edit->OnKeyPress = [&](TObject*, char& key) { presses.push_back(key); };
    Start("42");
    edit->SetSelStart(1);
    Key(VK_UP);
    Key(VK_DOWN);
    Key(VK_INSERT);
    Key('A', 'a');
    // The lists must stay empty here too, so the press and release of Control itself are also kept
    // from the events.
    CtrlKey('V', 22);
    CtrlKey('C', 3);
    CtrlKey('X', 24);
    EXPECT_TRUE(downs.empty());
    EXPECT_TRUE(ups.empty());
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(edit->Text(), "42");
    EXPECT_EQ(edit->SelStart(), 1);
    // An allowed key shows that the handlers are really connected, so the empty lists above mean
    // something.
    Key(VK_LEFT);
    EXPECT_EQ(downs, std::vector<WORD> { VK_LEFT });
    EXPECT_EQ(edit->SelStart(), 0);
}

struct TKeyCase {
    int32_t Minimum;
    WPARAM Key;
    bool Allowed;
};

// The filter makes sense once the key codes are read as characters too: Insert has the code of
// '-', which is why it depends on a negative minimum. End, Home, Left, Right and Delete share
// theirs with # $ % ' and the full stop, so those characters pass the filter when typed and are
// stopped only by the conversion.
TEST_F(ZIntEditTest, KeyFilterTable)
{
    const TKeyCase cases[] = {
        { 0, '0', true },
        { 0, '9', true },
        { 0, VK_BACK, true },
        { 0, VK_END, true },
        { 0, VK_HOME, true },
        { 0, VK_LEFT, true },
        { 0, VK_RIGHT, true },
        { 0, VK_DELETE, true },
        { 0, VK_INSERT, false },
        { -1, VK_INSERT, true },
        { 0, VK_UP, false },
        { 0, VK_DOWN, false },
        { 0, VK_RETURN, false },
        { 0, VK_ESCAPE, false },
        { 0, VK_TAB, false },
        { 0, 'A', false },
        { 0, 0x100 + '5', true }, // only the low byte counts
        { 0, 0x100 + 'A', false },
    };
    for (const auto& c : cases) {
        Bounds(c.Minimum, 10);
        // Asks the filter directly with a hand-made message; no key reaches the window. In the
        // last two rows 0x100 + '5' is reduced to '5' and passes, while 0x100 + 'A' is reduced to
        // 'A' and fails.
        TMessage m { WM_KEYDOWN, c.Key, 0, 0 };
        EXPECT_EQ(edit->IsAllowedKey(m), c.Allowed) << "key " << c.Key << " minimum " << c.Minimum;
    }
}

struct TLeadingCase {
    const char* Typed;
    const char* Shown;
};

TEST_F(ZIntEditTest, LeadingZerosFillUpToDigitsWhenTheFocusLeaves)
{
    Bounds(-1000, 99999);
    edit->SetDigits(4);
    edit->SetLeadingZero(true);
    // The count of zeros is Digits minus the text's length, sign included.
    const TLeadingCase cases[] = { { "7", "0007" }, { "-7", "-007" }, { "12345", "12345" }, { "0", "0000" } };
    // With Digits at 4, "-7" has length 2 and gets two zeros, put after the sign: "-007". "12345"
    // is already longer than 4 and stays as it is. The text is cleared in each round because the
    // zeros of the round before are still there.
    for (const auto& c : cases) {
        FocusEdit();
        Start("");
        Type(c.Typed);
        ASSERT_EQ(edit->Text(), c.Typed);
        FocusButton();
        EXPECT_EQ(edit->Text(), c.Shown) << c.Typed;
        FocusEdit();
        EXPECT_EQ(edit->Text(), c.Shown) << "the zeros stay while the control has the focus";
        EXPECT_EQ(edit->SelLength(), int(std::string(c.Shown).size())) << "AutoSelect";
    }
}

TEST_F(ZIntEditTest, LeadingZeroFalseStripsTheZeros)
{
    edit->SetDigits(4);
    // The zeros appear only without the focus, so it has to leave before they can be checked.
    FocusButton();
    edit->SetLeadingZero(true);
    edit->SetValue(7);
    EXPECT_EQ(edit->Text(), "0007");
    EXPECT_EQ(edit->Value(), 7);
    edit->SetLeadingZero(false);
    EXPECT_EQ(edit->Text(), "7");
    edit->SetLeadingZero(true);
    edit->SetValue(0);
    EXPECT_EQ(edit->Text(), "0000");
    // Stripping takes away every leading zero, so "0000" leaves nothing at all; the value is still
    // 0 because an empty text reads as 0.
    edit->SetLeadingZero(false);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(ZIntEditTest, DigitsAndValueRenderWithTheCurrentFocus)
{
    edit->SetLeadingZero(true);
    edit->SetValue(5);
    EXPECT_EQ(edit->Text(), "5") << "no Digits yet";
    edit->SetDigits(3);
    EXPECT_EQ(edit->Text(), "5") << "focused: no zeros";
    // Losing the focus renders the text anew: 3 digits less the one of "5" gives two zeros. From
    // here on SetDigits and SetValue show their zeros at once.
    FocusButton();
    EXPECT_EQ(edit->Text(), "005");
    edit->SetDigits(5);
    EXPECT_EQ(edit->Text(), "00005");
    edit->SetValue(42);
    EXPECT_EQ(edit->Text(), "00042");
}

TEST_F(ZIntEditTest, BoundsRaiseTheirRangeErrorsAndKeepTheirOldValue)
{
    // Fails because the current value is still 0. Once the value is 100, the same minimum is
    // accepted.
    try {
        edit->SetMinimum(50);
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Minimum value should be less than both maximum and current value.");
    }
    EXPECT_EQ(edit->Minimum(), INT32_MIN);
    edit->SetValue(100);
    edit->SetMinimum(50);
    EXPECT_EQ(edit->Minimum(), 50);
    try {
        edit->SetMaximum(99);
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Maximum value should be greater than both minimum and current value.");
    }
    EXPECT_EQ(edit->Maximum(), INT32_MAX);
    EXPECT_THROW(edit->SetMaximum(49), ERangeError) << "below the minimum";
    // A bound may equal the current value: 100 is taken as maximum and then as minimum, which
    // leaves the range 100..100.
    edit->SetMaximum(100);
    EXPECT_THROW(edit->SetMinimum(101), ERangeError) << "above the maximum";
    edit->SetMinimum(100); // equal bounds are fine
    EXPECT_EQ(edit->Minimum(), 100);
}

TEST_F(ZIntEditTest, ValueReadsTheTextStrictly)
{
    // Hexadecimal follows the signed range: $7fffFFFF is the largest value, and $80000000 is
    // accepted only with a minus in front, as INT32_MIN.
    const std::pair<const char*, int32_t> good[]
        = { { "", 0 }, { "0", 0 }, { "-12", -12 }, { "+12", 12 }, { "$12", 18 }, { "$7fffFFFF", INT32_MAX },
              { "-$80000000", INT32_MIN }, { "-2147483648", INT32_MIN }, { "0007", 7 } };
    for (const auto& [text, value] : good) {
        edit->SetText(text);
        EXPECT_EQ(edit->Value(), value) << text;
    }
    // SetText takes all of these without complaint; the error comes only when Value reads the
    // text.
    for (const char* text : { "-", "$", "2147483648", "-2147483649", "$80000000", "1.5", "#1", " 1", "1 ", "12a" }) {
        edit->SetText(text);
        EXPECT_THROW(edit->Value(), EConvertError) << text;
    }
    edit->SetText("-");
    try {
        (void)edit->Value();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'-' is not a valid integer value");
    }
}

TEST_F(ZIntEditTest, WritingValueIgnoresTheBoundsAndNeverRaises)
{
    Bounds(0, 10);
    edit->SetValue(-5);
    EXPECT_EQ(edit->Text(), "-5");
    edit->SetValue(INT32_MIN);
    EXPECT_EQ(edit->Value(), INT32_MIN);
    // An error thrown by the hook does not leave SetValue; the edit falls back to "0" instead of
    // the 7 asked for.
    edit->OnRender = [](TObject*, bool, std::string&) { throw EConvertError("render failed"); };
    EXPECT_NO_THROW(edit->SetValue(7));
    EXPECT_EQ(edit->Text(), "0");
}

TEST_F(ZIntEditTest, RenderHookSeesFocusChangesAndShapesTheText)
{
    std::vector<bool> flags;
    edit->OnRender = [&](TObject* sender, bool getsFocus, std::string& value) {
        EXPECT_EQ(sender, edit);
        flags.push_back(getsFocus);
        if (!getsFocus)
            value = "+" + value;
    };
    // Setting the text does not call the hook, so the flags hold just the two focus changes: false
    // on leaving, true on coming back. The added plus does no harm, since "+3" still reads as 3.
    Start("3");
    FocusButton();
    EXPECT_EQ(edit->Text(), "+3");
    EXPECT_EQ(edit->Value(), 3);
    FocusEdit();
    EXPECT_EQ(flags, (std::vector<bool> { false, true }));
}

TEST_F(ZIntEditTest, NeverAsksForEnterOrEscape)
{
    // A multiline edit normally asks for all keys, which would keep Enter and Escape from the
    // dialog's buttons. This one is multiline, so it has to leave that flag out.
    LRESULT code = SendMessage(edit->Handle(), WM_GETDLGCODE, VK_RETURN, 0);
    EXPECT_FALSE(code & DLGC_WANTALLKEYS);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
}

TEST_F(ZIntEditTest, EnterAndEscapeReachTheDialogButtons)
{
    dlg->Hide();
    for (auto [vk, ch, expected] : { std::tuple { VK_RETURN, 13u, mrOk }, std::tuple { VK_ESCAPE, 27u, mrCancel } }) {
        std::vector<char> presses;
        edit->OnKeyPress = [&](TObject*, char& key) { presses.push_back(key); };
        // ShowModal returns only when a button ends the dialog, so the keys are queued beforehand
        // and sent from within its loop. vk and ch are copied by name because C++17 does not let a
        // lambda capture structured bindings directly.
        Screen->Then([&, vk = vk, ch = ch] {
            edit->SetFocus();
            Application->ProcessMessages();
            Screen->Type("12");
            Screen->Key(vk, ch);
        });
        EXPECT_EQ(dlg->ShowModal(), expected);
        EXPECT_EQ(edit->Text(), "12") << "no line break and no restore from the key";
        EXPECT_EQ(presses, (std::vector<char> { '1', '2' })) << "the key's character is filtered out";
        dlg->edit->SetValue(0);
    }
}

namespace {
// Opens KeyPress to the test. Called directly it bypasses the key filter, which would otherwise
// stop the Return character before this step.
struct TKeyPressProbe : TZIntEdit {
    using TCustomZEdit::KeyPress;
    using TZIntEdit::TZIntEdit;
};
} // namespace

TEST_F(ZIntEditTest, KeyPressStepSwallowsCarriageReturnAfterOnKeyPress)
{
    TKeyPressProbe probe(dlg);
    std::vector<char> presses;
    probe.OnKeyPress = [&](TObject*, char& key) { presses.push_back(key); };
    for (char key : { '\r', '5' }) {
        // KeyPress takes its argument by reference and sets it to 0 to swallow the character, so
        // it works on a copy and the original is left to compare with.
        char k = key;
        probe.KeyPress(k);
        EXPECT_EQ(k, key == '\r' ? 0 : key);
    }
    EXPECT_EQ(presses, (std::vector<char> { '\r', '5' }));
}

namespace {

TFormProperty P(std::string name, TFormValue v)
{
    return { std::move(name), std::move(v) };
}

struct TfrmNumbers : TForm {
    TfrmNumbers(TComponent* owner, const TFormObject& stored)
        : TForm(owner)
    {
        // Has to come before LoadStoredForm: the stored form gives its handler only by name, and
        // the name must be known when loading binds it.
        RegisterHandler("txtTimeRender",
            TRenderEvent([this](TObject*, bool getsFocus, std::string&) { renders.push_back(getsFocus); }));
        LoadStoredForm(this, stored);
    }
    std::vector<bool> renders;
};

// Builds a stored form with a single edit. The order of the properties counts, since they are
// applied as they stand in the list.
TFormObject NumbersForm(std::vector<TFormProperty> editProperties)
{
    TFormObject edit { "TZIntEdit", "txtTime", std::move(editProperties), {} };
    return { "TfrmNumbers", "frmNumbers", { P("Caption", TFormValue::String("Numbers")) }, { edit } };
}

} // namespace

TEST_F(ZIntEditTest, StoredFormCarriesAnIntegerEdit)
{
    RegisterZIntEditClasses();
    TFormObject stored = NumbersForm(
        { P("Left", TFormValue::Integer(88)), P("Top", TFormValue::Integer(54)), P("Width", TFormValue::Integer(33)),
            P("Height", TFormValue::Integer(21)), P("Alignment", TFormValue::Ident("taCenter")),
            P("Digits", TFormValue::Integer(5)), P("Font.Name", TFormValue::String("Ms Sans Serif")),
            P("LeadingZero", TFormValue::Boolean(true)), P("Minimum", TFormValue::Integer(-1000)),
            P("Maximum", TFormValue::Integer(9999)), P("TabOrder", TFormValue::Integer(0)),
            P("Value", TFormValue::Integer(1000)), P("OnRender", TFormValue::Ident("txtTimeRender")) });
    // Through the binary format, as the program reads its resources.
    TMemoryStream stream;
    WriteStoredForm(stream, stored);
    // Writing leaves the stream at its end, so it goes back to the start before reading.
    stream.SetPosition(0);
    auto* form = CreateForm<TfrmNumbers>(Application, ReadStoredForm(stream));
    auto* txt = form->Find<TZIntEdit>("txtTime");
    EXPECT_EQ(txt->BoundsRect(), ::Bounds(88, 54, 33, 21));
    EXPECT_EQ(txt->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(txt->Digits(), 5);
    EXPECT_TRUE(txt->LeadingZero());
    EXPECT_EQ(txt->Minimum(), -1000);
    EXPECT_EQ(txt->Maximum(), 9999);
    EXPECT_EQ(txt->Value(), 1000);
    // Five digits less the four of "1000" leave one zero.
    EXPECT_EQ(txt->Text(), "01000");
    EXPECT_EQ(txt->Font.Name, "Ms Sans Serif");
    EXPECT_EQ(form->renders, std::vector<bool> { false }) << "bound with the handlers, run at the end of loading";
}

TEST_F(ZIntEditTest, StoredFormTextIsNormalisedAtTheEndOfLoading)
{
    RegisterZIntEditClasses();
    auto* form = CreateForm<TfrmNumbers>(
        Application, NumbersForm({ P("Minimum", TFormValue::Integer(0)), P("Text", TFormValue::String("0042")) }));
    // The stored text is rendered again from its value; without LeadingZero the 42 comes back
    // bare.
    EXPECT_EQ(form->Find<TZIntEdit>("txtTime")->Text(), "42");
}

TEST_F(ZIntEditTest, StoredFormWithAMinimumAboveZeroBeforeItsValueFailsToLoad)
{
    RegisterZIntEditClasses();
    // The minimum of 50 is applied while the value is still 0, so it raises before the 100 that
    // would satisfy it has been read.
    EXPECT_THROW(CreateForm<TfrmNumbers>(Application,
                     NumbersForm({ P("Minimum", TFormValue::Integer(50)), P("Value", TFormValue::Integer(100)) })),
        ERangeError);
}
