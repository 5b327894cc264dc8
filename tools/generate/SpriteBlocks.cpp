/*
 * Builds the sprite data blocks as byte vectors by filling the toolkit's list objects and letting
 * their own WriteData fill a memory stream. Frame lists come from strip positions and a bitmap;
 * sequence lists come from the move table, or hold no sequences at all. Each function works on
 * local objects and returns only the bytes.
 */
#include "tools/generate/SpriteBlocks.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"
#include "tools/leaves/Leaves.h"

namespace {

// The sequences' owner while they are built: only its version text matters to the writer.
class TBuildingSprite : public TVSprite {
public:
    std::string DataVersion() const override { return "1.1e"; }
};

} // namespace

std::vector<uint8_t> FrameListBlock(COLORREF transparent, const std::vector<TStripFrame>& frames, const TBitmap& strip)
{
    TFrameList list(clBlack);
    list.SetTransparentColor(transparent);
    for (const TStripFrame& f : frames)
        list.AddFrame(f.Name, f.Left, 0, f.Width, f.Height);
    list.Bitmap().Assign(strip);
    list.KeyLoadedStrip();
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

// The first index is the group less one, the second the step; each pair is DX, DY. The rows stay
// in group order although the sequences are stored in another.
const std::array<std::array<TLeafMove, 16>, 5> LeafMoves { {
    { { { -1, 0 }, { 76, -39 }, { 88, -35 }, { 80, -20 }, { 52, 13 }, { 7, 25 }, { -39, 25 }, { -72, 14 }, { -33, -4 },
        { 1, -29 }, { 37, -39 }, { 47, -21 }, { 19, -15 }, { 35, -6 }, { 47, -1 }, { 53, 1 } } },
    { { { -1, 1 }, { 39, -15 }, { 41, -17 }, { 40, -24 }, { 32, -28 }, { 19, -39 }, { -42, -40 }, { -61, -25 },
        { 14, -48 }, { 93, -12 }, { 81, 17 }, { 58, 14 }, { 6, 30 }, { 20, 27 }, { 33, 11 }, { 34, 23 } } },
    { { { 2, 1 }, { 48, 23 }, { 66, 44 }, { 69, 47 }, { 49, 35 }, { 10, 32 }, { -51, 55 }, { -63, -11 }, { 2, -37 },
        { 0, -50 }, { 17, -45 }, { 67, -2 }, { 82, 24 }, { 76, 22 }, { 36, 55 }, { 26, 73 } } },
    { { { 1, 1 }, { -9, -25 }, { -11, -22 }, { -16, -21 }, { -18, -21 }, { -17, -31 }, { 11, -24 }, { -59, 0 },
        { -49, -16 }, { -50, -31 }, { -62, -22 }, { -36, -10 }, { -17, -6 }, { -27, -7 }, { -37, -8 }, { -31, -8 } } },
    { { { -1, 0 }, { 20, -13 }, { 23, -13 }, { 26, -10 }, { 27, -9 }, { 27, -15 }, { 30, -27 }, { 11, -18 },
        { 85, -11 }, { 50, 9 }, { 9, -9 }, { 12, -16 }, { 14, -20 }, { 6, -23 }, { 6, -24 }, { 11, -24 } } },
} };

std::vector<uint8_t> LeafSequenceBlock()
{
    // Declared before the list so that it is destroyed after it: the list and the sequences are
    // given its address.
    TBuildingSprite sprite;
    TSequenceList list(&sprite);
    const TReal48 tenth(0.1L);
    for (int group : LeafSequenceOrder) {
        auto sequence = std::make_unique<TSequence>(&sprite);
        // Renaming writes only the length byte and the characters: "equence" of the new
        // sequence's "New Sequence" stays behind the name, as in the stored data.
        sequence->Name().Set("WAAI" + std::to_string(group));
        // The sixteen steps pair each frame name with its move, all with the same tenth value.
        // Group 4 is written first and reads row 3, so its moves start (1, 1), (-9, -25).
        for (int step = 0; step < 16; ++step) {
            const TLeafMove& m = LeafMoves[group - 1][step];
            sequence->AddStep(LeafFrameName(group, step), m.DX, m.DY, 0, tenth);
        }
        list.Add(std::move(sequence));
    }
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

// Uses the same writer as the filled list, so the form of an empty block is left to the toolkit.
std::vector<uint8_t> EmptySequenceBlock()
{
    TBuildingSprite sprite;
    TSequenceList list(&sprite);
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}
