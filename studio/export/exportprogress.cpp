// The export gauge: set only when the bar it draws moves.
#include "exportprocess_private.h"

namespace {

// The bar moves in steps of at least 1 %: every step is a paint, and a wide gauge
// painted at each of its pixels costs a long export a tenth of its time.
constexpr LONG kMaxSteps = 100;

LONG StepOf(const ExportProgress* progress, UQUAD position)
{
    if (progress->total == 0) {
        return progress->steps;
    }
    return static_cast<LONG>(position * static_cast<UQUAD>(progress->steps) / progress->total);
}

} // namespace

void ProgressStart(ExportProgress* progress, Object* gauge, ULONG total)
{
    progress->gauge = gauge;
    progress->total = total;
    const LONG width = gauge != nullptr ? _mwidth(gauge) : 0;
    progress->steps = width > 0 && width < kMaxSteps ? width : kMaxSteps;
    progress->shown = -1;
    if (gauge != nullptr) {
        SetAttrs(gauge, MUIA_Gauge_Max, total, TAG_DONE);
    }
}

void ProgressSet(ExportProgress* progress, UQUAD position)
{
    const LONG step = StepOf(progress, position);
    if (progress->gauge == nullptr || step == progress->shown) {
        return;
    }
    progress->shown = step;
    SetAttrs(progress->gauge, MUIA_Gauge_Current, static_cast<ULONG>(position), TAG_DONE);
}

void ProgressEnd(ExportProgress* progress)
{
    if (progress->gauge != nullptr) {
        SetAttrs(progress->gauge, MUIA_Gauge_Current, 0, TAG_DONE);
    }
}
