// Forms built from stored forms: classes by name, properties in stored order, parents,
// references and handlers bound by name, and clean errors.
#include "platform/core/Stream.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormLoader.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/Timer.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/SampleForm.h"

#include <memory>

namespace {

// Loads stored trees into forms and checks the resulting components, the order in which properties
// and names take effect, and the exact error texts. The form classes register their handlers
// before they call LoadStoredForm, since event properties are looked up by method name during the
// load. The first test sends its tree through the binary format; the others hand theirs straight
// to the loader. Handlers count or record their calls, so a test can tell whether an event fired
// and how often.
struct TfrmSample : TForm {
    explicit TfrmSample(TComponent* owner, const TFormObject& stored)
        : TForm(owner)
    {
        SetClassName("TfrmSample");
        RegisterHandler("butOKClick", TNotifyEvent([this](TObject*) { ok++; }));
        // One handler serves all the radio buttons; recording the sender's name shows which of
        // them fired.
        RegisterHandler(
            "radioClick", TNotifyEvent([this](TObject* s) { radios.push_back(dynamic_cast<TComponent*>(s)->Name()); }));
        RegisterHandler("timerTick", TNotifyEvent([this](TObject*) { ticks++; }));
        RegisterHandler("FormCreate", TNotifyEvent([this](TObject*) { created++; }));
        LoadStoredForm(this, stored);
    }
    // These initializers run before the constructor body, so a handler that fires during the load
    // already counts from zero.
    int ok = 0, ticks = 0, created = 0;
    std::vector<std::string> radios;
};

} // namespace

TEST_F(FormsTest, StoredFormBuildsComponentsWithPropertiesParentsAndHandlers)
{
    // Through the binary format and back, as the programs read their resources.
    TMemoryStream stream;
    WriteStoredForm(stream, SampleSettingsForm());
    // Writing leaves the position behind the data, so the stream has to be rewound before it is
    // read.
    stream.SetPosition(0);
    TFormObject stored = ReadStoredForm(stream);

    auto* form = CreateForm<TfrmSample>(Application, stored);
    EXPECT_EQ(form->created, 1) << "OnCreate bound by name and run after loading";
    EXPECT_EQ(form->Name(), "frmSample");
    EXPECT_EQ(form->Caption(), "Screensaver Starter Settings");
    EXPECT_EQ(form->BorderStyle, TFormBorderStyle::bsDialog);
    EXPECT_EQ(form->BorderIcons, 0);
    EXPECT_EQ(form->ClientWidth(), 321);
    EXPECT_EQ(form->ClientHeight(), 193);

    auto* panel = form->Find<TPanel>("panelStart");
    auto* r1 = form->Find<TRadioButton>("radioStart1");
    auto* r2 = form->Find<TRadioButton>("radioStart2");
    EXPECT_EQ(r1->Parent(), panel);
    EXPECT_EQ(r1->Owner(), form);
    // The position is relative to the panel, not to the form, and the 15 by 15 size comes from the
    // Radio helper.
    EXPECT_EQ(r2->BoundsRect(), Bounds(124, 8, 15, 15));
    EXPECT_TRUE(r1->Checked());
    // Stored tab orders 0, 2, 1, 3 in creation order end as the sequence 1, 3, 2, 4.
    EXPECT_EQ(r1->TabOrder(), 0);
    EXPECT_EQ(form->Find<TRadioButton>("radioStart3")->TabOrder(), 1);
    EXPECT_EQ(r2->TabOrder(), 2);
    EXPECT_TRUE(form->radios.empty()) << "Checked came before OnClick was bound";

    auto* edit = form->Find<TEdit>("txtTime");
    EXPECT_EQ(edit->Text(), "1000");
    // The edit's stored font name is spelled Ms and the form's MS, so this comparison tells the
    // edit's own value from an inherited one.
    EXPECT_EQ(edit->Font.Name, "Ms Sans Serif");
    EXPECT_EQ(edit->Font.Height, -11);
    // The tree stores no ParentFont for the edit; applying its own font properties is what turns
    // the flag off.
    EXPECT_FALSE(edit->ParentFont);
    EXPECT_TRUE(r1->ParentFont);
    EXPECT_EQ(r1->Font.Name, "MS Sans Serif") << "inherited from the form";

    auto* combo = form->Find<TComboBox>("comboHotkey");
    ASSERT_EQ(combo->Items.size(), 26u);
    EXPECT_EQ(combo->Items[25], "Z");
    // The tree fills the list but stores no ItemIndex, so nothing is selected.
    EXPECT_EQ(combo->ItemIndex(), -1);

    auto* ok = form->Find<TButton>("butOK");
    EXPECT_TRUE(ok->Default);
    EXPECT_EQ(ok->ModalResult, mrOk);
    EXPECT_EQ(form->ActiveControl(), edit) << "a reference resolved after every component exists";

    auto* timer = form->Find<TTimer>("timerStart");
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 300u);

    // The bound handlers work as the user drives the form.
    r2->SetChecked(true);
    EXPECT_EQ(form->radios, (std::vector<std::string> { "radioStart2" }));
    // ShowModal does not return until the dialog has a modal result, so the key press must be
    // queued beforehand. Return presses the default button, butOK, which runs butOKClick and ends
    // the dialog with its stored ModalResult of 1.
    Screen->Then([&] { Screen->Key(VK_RETURN, '\r'); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->ok, 1);
    // The timer was stored disabled, so no tick has come yet. With an interval of 300, advancing
    // by 900 gives 900 / 300 = 3 ticks.
    timer->SetEnabled(true);
    Screen->Advance(900);
    EXPECT_EQ(form->ticks, 3);
}

