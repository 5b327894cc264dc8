// The Windows BMP file format: a 14-byte file header, a 40-byte information header (the
// 12-byte core header is read too), an optional colour table and the pixel rows.
// Reading takes 1, 4, 8, 24 and 32 bits per pixel, bottom-up or top-down, uncompressed;
// 1 and 8 bits stay palettised (4 bits become 8), 24 and 32 bits become 32.
// Bad input raises EInvalidGraphic ("Bitmap image is not valid"); a stream that ends early
// raises EReadError ("Stream read error"). Header sizes are checked against the bytes that
// can follow before anything is allocated.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <cstdint>

class TStream;

// Reads one BMP file from the stream's position. size, when not negative, is the byte count
// the file occupies (the stream may hold more); the reader never reads past it.
void ReadBmp(TStream& stream, TBitmap& bitmap, int64_t size = -1);

// Writes the bitmap as a bottom-up, uncompressed BMP file: 1 and 8 bits with their colour
// table (8 bits always with 256 entries), 32 bits as 32 bits.
void WriteBmp(TStream& stream, const TBitmap& bitmap);

// Byte size WriteBmp produces for the bitmap.
int64_t BmpFileSize(const TBitmap& bitmap);
