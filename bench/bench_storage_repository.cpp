/*
 * Measures the storage layer on documents of 1 000, 10 000 and 100 000 items: loading a saved
 * file, decoding, validating, encoding and saving. Each benchmark builds its document with the
 * same seeded generator, so a given size means the same data in every benchmark and run. Load and
 * save work in a fresh temporary directory. Load, decode and encode report throughput against one
 * document's encoded size.
 */
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"
#include "support/BenchDocuments.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Gives bytes per second as iterations times one document's encoded size; it is called after the
// loop, when the iteration count is final.
void bytesProcessed(benchmark::State& state, qsizetype bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Read, parse and validate: what start-up costs.
void BM_Load(benchmark::State& state) {
    QTemporaryDir directory;
    const LocalRepository repository(directory.path());
    const DayDocument document = bench::variedDocument(int(state.range(0)));
    // The file is written once, untimed, so each iteration only reads the same file back.
    if (!repository.save(document))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        auto loaded = repository.load();
        benchmark::DoNotOptimize(loaded);
    }
    bytesProcessed(state, DocumentCodec::encode(document).size());
}
BENCHMARK(BM_Load)->Apply(sizes);

void BM_Decode(benchmark::State& state) {
    const QByteArray bytes = DocumentCodec::encode(bench::variedDocument(int(state.range(0))));
    for (auto _ : state) {
        auto decoded = DocumentCodec::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    bytesProcessed(state, bytes.size());
}
BENCHMARK(BM_Decode)->Apply(sizes);

void BM_Validate(benchmark::State& state) {
    const DayDocument document = bench::variedDocument(int(state.range(0)));
    for (auto _ : state) {
        auto valid = LocalRepository::validate(document);
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_Validate)->Apply(sizes);

void BM_Encode(benchmark::State& state) {
    const DayDocument document = bench::variedDocument(int(state.range(0)));
    // Every iteration encodes the same document, so the size kept from the last one stands for
    // all.
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = DocumentCodec::encode(document);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    bytesProcessed(state, size);
}
BENCHMARK(BM_Encode)->Apply(sizes);

// Validate, encode and replace the file atomically, syncs included: what every change costs.
void BM_Save(benchmark::State& state) {
    QTemporaryDir directory;
    const LocalRepository repository(directory.path());
    const DayDocument document = bench::variedDocument(int(state.range(0)));
    for (auto _ : state) {
        if (!repository.save(document))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
