// The stage and sprites built by the stored-form loader: a hand-made tree, and the stage and
// sprites of the screensaver's own stored main form.
#include "platform/core/Stream.h"
#include "platform/forms/FormLoader.h"
#include "resources/Resources.h"
#include "sprite/SpriteClasses.h"
#include "tests/stage/StageFixture.h"

using namespace stage;

namespace {

TFormProperty Prop(std::string name, TFormValue value)
{
    return { std::move(name), std::move(value) };
}

class StoredSpriteTest : public StageTest {
protected:
    // The base fixture is set up first. Registering the sprite classes here lets the loader turn
    // the stored class names "TSpriteBox" and "TSprite" into objects in each test.
    void SetUp() override
    {
        StageTest::SetUp();
        RegisterSpriteClasses();
    }
};

} // namespace

// Builds a form tree by hand, loads it and checks every property on the live objects. The two list
// properties hold bytes that a real sprite wrote, so the test also covers reading back what
// WriteData produces.
TEST_F(StoredSpriteTest, PropertiesApplyInStoredOrderAndReferencesResolve)
{
    // Lists written by a sprite of the tests.
    TSprite* source = NewSprite();
    auto walk = std::make_unique<TSequence>(source);
    walk->Name().Set("Walk");
    // The duration of 0.25 reappears below as a timer interval of 250, so steps are stored in
    // seconds and timed in milliseconds.
    walk->AddStep("green", 3, 4, 0, TReal48(0.25L));
    walk->AddStep("yellow", 5, 6, 0, TReal48(0.25L));
    source->SequenceList().Add(std::move(walk));
    TMemoryStream frames;
    source->FrameList().WriteData(frames);
    TMemoryStream sequences;
    source->SequenceList().WriteData(sequences);

    TFormObject root { "TForm", "frmStored", {}, {} };
    TFormObject box { "TSpriteBox", "sbStored", {}, {} };
    box.Properties = { Prop("Left", TFormValue::Integer(5)), Prop("Width", TFormValue::Integer(120)),
        Prop("ThreeD.Enabled", TFormValue::Boolean(true)), Prop("ThreeD.XDis", TFormValue::Integer(-7)),
        Prop("ThreeD.YDis", TFormValue::Integer(8)), Prop("ThreeD.ZDis", TFormValue::Integer(100)),
        Prop("ThreeD.DiaF", TFormValue::Integer(90)) };
    // The order of this list matters. CurrentFrame picks a frame by name and FrameIndex then sets
    // 1, so the final index shows which of the two was applied last. SpriteBox holds only the name
    // of the sibling "sbStored", which the loader must resolve to the object itself.
    TFormObject sprite { "TSprite", "spriteStored", {}, {} };
    sprite.Properties = { Prop("About", TFormValue::String("1.1e")), Prop("Transparent", TFormValue::Ident("clBlue")),
        Prop("SpriteBox", TFormValue::Ident("sbStored")), Prop("HitTest", TFormValue::Ident("htPixel")),
        Prop("Plotmode", TFormValue::SetOf({ "PlotTransparent" })),
        Prop("FrameList.Data", TFormValue::Binary(frames.Bytes())),
        Prop("SequenceList.Data", TFormValue::Binary(sequences.Bytes())),
        Prop("CurrentFrame", TFormValue::String("yellow")), Prop("FrameIndex", TFormValue::Integer(1)),
        Prop("MirrorX", TFormValue::Boolean(true)), Prop("OnMove", TFormValue::Ident("spriteStoredMove")) };
    root.Children = { box, sprite };

    auto* form = Application->CreateForm<TForm>();
    int moves = 0;
    // Registered before loading, because the stored OnMove value is just a name that the loader
    // looks up among the form's handlers. The lambda captures a local by reference, so it may only
    // run while this test is active.
    form->RegisterHandler("spriteStoredMove", TOnMoveEvent([&](TObject*, int32_t&, int32_t&) { ++moves; }));
    LoadStoredForm(form, root);

    auto* stored = form->Find<TSprite>("spriteStored");
    auto* stage = form->Find<TSpriteBox>("sbStored");
    EXPECT_EQ(stage->Left(), 5);
    EXPECT_EQ(stage->Width(), 120);
    EXPECT_TRUE(stage->ThreeD().Enabled);
    EXPECT_EQ(stage->ThreeD().XDis, -7);
    EXPECT_EQ(stage->ThreeD().YDis, 8);
    EXPECT_EQ(stage->ThreeD().ZDis, 100);
    EXPECT_EQ(stage->ThreeD().DiaF, 90);

    EXPECT_EQ(stored->SpriteBox(), stage);
    // An ASSERT, since the next line reads element 0 and needs it to exist.
    ASSERT_EQ(stage->SpriteCount(), 1);
    EXPECT_EQ(stage->Sprites(0), stored);
    EXPECT_EQ(stored->Transparent(), clBlue);
    EXPECT_EQ(stored->HitTest(), THitTest::htPixel);
    EXPECT_EQ(stored->Plotmode(), PlotTransparent);
    EXPECT_EQ(stored->FrameList().Count(), 3);
    EXPECT_EQ(stored->SequenceList().Count(), 1);
    EXPECT_EQ(stored->FrameIndex(), 1) << "FrameIndex comes after CurrentFrame";
    EXPECT_TRUE(stored->MirrorX());
    EXPECT_FALSE(stored->Visible());
    EXPECT_EQ(moves, 0) << "the handler is bound after the properties";

    // The list was stored with the name "Walk", so finding it as "walk" shows that the lookup
    // ignores case. Starting the sequence raises exactly one move even though the sprite is still
    // invisible.
    stored->PlaySequence("walk", 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(stored->FrameIndex(), 2);
    EXPECT_EQ(stored->Timer().Interval(), 250u);
}

TEST_F(StoredSpriteTest, UnknownValuesAreReportedWithTheirProperty)
{
    TFormObject root { "TForm", "frmBad", {}, {} };
    TFormObject sprite { "TSprite", "spriteBad", {}, {} };
    sprite.Properties = { Prop("HitTest", TFormValue::Ident("htCircle")) };
    root.Children = { sprite };
    auto* form = Application->CreateForm<TForm>();
    // A try block is used instead of EXPECT_THROW because the message is inspected too. FAIL
    // leaves the test at once when nothing is thrown.
    try {
        LoadStoredForm(form, root);
        FAIL() << "an unknown hit test must fail";
    } catch (const EPropertyError& e) {
        // Only the "object.property" part is required, so the rest of the wording can change
        // without breaking the test.
        EXPECT_NE(std::string(e.what()).find("spriteBad.HitTest"), std::string::npos) << e.what();
    }
}

TEST_F(StoredSpriteTest, TheScreensaversStageAndSpritesLoadAndPlay)
{
    const auto bytes = FindFormResource("TfrmMain");
    // Stops here when the resource is absent, as parsing an empty stream would only hide the real
    // cause.
    ASSERT_FALSE(bytes.empty());
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const TFormObject stored = ReadStoredForm(stream);

    // Only the stage and the two sprites, under a plain form.
    TFormObject root { "TForm", "frmLeaves", {}, {} };
    // The three children are copied by value out of the full tree, stage first. The ASSERT
    // protects the dereference below it and names the child that could not be found.
    for (const char* name : { "sbStage", "spriteLogos", "spriteBladeren" }) {
        const TFormObject* child = stored.FindChild(name);
        ASSERT_NE(child, nullptr) << name;
        root.Children.push_back(*child);
    }
    auto* form = Application->CreateForm<TForm>();
    int moves = 0;
    form->RegisterHandler("spriteBladerenMove", TOnMoveEvent([&](TObject*, int32_t&, int32_t&) { ++moves; }));
    // The two mouse handlers have empty bodies: they exist so that their names can be resolved
    // while loading. Only the move handler counts.
    form->RegisterHandler("FormMouseDown", TMouseEvent([](TObject*, TMouseButton, TShiftState, int, int) { }));
    form->RegisterHandler("FormMouseMove", TMouseMoveEvent([](TObject*, TShiftState, int, int) { }));
    LoadStoredForm(form, root);

    auto* stage = form->Find<TSpriteBox>("sbStage");
    auto* leaves = form->Find<TSprite>("spriteBladeren");
    auto* logos = form->Find<TSprite>("spriteLogos");
    EXPECT_FALSE(stage->ThreeD().Enabled);
    EXPECT_EQ(stage->SpriteCount(), 2);
    EXPECT_EQ(leaves->FrameList().Count(), 80);
    EXPECT_EQ(leaves->SequenceList().Count(), 5);
    EXPECT_EQ(leaves->Transparent(), clBlue);
    EXPECT_EQ(logos->Transparent(), clBlack);
    EXPECT_EQ(logos->FrameList().Count(), 3);
    EXPECT_EQ(leaves->FrameIndex(), 0);
    EXPECT_EQ(logos->CurrentFrame(), "ster");
    EXPECT_EQ(leaves->Plotmode(), BufferBackground | PlotTransparent);

    TSprite* leaf = TSprite::CreateCopy(*leaves);
    leaf->SetVisible(true);
    // The text after the colon is a starting step. Starting at 12 performs one step immediately,
    // which leaves StepIndex at 13, and the name is reported in its stored spelling, "WAAI3".
    leaf->PlaySequence("waai3:12", -1);
    EXPECT_EQ(leaf->SequenceName(), "WAAI3");
    EXPECT_EQ(leaf->StepIndex(), 13);
    EXPECT_EQ(leaf->Timer().Interval(), 100u);
    EXPECT_EQ(moves, 2) << "showing the copy, then its first step";
    // At an interval of 100 ms, 1000 ms give 10 steps with one move each: 2 + 10 = 12.
    Screen->Advance(1000);
    EXPECT_EQ(moves, 12);
    leaf->SetVisible(false);
    leaf->Release();
    // One more interval passes after the release. The count is then back to the two stored
    // sprites, so the copy no longer belongs to the stage.
    Screen->Advance(100);
    EXPECT_EQ(stage->SpriteCount(), 2);
}
