// The cost of one notification and of one pushed method.
#include "recorder.h"

#include <benchmark/benchmark.h>

namespace {

// A set that fires one notification, whose action is a set on another object.
void BM_Notification(benchmark::State& state)
{
    Object* source = MUI_NewObject(MUIC_Notify, TAG_DONE);
    Object* target = MUI_NewObject(MUIC_Notify, TAG_DONE);
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    IPTR value = 0;
    for (auto _ : state) {
        SetAttrs(source, MUIA_UserData, ++value, TAG_DONE);
    }
    state.SetItemsProcessed(state.iterations());
    MUI_DisposeObject(source);
    MUI_DisposeObject(target);
}
BENCHMARK(BM_Notification);

// A set with no notification on the attribute, for comparison.
void BM_SetWithoutNotification(benchmark::State& state)
{
    Object* source = MUI_NewObject(MUIC_Notify, TAG_DONE);
    IPTR value = 0;
    for (auto _ : state) {
        SetAttrs(source, MUIA_UserData, ++value, TAG_DONE);
    }
    state.SetItemsProcessed(state.iterations());
    MUI_DisposeObject(source);
}
BENCHMARK(BM_SetWithoutNotification);

// A pushed method: the push, and its run inside NewInput, in batches.
void BM_PushMethod(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    Object* recorder = NewRecorder();
    Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject,
                                   MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, window, TAG_DONE);
    ULONG sigs = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            DoMethod(app, MUIM_Application_PushMethod, recorder, 2, MUIM_Recorder_Call, i);
        }
        DoMethod(app, MUIM_Application_NewInput, &sigs);
        testsupport::NotedBy(recorder).clear();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    MUI_DisposeObject(app);
    MUI_DisposeObject(recorder);
}
BENCHMARK(BM_PushMethod)->Arg(1)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
