// Forms loaded from the stored forms compiled into the program, found by their class name.
#include "platform/forms/FormResource.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/FormLoader.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"
#include "tests/forms/FormsFixture.h"

// Loads a form from a stored resource looked up by class name, once with a name that exists and
// once with one that does not. The handlers go onto the plain TForm before the load, because the
// stored events refer to them by name and a name the form does not know makes the load fail.
TEST_F(FormsTest, ComponentResourceIsFoundByTheFormsClassName)
{
    auto* form = CreateForm<TForm>(Application);
    form->RegisterHandler("PaintBox1Paint", TNotifyEvent([](TObject*) {}));
    form->RegisterHandler("OKBtnKeyPress", TKeyPressEvent([](TObject*, char&) {}));
    form->RegisterHandler("FormResize", TNotifyEvent([](TObject*) {}));
    ReadComponentRes("TformShowBitmap", form);
    EXPECT_EQ(form->Name(), "formShowBitmap");
    EXPECT_EQ(form->Caption(), "ShowBitmap");
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Find<TLabel>("Label1")->Parent(), form);
    EXPECT_EQ(form->ActiveControl(), form->Find<TBitBtn>("OKBtn"));
    EXPECT_TRUE(form->Find<TPaintBox>("PaintBox1")->OnPaint);
}

TEST_F(FormsTest, MissingComponentResourceMakesNothing)
{
    auto* form = CreateForm<TForm>(Application);
    form->SetCaption("untouched");
    try {
        ReadComponentRes("TfrmNowhere", form);
        // FAIL returns from the test at once, so the checks below the try block run only after
        // EResNotFound was caught.
        FAIL() << "a form class without a stored form must fail";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Stored form TfrmNowhere not found");
    }
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->Caption(), "untouched");
}