TEST_F(FormsTest, PropertiesApplyInStoredOrder)
{
    // The same two properties in both orders: the last one stored wins.
    auto make = [](bool tenFirst) {
        TFormObject f { "TForm", tenFirst ? "frmFirst" : "frmSecond", {}, {} };
        TFormObject b { "TButton", "butA", {}, {} };
        TFormProperty w { "Width", TFormValue::Integer(10) };
        TFormProperty w2 { "Width", TFormValue::Integer(20) };
        // With tenFirst the widths are stored as 10, 20 and the button ends at 20; otherwise they
        // are stored as 20, 10 and it ends at 10.
        b.Properties = tenFirst ? std::vector<TFormProperty> { w, w2 } : std::vector<TFormProperty> { w2, w };
        f.Children.push_back(b);
        return f;
    };
    auto* a = CreateForm<TForm>(Application);
    LoadStoredForm(a, make(true));
    EXPECT_EQ(a->Find<TButton>("butA")->Width(), 20);
    auto* b = CreateForm<TForm>(Application);
    LoadStoredForm(b, make(false));
    EXPECT_EQ(b->Find<TButton>("butA")->Width(), 10);
}

TEST_F(FormsTest, StoredFormErrorsNameWhatIsWrong)
{
    struct TCase {
        TFormObject Form;
        std::string Message;
    };
    // Wraps a single child in a form without properties, so the child's class or its one property
    // is the only thing that can fail.
    auto child = [](std::string cls, std::string name, std::vector<TFormProperty> props) {
        return TFormObject { "TForm", "frmBad", {},
            { TFormObject { std::move(cls), std::move(name), std::move(props), {} } } };
    };
    // Property errors name the component, the property and the reason. An unknown class fails
    // before there is a component to name, so its message carries the class alone.
    std::vector<TCase> cases {
        { child("TNoSuchThing", "x", {}), "Class TNoSuchThing not found" },
        { child("TButton", "butOK", { { "Colour", TFormValue::Integer(1) } }),
            "Error reading butOK.Colour: Property Colour does not exist" },
        { child("TButton", "butOK", { { "OnClick", TFormValue::Ident("butOKClick") } }),
            "Error reading butOK.OnClick: Method butOKClick not found" },
        { child("TButton", "butOK", { { "Width", TFormValue::String("wide") } }),
            "Error reading butOK.Width: Invalid property value" },
        { TFormObject { "TForm", "frmBad", { { "ActiveControl", TFormValue::Ident("butGone") } }, {} },
            "Error reading frmBad.ActiveControl: Component butGone not found" },
    };
    for (const auto& c : cases) {
        auto* form = CreateForm<TForm>(nullptr);
        try {
            LoadStoredForm(form, c.Form);
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The form has no owner, so the loop must free it. It survives a failed load because its
        // constructor had finished before LoadStoredForm threw.
        form->Free();
    }
}

TEST_F(FormsTest, OtherLibrariesRegisterTheirOwnClassesAndStreamProperties)
{
    struct TGadget : TComponent {
        explicit TGadget(TComponent* owner)
            : TComponent(owner)
        {
            SetClassName("TGadget");
        }
        std::vector<uint8_t> Data;
        std::string Version;
        TForm* Host = nullptr;
    };
    // The loader finds classes by name, so this has to happen before the load; otherwise it would
    // stop with a "Class TGadget not found" error.
    TClassRegistry::Register<TGadget>("TGadget", "TComponent");
    RegisterProperty<TGadget>("TGadget", "About",
        [](TGadget& g, const TFormValue& v, TLoadContext& ctx) { g.Version = ValueString(v, ctx); });
    // The dotted name is registered as one whole string, exactly as the tree stores it. The setter
    // takes the raw bytes directly and needs nothing from the load context.
    RegisterProperty<TGadget>("TGadget", "Frames.Data", [](TGadget& g, const TFormValue& v, TLoadContext&) {
        EXPECT_EQ(g.Version, "1.1e") << "the version came first";
        g.Data = v.Bytes;
    });
    RegisterReference<TGadget, TForm>("TGadget", "Host", [](TGadget& g, TForm* f) { g.Host = f; });
    TFormObject stored { "TForm", "frmHost", {},
        { TFormObject { "TGadget", "gadget",
            { { "About", TFormValue::String("1.1e") }, { "Frames.Data", TFormValue::Binary({ 1, 2, 3 }) },
                { "Host", TFormValue::Ident("frmHost") } },
            {} } } };
    auto* form = CreateForm<TForm>(Application);
    LoadStoredForm(form, stored);
    auto* g = form->Find<TGadget>("gadget");
    EXPECT_EQ(g->Data, (std::vector<uint8_t> { 1, 2, 3 }));
    // Host stores the root's own name, so the lookup has to cover the form being loaded and not
    // just its children.
    EXPECT_EQ(g->Host, form);
}

namespace {

// A form whose OnDestroy handler uses a member of its own, as the program's forms do.
struct TfrmGuarded : TForm {
    // Static because the count is read after the form is gone. It is shared by all instances, so
    // the test sets it to 0 before each form it creates.
    static inline int Destroyed = 0;
    TfrmGuarded(TComponent* owner, const TFormObject& stored)
        : TForm(owner)
        , Log(std::make_unique<std::vector<std::string>>())
    {
        RegisterHandler("FormDestroy", TNotifyEvent([this](TObject*) {
            Log->push_back("destroyed");
            ++Destroyed;
        }));
        RegisterHandler("butOKClick", TNotifyEvent([](TObject*) {}));
        // An exception here leaves the constructor, and C++ then destroys Log before the TForm
        // destructor runs; FormDestroy would write to a dead vector if it were still bound. Field
        // ties the pointer to the component of that name, and the load fails if the component is
        // absent or of another class.
        LoadStoredForm(this, stored, { Field("butOK", butOK) });
    }
    std::unique_ptr<std::vector<std::string>> Log;
    // Filled in by the load. It is a plain pointer because the form owns the button.
    TButton* butOK = nullptr;
};

} // namespace

TEST_F(FormsTest, FormWithAnUnresolvedNameGetsNoHandlersAndIsDestroyedWhole)
{
    // OnDestroy resolves first; a later name, or the field's component, fails. The
    // constructor's error unwinds the form, whose base destructor must not run a handler of
    // the half-destroyed object.
    auto damaged = [](TFormObject child, std::vector<TFormProperty> formProps = {}) {
        std::vector<TFormProperty> props { { "OnDestroy", TFormValue::Ident("FormDestroy") } };
        props.insert(props.end(), formProps.begin(), formProps.end());
        return TFormObject { "TfrmGuarded", "frmGuarded", props, { std::move(child) } };
    };
    auto button = [](std::vector<TFormProperty> props) { return TFormObject { "TButton", "butOK", props, {} }; };
    struct TCase {
        TFormObject Form;
        std::string Message;
    };
    // The OnKeyPress case names a handler that does exist, but as a TNotifyEvent where a
    // TKeyPressEvent is needed. The last two trees have only valid components and fail on the
    // field alone: one has no butOK, the other has it as a TEdit.
    std::vector<TCase> cases {
        { damaged(button({ { "OnClick", TFormValue::Ident("butGoneClick") } })),
            "Error reading butOK.OnClick: Method butGoneClick not found" },
        { damaged(button({ { "OnKeyPress", TFormValue::Ident("butOKClick") } })),
            "Error reading butOK.OnKeyPress: Method butOKClick has the wrong type" },
        { damaged(button({}), { { "ActiveControl", TFormValue::Ident("butGone") } }),
            "Error reading frmGuarded.ActiveControl: Component butGone not found" },
        { damaged(button({ { "OnClick", TFormValue::Ident("butOKClick") }, { "Width", TFormValue::String("x") } })),
            "Error reading butOK.Width: Invalid property value" },
        { damaged(TFormObject { "TGone", "x", {}, {} }), "Class TGone not found" },
        { damaged(TFormObject { "TButton", "butOther", {}, {} }), "Component butOK not found" },
        { damaged(TFormObject { "TEdit", "butOK", {}, {} }), "Component butOK has the wrong class" },
    };
    for (const auto& c : cases) {
        TfrmGuarded::Destroyed = 0;
        // The application owns the forms created here, so one left behind by a failed constructor
        // would raise this count by one.
        const int before = Application->ComponentCount();
        try {
            CreateForm<TfrmGuarded>(Application, c.Form);
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(TfrmGuarded::Destroyed, 0) << c.Message;
        EXPECT_EQ(Application->ComponentCount(), before) << "no half-built form left: " << c.Message;
    }

    // The same form, whole, binds its field and its handler, and runs the handler when freed.
    TfrmGuarded::Destroyed = 0;
    auto* whole = CreateForm<TfrmGuarded>(Application, damaged(button({})));
    EXPECT_EQ(whole->butOK, whole->Find<TButton>("butOK"));
    // The constructor completed this time, so Log is alive and Free may run FormDestroy, which
    // takes the count from 0 to 1.
    whole->Free();
    EXPECT_EQ(TfrmGuarded::Destroyed, 1);
}
