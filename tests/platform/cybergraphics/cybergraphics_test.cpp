// FillPixelArray and WritePixelArrayAlpha on a rastport whose painter draws into a
// picture: what lands where, what is clipped to the visible part, and what is refused.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cybergraphics/cybergraphics.h>
#include <gtest/gtest.h>
#include <muimaster/mui_qt.h>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr QRgb kBackground = 0xFF000000;

// A rastport over a black picture; the painter ends before the pixels are read.
class Rastport : public ::testing::Test {
protected:
    Rastport() : picture_(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied)
    {
        picture_.fill(kBackground);
        painter_.begin(&picture_);
        rp_.painter = &painter_;
        rp_.visible = QRect(0, 0, kWidth, kHeight);
    }

    // Black again, with the painter drawing.
    void Clear()
    {
        if (painter_.isActive()) {
            painter_.end();
        }
        picture_.fill(kBackground);
        painter_.begin(&picture_);
    }

    QRgb At(int x, int y)
    {
        if (painter_.isActive()) {
            painter_.end();
        }
        return picture_.pixel(x, y);
    }

    // How many pixels differ from the background, and whether all of them lie in `box`.
    int Changed(const QRect& box, bool* allInside)
    {
        int changed = 0;
        *allInside = true;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (At(x, y) != kBackground) {
                    ++changed;
                    *allInside = *allInside && box.contains(x, y);
                }
            }
        }
        return changed;
    }

    QImage picture_;
    QPainter painter_;
    RastPort rp_;
};

// An opaque source of 8 x 6 pixels, each of its own colour, rows `modulo` bytes apart.
class Source {
public:
    static constexpr ULONG kColumns = 8;
    static constexpr ULONG kRows = 6;
    static constexpr ULONG kModulo = kColumns * 4 + 8; // rows padded, as a stride may be

    Source() : words_(kRows * kModulo / 4)
    {
        for (ULONG y = 0; y < kRows; ++y) {
            for (ULONG x = 0; x < kColumns; ++x) {
                words_[y * kModulo / 4 + x] = Colour(x, y);
            }
        }
    }

    static QRgb Colour(ULONG x, ULONG y) { return qRgb(30 * x + 10, 40 * y + 5, 200); }
    APTR Data() { return words_.data(); }

private:
    std::vector<std::uint32_t> words_;
};

TEST_F(Rastport, FillCoversItsBoxOnlyAndIgnoresTheAlphaByte)
{
    EXPECT_EQ(FillPixelArray(&rp_, 5, 4, 10, 6, 0x00FF8000), 60U);
    bool inside = false;
    EXPECT_EQ(Changed(QRect(5, 4, 10, 6), &inside), 60);
    EXPECT_TRUE(inside);
    EXPECT_EQ(At(5, 4), qRgb(255, 128, 0)) << "an alpha byte of 0 still fills opaquely";
    EXPECT_EQ(At(14, 9), qRgb(255, 128, 0));
}

TEST_F(Rastport, OnlyTheVisiblePartIsTouched)
{
    rp_.visible = QRect(10, 8, 20, 10);
    struct Case {
        const char* name;
        LONG x;
        LONG y;
        ULONG width;
        ULONG height;
        int changed; // pixels of the visible part that change
    };
    // Boxes with places and sizes past 16 bits: a place that wrapped would draw
    // elsewhere, and the sums of places and sizes past 32 bits would wrap too.
    const Case cases[] = {
        {"the whole picture", 0, 0, kWidth, kHeight, 200},
        {"far to the left, reaching in", -100000, 0, 100015, kHeight, 50},
        {"far to the left, wide past the right", -2000000000, 8, 4000000000U, 1, 20},
        {"far to the right", 2147483000, 0, 4000000000U, kHeight, 0},
        {"below the visible part", 0, 18, kWidth, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        EXPECT_EQ(FillPixelArray(&rp_, c.x, c.y, c.width, c.height, 0xFFFFFFFF), c.width * c.height)
            << "the answer counts the whole box";
        bool inside = false;
        EXPECT_EQ(Changed(rp_.visible, &inside), c.changed);
        EXPECT_TRUE(inside);
    }
}

TEST_F(Rastport, BlendCopiesTheChosenPartOfTheSource)
{
    Source source;
    EXPECT_EQ(
        WritePixelArrayAlpha(source.Data(), 2, 1, Source::kModulo, &rp_, 5, 5, 4, 3, 0xFFFFFFFF),
        12U);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(5 + x, 5 + y), Source::Colour(2 + x, 1 + y)) << x << "," << y;
        }
    }
    bool inside = false;
    EXPECT_EQ(Changed(QRect(5, 5, 4, 3), &inside), 12);
    EXPECT_TRUE(inside);
}

