// The lettering engine lays out a two-line name on a 15 mm seal for every lettering request
// of the shop server and for the composer offline; goal: under 50 ms.
#include "lettering/seal_lettering.h"

#include <benchmark/benchmark.h>

using namespace koruvan::lettering;

namespace {

void BM_TwoLineName15mm(benchmark::State &state)
{
    LetteringRequest request;
    request.surname = QStringLiteral("渡邊");
    request.givenName = QStringLiteral("響子");
    request.typeface = static_cast<Typeface>(state.range(0));
    request.square = state.range(1) != 0;
    request.facePixels = 300;
    for (auto _ : state) {
        const LetteringResult result = renderSealLettering(request);
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.SetLabel(typefaceCode(request.typeface).toStdString() + (request.square ? " square" : " round"));
}
BENCHMARK(BM_TwoLineName15mm)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kTypefaceCount - 1, 1), {0, 1}})
    ->ArgNames({"typeface", "square"})
    ->Unit(benchmark::kMillisecond);

// The name entry window checks the impression of the name before it composes: one lettering
// and the count of every character's counters.
void BM_LegibilityCheck15mm(benchmark::State &state)
{
    LetteringRequest request;
    request.surname = QStringLiteral("渡邊");
    request.givenName = QStringLiteral("響子");
    request.typeface = static_cast<Typeface>(state.range(0));
    request.facePixels = 300;
    for (auto _ : state)
        benchmark::DoNotOptimize(closedUpCharacter(request));
    state.SetLabel(typefaceCode(request.typeface).toStdString());
}
BENCHMARK(BM_LegibilityCheck15mm)
    ->DenseRange(0, kTypefaceCount - 1, 1)
    ->ArgName("typeface")
    ->Unit(benchmark::kMillisecond);

} // namespace
