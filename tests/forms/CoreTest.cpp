// Components, timers, the application loop and the form's life cycle.
#include "platform/forms/Timer.h"
#include "tests/forms/FormsFixture.h"

#include <stdexcept>

namespace {
// Checks the order in which components free each other, when a timer fires, how the application
// loop goes on after exceptions, and which events a form reports from creation to destruction. The
// tests collect what happens in vectors and counters and compare them with exact expected values.
// Time is virtual: the timer tests move it with Screen->Advance and read it with GetTickCount.
// TProbe serves the ownership test: several probes write their destruction and the opRemove
// notices they receive into one shared log, which thus shows their relative order.
struct TProbe : TComponent {
    TProbe(TComponent* owner, std::vector<std::string>* log)
        : TComponent(owner)
        , Log(log)
    {
    }
    // This body runs before the base destructor, so an owner logs its own line before those of the
    // children freed after it.
    ~TProbe() override { Log->push_back("free " + Name()); }
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        if (op == TOperation::opRemove)
            Log->push_back(Name() + " hears " + c->Name());
    }
    // Not owned. The vector must outlive each probe, because the destructor still writes to it.
    std::vector<std::string>* Log;
};
} // namespace

TEST_F(FormsTest, OwnerFreesWhatItOwnsLastFirstAndFreedOnesLeaveTheList)
{
    std::vector<std::string> log;
    auto* owner = new TProbe(nullptr, &log);
    owner->SetName("owner");
    auto* a = new TProbe(owner, &log);
    a->SetName("a");
    auto* b = new TProbe(owner, &log);
    b->SetName("b");
    auto* c = new TProbe(owner, &log);
    c->SetName("c");
    EXPECT_THROW(c->SetName("A"), EComponentError) << "names are unique ignoring case";
    EXPECT_EQ(owner->FindComponent("B"), b);
    // b leaves the owner's list here, so the owner must not free it again: the log, cleared below,
    // ends up with no line for b.
    b->Free();
    EXPECT_EQ(owner->ComponentCount(), 2);
    auto* watcher = new TProbe(nullptr, &log);
    watcher->SetName("watcher");
    watcher->FreeNotification(c);
    log.clear();
    owner->Free();
    EXPECT_EQ(log, (std::vector<std::string> { "free owner", "free c", "watcher hears c", "free a" }));
    watcher->Free();
}

TEST_F(FormsTest, TimerFiresEveryIntervalOfVirtualTime)
{
    TTimer timer(nullptr);
    std::vector<DWORD> at;
    timer.OnTimer = [&](TObject*) { at.push_back(GetTickCount()); };
    timer.SetInterval(300);
    Screen->Advance(1000);
    EXPECT_EQ(at, (std::vector<DWORD> { 300, 600, 900 }));
    timer.SetInterval(250); // restarts at 1000
    Screen->Advance(600);
    // Since the restart it fired at 1250 and 1500; the next is due at 1750, past the 1600 reached
    // here.
    EXPECT_EQ(at.back(), 1500u);
    timer.SetEnabled(false);
    Screen->Advance(1000);
    EXPECT_EQ(at.size(), 5u);
    timer.SetEnabled(true); // counts anew from now
    Screen->Advance(250);
    // The clock stood at 2600 when the timer was enabled again, and 2600 + 250 = 2850.
    EXPECT_EQ(at.back(), 2850u);
}

TEST_F(FormsTest, TimerWithIntervalZeroNeverFires)
{
    TTimer timer(nullptr);
    int n = 0;
    timer.OnTimer = [&](TObject*) { ++n; };
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
    Screen->Advance(100000);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(timer.Enabled()) << "it stays enabled, only silent";
}

TEST_F(FormsTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    Application->Title = "Tarnwick Autumn";
    auto* timer = new TTimer(Application);
    int ticks = 0;
    timer->SetInterval(100);
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        if (ticks == 1)
            throw Exception("Leaf bestaat niet");
        if (ticks == 2)
            throw std::runtime_error("Frame not found.");
        // The third tick is reached only if the loop outlived both exceptions; Run then returns
        // the 9 given here.
        if (ticks == 3)
            PostQuitMessage(9);
    };
    Screen->ThenWait(1000);
    EXPECT_EQ(Application->Run(), 9);
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(Screen->MessageBoxes().size(), 2u);
    EXPECT_EQ(Screen->MessageBoxes()[0].Text, "Leaf bestaat niet.");
    EXPECT_EQ(Screen->MessageBoxes()[0].Caption, "Tarnwick Autumn");
    EXPECT_EQ(Screen->MessageBoxes()[1].Text, "Frame not found.") << "no second full stop";
}

TEST_F(FormsTest, FormLifeCycleEventsComeInOrder)
{
    std::vector<std::string> log;
    struct TLogged : TForm {
        TLogged(TComponent* owner, std::vector<std::string>* log)
            : TForm(owner)
        {
            OnCreate = [log](TObject*) { log->push_back("create"); };
            // The expected entry is the plain "show": the event comes before the window is
            // visible.
            OnShow = [this, log](TObject*) { log->push_back(IsWindowVisible(Handle()) ? "show visible" : "show"); };
            OnCloseQuery = [log](TObject*, bool& can) {
                log->push_back("query");
                // The first query is the third entry, so the close is refused; "again" and the
                // second query make five, so that one is allowed.
                can = log->size() > 4;
            };
            OnClose = [log](TObject*, TCloseAction& a) {
                log->push_back("close");
                a = TCloseAction::caFree;
            };
            OnDestroy = [log](TObject*) { log->push_back("destroy"); };
        }
    };
    auto* form = Application->CreateForm<TLogged>(&log);
    EXPECT_EQ(Application->MainForm(), form);
    form->Show();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    form->Close(); // refused
    EXPECT_TRUE(form->Visible());
    log.push_back("again");
    form->Close(); // the main form closing ends the program
    Screen->Then([] {});
    EXPECT_EQ(Application->Run(), 0);
    // Freed while the log that OnDestroy writes to still exists.
    form->Free();
    EXPECT_EQ(log, (std::vector<std::string> { "create", "show", "query", "again", "query", "close", "destroy" }));
}

TEST_F(FormsTest, ReleaseFreesTheFormAfterPendingMessages)
{
    auto* form = CreateForm<TForm>(nullptr);
    form->Show();
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    // Kept apart because the form itself must not be touched once the pump has freed it.
    HWND h = form->Handle();
    form->Release();
    EXPECT_FALSE(destroyed);
    Screen->Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(FormsTest, ClientSizeAddsTheFrameAndResizeReports)
{
    auto* form = CreateForm<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsDialog;
    int resized = 0;
    form->OnResize = [&](TObject*) { ++resized; };
    form->SetClientSize(221, 276);
    EXPECT_EQ(form->ClientWidth(), 221);
    EXPECT_EQ(form->ClientHeight(), 276);
    EXPECT_GT(form->Width(), 221);
    EXPECT_EQ(resized, 1);
    form->Position = TPosition::poScreenCenter;
    form->Show();
    EXPECT_EQ(resized, 2) << "the window's creation reports its size";
    TRect client;
    GetClientRect(form->Handle(), client);
    EXPECT_EQ(client, Rect(0, 0, 221, 276));
    // The frame's width is not fixed by this test, so the expected position is worked out from the
    // form's own outer width.
    EXPECT_EQ(form->Left(), (640 - form->Width()) / 2);
    form->SetBounds(form->Left(), form->Top(), 417, 332);
    EXPECT_EQ(resized, 3);
    form->SetLeft(5);
    EXPECT_EQ(resized, 3) << "a move alone is no resize";
    form->Free();
}