TEST_F(Rastport, BlendClippedOnTheLeftReadsFromTheFirstVisiblePixel)
{
    Source source;
    // The box begins 2 pixels left of and 1 above the visible part: the picture's first
    // pixel is the source's pixel 2 columns and 1 row into the chosen part.
    EXPECT_EQ(
        WritePixelArrayAlpha(source.Data(), 1, 1, Source::kModulo, &rp_, -2, -1, 6, 4, 0xFFFFFFFF),
        24U);
    EXPECT_EQ(At(0, 0), Source::Colour(3, 2));
    EXPECT_EQ(At(3, 2), Source::Colour(6, 4));
    bool inside = false;
    EXPECT_EQ(Changed(QRect(0, 0, 4, 3), &inside), 12);
    EXPECT_TRUE(inside);
}

TEST_F(Rastport, GlobalAlphaScalesTheSourceAndLeavesThePainterAsItWas)
{
    const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    painter_.setOpacity(1.0);
    EXPECT_EQ(WritePixelArrayAlpha(const_cast<std::uint32_t*>(white), 0, 0, 8, &rp_, 1, 1, 2, 2,
                                   0x80808080),
              4U);
    EXPECT_DOUBLE_EQ(painter_.opacity(), 1.0);
    const QRgb blended = At(1, 1);
    EXPECT_NEAR(qRed(blended), 128, 2);
    EXPECT_NEAR(qGreen(blended), 128, 2);
    EXPECT_NEAR(qBlue(blended), 128, 2);
}

TEST_F(Rastport, NothingIsDrawnWhereThereIsNothingToDrawWithOrInto)
{
    Source source;
    RastPort noPainter;
    noPainter.visible = rp_.visible;
    struct Case {
        const char* name;
        ULONG fill;
        ULONG blend;
    };
    const Case cases[] = {
        {"no rastport", FillPixelArray(nullptr, 0, 0, 4, 4, 0xFFFFFFFF),
         WritePixelArrayAlpha(source.Data(), 0, 0, Source::kModulo, nullptr, 0, 0, 4, 4,
                              0xFFFFFFFF)},
        {"no painter (outside MUIM_Draw)", FillPixelArray(&noPainter, 0, 0, 4, 4, 0xFFFFFFFF),
         WritePixelArrayAlpha(source.Data(), 0, 0, Source::kModulo, &noPainter, 0, 0, 4, 4,
                              0xFFFFFFFF)},
        {"no width", FillPixelArray(&rp_, 0, 0, 0, 4, 0xFFFFFFFF),
         WritePixelArrayAlpha(source.Data(), 0, 0, Source::kModulo, &rp_, 0, 0, 0, 4, 0xFFFFFFFF)},
        {"no height", FillPixelArray(&rp_, 0, 0, 4, 0, 0xFFFFFFFF),
         WritePixelArrayAlpha(source.Data(), 0, 0, Source::kModulo, &rp_, 0, 0, 4, 0, 0xFFFFFFFF)},
        {"no source", 0,
         WritePixelArrayAlpha(nullptr, 0, 0, Source::kModulo, &rp_, 0, 0, 4, 4, 0xFFFFFFFF)},
        {"rows shorter than the part read", 0,
         WritePixelArrayAlpha(source.Data(), 5, 0, Source::kModulo / 2, &rp_, 0, 0, 4, 4,
                              0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fill, 0U) << c.name;
        EXPECT_EQ(c.blend, 0U) << c.name;
    }
    bool inside = false;
    EXPECT_EQ(Changed(QRect(), &inside), 0);
}

} // namespace
