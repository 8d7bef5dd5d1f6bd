// Where the MP3 frames of a file lie, found before libmpg123 sees a byte of it.
//
// libmpg123 takes any four bytes that look like a frame header for one, so that a
// program, a library or a picture decodes as noise, and so does a damaged stretch in
// the middle of an MP3. A file is taken as MP3 only where its frames follow each
// other: after its ID3v2 tags and at most kMp3MaxJunk bytes of junk, a layer III
// frame header must be followed by kMp3HeadersInARow - 1 more of the same version,
// rate and channels, each exactly where the frame before it ends. Past a frame that is not
// followed by the next one (a damaged stretch), the frames start again only where
// such a row starts again; the frame before the damage is left out too, since the
// damage may begin in it.
#pragma once

#include <exec/types.h>
#include <vector>

// Junk searched through for the first frame, after the ID3v2 tags.
constexpr UQUAD kMp3MaxJunk = UQUAD{1} << 20;
// Frame headers one after the other that make a row.
constexpr ULONG kMp3HeadersInARow = 4;

// A stretch of what libmpg123 reads: bytes of the file, or bytes made here.
struct Mp3Piece {
    bool made = false;
    UQUAD at = 0; // in the file, or in Mp3View::made
    UQUAD length = 0;
};

// What libmpg123 reads of a file: its runs of frames one after the other. Where
// frames were left out, a silent frame of the stream ends the sound before them and
// four zeros follow it: the library searches on from there as after a damage of its
// own finding (its bit reservoir then holds nothing of the frames before). The frame
// count of an Info header is then mended to the frames that are left, so that the
// encoder's delay and padding are still taken off.
struct Mp3View {
    std::vector<Mp3Piece> pieces;
    std::vector<UBYTE> made;
    UQUAD size = 0; // the pieces' lengths together
};

// The view of the file at `fd` (`size` bytes); no pieces when the file holds no MP3. False when the
// file cannot be read.
bool FindMp3Frames(int fd, UQUAD size, Mp3View* view);
