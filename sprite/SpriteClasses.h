// The sprite classes in the stored-form loader's registry: "TSpriteBox" (an image with the
// ThreeD settings) and "TSprite" with its stored properties in their stored order: About,
// Transparent, SpriteBox, HitTest, Plotmode, FrameList.Data, SequenceList.Data, CurrentFrame,
// FrameIndex, MirrorX, MirrorY and the events OnMove, OnMove3D, OnFinishSequence, OnHit.
#pragma once

// Registers both classes once; later calls do nothing.
void RegisterSpriteClasses();
