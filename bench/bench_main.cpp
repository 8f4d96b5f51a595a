// Benchmark entry: runs the benchmarks, then prints every result as
// "metric NAME VALUE UNIT" lines, the form the project's figures are read in.
#include <QGuiApplication>
#ifdef GUJIA_BENCH_WIDGETS
#include <QApplication>
#endif
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

class MetricReporter : public benchmark::ConsoleReporter {
public:
    // Tabular output without colour codes, so metric lines start at column 0.
    MetricReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.benchmark_name();
            for (char& c : name)
                if (c == '/' || c == ' ' || c == ':') c = '_';
            std::printf("metric %s_real_time %.6g %s\n", name.c_str(), r.GetAdjustedRealTime(),
                        benchmark::GetTimeUnitString(r.time_unit));
            for (const auto& [key, counter] : r.counters)
                std::printf("metric %s_%s %.6g count\n", name.c_str(), key.c_str(), double(counter));
        }
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A GUI application without a screen: the report benchmarks lay text out,
    // the window benchmarks run the program's windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef GUJIA_BENCH_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MetricReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
