// Leaf steps on a full-screen stage: one 224 × 217 leaf moved by a typical step (compose in
// TempBitmap and copy to the form), and fifty leaves each playing ten steps on their own timers
// through the virtual clock. Figures are leaf steps per second of this thread's CPU time (the
// machine is shared; wall time mostly measures the neighbours).
#include "Summary.h"
#include "platform/forms/Application.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int LeafWidth = 224;
constexpr int LeafHeight = 217;

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A full-screen form with a stage over a patterned desktop picture, and a template leaf sprite
// with one leaf-shaped frame (an ellipse of autumn colours on the blue key).
class TScene {
public:
    TScene()
    {
        Screen = &UseHeadlessBackend(ScreenWidth, ScreenHeight);
        ResetApplication();
        Form = Application->CreateForm<TForm>();
        Form->BorderStyle = TFormBorderStyle::bsNone;
        Form->SetBounds(0, 0, ScreenWidth, ScreenHeight);
        Box = new TSpriteBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(0, 0, ScreenWidth, ScreenHeight);
        TBitmap desktop(ScreenWidth, ScreenHeight);
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                desktop.SetPixel(x, y, RGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
        Box->Picture().Assign(desktop);
        Form->Show();
        Application->ProcessMessages();

        Leaf = new TSprite(Form);
        TFrameList& list = Leaf->FrameList();
        list.SetTransparentColor(clBlue);
        TBitmap strip(LeafWidth, LeafHeight);
        for (int y = 0; y < LeafHeight; ++y)
            for (int x = 0; x < LeafWidth; ++x) {
                const double u = (x - LeafWidth / 2.0) / (LeafWidth / 2.0);
                const double v = (y - LeafHeight / 2.0) / (LeafHeight / 2.0);
                const bool inside = u * u + v * v < 1.0;
                strip.SetPixel(x, y, inside ? RGB(uint8_t(150 + x % 90), uint8_t(60 + y % 80), 20) : clBlue);
            }
        list.AddFrame("leaf", 0, 0, LeafWidth, LeafHeight);
        list.Bitmap().Assign(strip);
        list.KeyLoadedStrip();
        list.Frames(0).ResizeTempBitmap();
        Leaf->SetSpriteBox(Box);
        auto walk = std::make_unique<TSequence>(Leaf);
        walk->Name().Set("WALK");
        for (int i = 0; i < 10; ++i)
            walk->AddStep("leaf", i % 2 ? 7 : -5, 12, 0, TReal48(0.1L));
        Leaf->SequenceList().Add(std::move(walk));
    }
    ~TScene()
    {
        ResetApplication();
        ShutdownWindowSystem();
    }

    THeadlessBackend* Screen = nullptr;
    TForm* Form = nullptr;
    TSpriteBox* Box = nullptr;
    TSprite* Leaf = nullptr;
};

void BM_LeafStep(benchmark::State& state)
{
    TScene scene;
    TSprite& leaf = *scene.Leaf;
    leaf.MoveTo(800, 400, 0, 0, true);
    int dy = 12;
    int64_t steps = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        if (leaf.Y() > ScreenHeight - LeafHeight - 20 || leaf.Y() < 20)
            dy = -dy;
        leaf.MoveTo(leaf.X() + (steps % 2 ? 7 : -7), leaf.Y() + dy, 0, 0, true);
        ++steps;
    }
    const double seconds = ThreadSeconds() - start;
    // The leaf must still be on the stage, or the figure would time clipped-away redraws.
    if (leaf.X() < 0 || leaf.X() > ScreenWidth - LeafWidth || leaf.Y() < 0 || leaf.Y() > ScreenHeight - LeafHeight)
        state.SkipWithError("the leaf left the stage");
    state.counters["steps_per_cpu_s"] = double(steps) / seconds;
    ReportHeadline("stage.leaf_step_224x217_on_1920x1080", double(steps) / seconds, "steps/s");
}
BENCHMARK(BM_LeafStep);

void BM_FiftyLeavesTenSteps(benchmark::State& state)
{
    TScene scene;
    int64_t steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TSprite*> leaves;
        for (int i = 0; i < 50; ++i) {
            TSprite* leaf = TSprite::CreateCopy(*scene.Leaf);
            leaf->MoveTo(40 + (i % 10) * 180, 20 + (i / 10) * 150, 0, 0, true);
            leaves.push_back(leaf);
        }
        int64_t moves = 0;
        for (TSprite* leaf : leaves)
            leaf->OnMove = [&moves](TObject*, int32_t&, int32_t&) { ++moves; };
        state.ResumeTiming();

        const double start = ThreadSeconds();
        for (TSprite* leaf : leaves)
            leaf->PlaySequence("WALK", 1);
        scene.Screen->Advance(1000);
        seconds += ThreadSeconds() - start;
        steps += moves;

        state.PauseTiming();
        for (TSprite* leaf : leaves) {
            leaf->SetVisible(false);
            leaf->Free();
        }
        state.ResumeTiming();
    }
    state.counters["steps_per_cpu_s"] = double(steps) / seconds;
    ReportHeadline("stage.fifty_leaves_ten_steps", double(steps) / seconds, "steps/s");
}
BENCHMARK(BM_FiftyLeavesTenSteps)->Unit(benchmark::kMillisecond);

} // namespace
